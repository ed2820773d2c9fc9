// lettrino: counts the vowels and the consonants of the first word of
// standard input.

#include <unistd.h>

#include <string_view>

#include "conta.hpp"
#include "flusso.hpp"
#include "parola.hpp"
#include "rapporto.hpp"

int main() {
    lettrino::Descrittore ingresso{STDIN_FILENO};
    // The word is counted piece by piece as it arrives: the counts of whole
    // characters add up.
    lettrino::Conteggio parola;
    const bool letta =
        lettrino::leggiParola(ingresso, [&](std::string_view s) { parola += lettrino::contaLettrino(s); });
    // A failed read leaves no word.
    const auto [cvoc, ccons] = letta ? parola : lettrino::Conteggio{};
    lettrino::scriviTutto({STDOUT_FILENO}, lettrino::testo(lettrino::formattaRapporto({cvoc, ccons})));
    return 0;
}
