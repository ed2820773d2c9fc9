// lettrino: counts the vowels and the consonants of the first word of
// standard input.

#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "conta.hpp"
#include "flusso.hpp"
#include "parola.hpp"
#include "rapporto.hpp"

int main() {
    lettrino::Descrittore ingresso{STDIN_FILENO};
    // The word is counted piece by piece as it arrives: the counts of whole
    // characters add up.
    std::int64_t cvoc = 0;
    std::int64_t ccons = 0;
    const bool letta = lettrino::leggiParola(ingresso, [&](std::string_view s) {
        const auto conteggio = lettrino::contaLettrino(s);
        cvoc += conteggio.vocali;
        ccons += conteggio.consonanti;
    });
    if (!letta) cvoc = ccons = 0;  // a failed read leaves no word
    lettrino::scriviTutto({STDOUT_FILENO}, lettrino::testo(lettrino::formattaRapporto({cvoc, ccons})));
    return 0;
}
