// lettrino-somma: adds up the reports of lettrino and lettrino-spazi read on
// standard input and writes one report of the totals.

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "flusso.hpp"
#include "somma.hpp"

namespace {

// Exit statuses, as the manual page gives them.
constexpr int nonRapporti = 1;
constexpr int guasto = 2;

int avvisa(std::string_view messaggio, int stato) {
    std::string riga = "lettrino-somma: ";
    riga += messaggio;
    riga += '\n';
    lettrino::scriviTutto({STDERR_FILENO}, riga);  // nowhere to tell if this fails too
    return stato;
}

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

}  // namespace

int main(int argc, char**) {
    if (argc > 1) return avvisa("usage: lettrino-somma < reports", guasto);
    lettrino::Descrittore ingresso{STDIN_FILENO};
    lettrino::Somma somma;
    std::array<char, std::size_t{64} << 10> blocco{};
    for (;;) {
        const ssize_t letti = lettrino::leggiRiprovando(ingresso, blocco.data(), blocco.size());
        if (letti < 0) return avvisaErrno("cannot read standard input");
        if (letti == 0) break;
        if (!lettrino::leggi(somma, {blocco.data(), static_cast<std::size_t>(letti)})) return rifiuta(somma);
    }
    if (!lettrino::termina(somma)) return rifiuta(somma);
    if (!lettrino::scriviTutto({STDOUT_FILENO}, lettrino::rapporto(somma)))
        return avvisaErrno("cannot write standard output");
    return 0;
}
