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

int main() {
    lettrino::Descrittore ingresso{STDIN_FILENO};
    lettrino::Conteggio totale;
    const auto file = lettrino::fileRegolare(ingresso, lettrino::sogliaParallela);
    const unsigned fili = file && file->dimensione - file->posizione >= lettrino::sogliaParallela
                              ? std::min(lettrino::processori(), lettrino::filiMassimi)
                              : 1;
    if (fili > 1) {
        const lettrino::Resoconto resoconto =
            lettrino::contaInParallelo(ingresso, file->posizione, file->dimensione, {.fili = fili});
        totale = resoconto.conteggio;
        lettrino::posiziona(ingresso, resoconto.posizione);  // where the line reader would leave it
    } else {
        totale = lettrino::contaRighe(ingresso);
    }
    // Why the lines ended, and whether the report got out, change nothing.
    lettrino::scriviTutto({STDOUT_FILENO}, lettrino::testo(lettrino::formattaRapporto(totale)));
    return 0;
}
