// lettrino-somma: adds up the reports of lettrino and lettrino-spazi read on
// standard input and writes one report of the totals.

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "argomenti.hpp"
#include "flusso.hpp"
#include "nome.hpp"
#include "somma.hpp"

namespace {

// Exit statuses, as the manual page gives them.
constexpr int nonRapporti = 1;
// Also the status for a mistake in the arguments and for an operand, both found before any input
// is read.
constexpr int guasto = 2;

constexpr std::string_view aiuto =
    "Usage: lettrino-somma < REPORTS\n"
    "Add up the reports of lettrino and lettrino-spazi read on standard input, and\n"
    "write one report of the totals, exactly, whatever their size. It reads\n"
    "standard input only: give it files as lettrino-somma < FILE, or cat FILE... |.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 if the input is reports, 1 if it is not (the line is named),\n"
    "and 2 if standard input could not be read or standard output written.\n"
    "See lettrino-somma(1).\n";

// LETTRINO_VERSIONE has to be a string literal, since it is joined to its neighbours at compile
// time.
constexpr std::string_view versione = "lettrino-somma (lettrino) " LETTRINO_VERSIONE "\n";

// Hands stato back unchanged, so that a caller can report and return in one statement.
int avvisa(std::string_view messaggio, int stato) {
    std::string riga = "lettrino-somma: ";
    riga += messaggio;
    riga += '\n';
    lettrino::scriviTutto({STDERR_FILENO}, riga);  // nowhere to tell if this fails too
    return stato;
}

// Call it straight after the call that failed: errno is read here, and another call in between
// could change it.
int avvisaErrno(std::string_view cosa) {
    std::string messaggio(cosa);
    messaggio += ": ";
    messaggio += std::strerror(errno);
    return avvisa(messaggio, guasto);
}

int rifiuta(const lettrino::Somma& somma) {
    std::string messaggio = "line " + std::to_string(somma.riga) + ": ";
    messaggio += somma.errore;
    return avvisa(messaggio, nonRapporti);
}

// Writes text to standard output: the status of --help and --version.
int scrivi(std::string_view testo) {
    return lettrino::scriviTutto({STDOUT_FILENO}, testo) ? 0 : avvisaErrno("cannot write standard output");
}

}  // namespace

int main(int argc, char** argv) {
    const lettrino::Argomenti argomenti = lettrino::leggiArgomenti(argc, argv);
    if (!argomenti.sbaglio.empty()) {
        return avvisa(argomenti.sbaglio + "\nTry 'lettrino-somma --help'.", guasto);
    }
    if (argomenti.aiuto) return scrivi(aiuto);
    if (argomenti.versione) return scrivi(versione);
    if (!argomenti.operandi.empty()) {
        return avvisa(lettrino::quotaNome(argomenti.operandi.front()) +
                          ": not read: reports are read on standard input only (lettrino-somma < FILE)",
                      guasto);
    }
    lettrino::Descrittore ingresso{STDIN_FILENO};
    // Carries the state from block to block, so a count may be split between two reads: 12 at the
    // end of one and 3 at the start of the next are added as 123.
    lettrino::Somma somma;
    std::array<char, std::size_t{64} << 10> blocco{};
    for (;;) {
        const ssize_t letti = lettrino::leggiRiprovando(ingresso, blocco.data(), blocco.size());
        if (letti < 0) return avvisaErrno("cannot read standard input");
        if (letti == 0) break;
        // Only the first letti bytes are from this read. A refusal returns before any total is
        // written, so standard output stays empty.
        if (!lettrino::leggi(somma, {blocco.data(), static_cast<std::size_t>(letti)})) return rifiuta(somma);
    }
    // Needed before rapporto: if the input ends in "Consonanti: 7" with no line feed, the 7 is
    // still in somma.cifre and is added here. Empty input passes, and gives a report of zeros.
    if (!lettrino::termina(somma)) return rifiuta(somma);
    if (!lettrino::scriviTutto({STDOUT_FILENO}, lettrino::rapporto(somma)))
        return avvisaErrno("cannot write standard output");
    return 0;
}
