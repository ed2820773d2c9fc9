// lettrino-spazi: counts the vowels and the consonants of all of standard
// input, line by line, and prints the totals.

#include <unistd.h>

#include <algorithm>

#include "conta.hpp"
#include "file.hpp"
#include "flusso.hpp"
#include "parallelo.hpp"
#include "processori.hpp"
#include "rapporto.hpp"
#include "righe.hpp"
#include "tubo.hpp"

namespace {

// The totals of the lines of standard input: a large regular file read at
// offsets, with a thread per CPU, and on one CPU too, whose reads need not
// stop at a line as the line reader's do; a small one with the line reader;
// anything else by the pipe reader, which reads a pipe or a stream socket
// while other CPUs count it, and leaves the rest to the line reader.
lettrino::Conteggio contaIngresso(lettrino::Descrittore ingresso) {
    const auto file = lettrino::fileRegolare(ingresso, lettrino::sogliaParallela);
    if (!file) return lettrino::contaTubo(ingresso, {.fili = lettrino::processori()});
    if (file->dimensione - file->posizione < lettrino::sogliaParallela) return lettrino::contaRighe(ingresso);
    const unsigned fili = std::min(lettrino::processori(), lettrino::filiMassimi);
    return lettrino::contaFile(ingresso, file->posizione, file->dimensione, lettrino::misurePer(fili));
}

}  // namespace

int main() {
    const auto [totvoc, totcons] = contaIngresso({STDIN_FILENO});
    // Why the lines ended, and whether the report got out, change nothing.
    lettrino::scriviTutto({STDOUT_FILENO}, lettrino::testo(lettrino::formattaRapporto({totvoc, totcons})));
    return 0;
}
