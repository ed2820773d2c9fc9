// lettrino: counts the vowels and the consonants of the first word of
// standard input.

#include <unistd.h>

#include "conta.hpp"
#include "flusso.hpp"
#include "parola.hpp"
#include "rapporto.hpp"

int main() {
    lettrino::Descrittore ingresso{STDIN_FILENO};
    // An empty word stands for no word, a failed read or no memory alike.
    const std::string s = lettrino::leggiParola(ingresso);
    const auto conteggio = lettrino::contaLettrino(s);
    lettrino::scriviTutto({STDOUT_FILENO}, lettrino::testo(lettrino::formattaRapporto(conteggio)));
    return 0;
}
