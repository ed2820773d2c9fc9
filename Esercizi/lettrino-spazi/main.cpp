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

namespace {

// The totals of the lines of standard input: a large regular file with a
// thread per CPU, anything else with the line reader.
lettrino::Conteggio contaIngresso(lettrino::Descrittore ingresso) {
    const auto file = lettrino::fileRegolare(ingresso, lettrino::sogliaParallela);
    const unsigned fili = file && file->dimensione - file->posizione >= lettrino::sogliaParallela
                              ? std::min(lettrino::processori(), lettrino::filiMassimi)
                              : 1;
    if (fili <= 1) return lettrino::contaRighe(ingresso);
    const lettrino::Resoconto resoconto =
        lettrino::contaInParallelo(ingresso, file->posizione, file->dimensione, {.fili = fili});
    lettrino::posiziona(ingresso, resoconto.posizione);  // where the line reader would leave it
    return resoconto.conteggio;
}

}  // namespace

int main() {
    const auto [totvoc, totcons] = contaIngresso({STDIN_FILENO});
    // Why the lines ended, and whether the report got out, change nothing.
    lettrino::scriviTutto({STDOUT_FILENO}, lettrino::testo(lettrino::formattaRapporto({totvoc, totcons})));
    return 0;
}
