// lettrino-spazi: counts the vowels and the consonants of all of standard
// input, line by line, and prints the totals.

#include <unistd.h>

#include <cstdint>

#include "conta.hpp"
#include "flusso.hpp"
#include "rapporto.hpp"
#include "righe.hpp"

int main() {
    lettrino::Descrittore ingresso{STDIN_FILENO};
    lettrino::Scanner scanner;
    std::int64_t totvoc = 0;
    std::int64_t totcons = 0;
    while (const auto s = lettrino::prossimeRighe(scanner, ingresso)) {
        const auto [cvoc, ccons] = lettrino::contaLettrino(*s);
        totvoc += cvoc;
        totcons += ccons;
    }
    // Why the lines ended, and whether the report got out, change nothing.
    lettrino::scriviTutto({STDOUT_FILENO}, lettrino::testo(lettrino::formattaRapporto({totvoc, totcons})));
    return 0;
}
