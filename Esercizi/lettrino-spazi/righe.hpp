#pragma once

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "flusso.hpp"

namespace lettrino {

// A line and its line feed must fit in this many bytes.
inline constexpr std::size_t limiteRiga = 65536;

// Splits its source into lines on line feeds, holding at most limiteRiga
// bytes. It hands out runs of whole lines rather than single lines: a line
// feed and the carriage return before it are ASCII and no letters, and they
// end any UTF-8 sequence just as the end of a line does, so counting a run
// at once gives the counts of its lines one by one, terminators removed.
struct Scanner {
    std::array<char, limiteRiga> dati;
    std::size_t inizio = 0;
    std::size_t fine = 0;
    std::size_t senzaACapo = 0;  // [inizio, senzaACapo) is known to hold no line feed
    bool finito = false;         // nothing more to read: end of input or read error
    bool fermo = false;          // nothing more to hand out
};

namespace dettaglio {

// One past the last line feed of p[da, a), or 0 if there is none.
inline std::size_t dopoUltimoACapo(const char* p, std::size_t da, std::size_t a) {
    while (a > da && p[a - 1] != '\n') --a;
    return a > da ? a : 0;
}

}  // namespace dettaglio

// The next run of whole lines, with their terminators, and last a final
// line that has none; nullopt once the lines are over. The lines stop for
// good at the end of the input, after a read error (the bytes before it
// still count), and before a line that does not fit, whose bytes and all
// that follows are never handed out.
template <Sorgente S>
std::optional<std::string_view> prossimeRighe(Scanner& scanner, S& sorgente) {
    while (!scanner.fermo) {
        char* const dati = scanner.dati.data();
        // Only bytes not searched before: slow sources with long lines
        // would otherwise cost a search of the whole line per read.
        const std::size_t dopo = dettaglio::dopoUltimoACapo(dati, scanner.senzaACapo, scanner.fine);
        scanner.senzaACapo = scanner.fine;
        std::size_t righe = dopo > 0 ? dopo - scanner.inizio : 0;
        const std::size_t presenti = scanner.fine - scanner.inizio;
        if (righe == 0 && scanner.finito) {
            righe = presenti;  // the final line, without a line feed
            scanner.fermo = true;
        }
        if (righe > 0) {
            const std::string_view consegnate(dati + scanner.inizio, righe);
            scanner.inizio += righe;
            return consegnate;
        }
        if (presenti == scanner.dati.size() || scanner.finito) {
            scanner.fermo = true;  // a line too long, or nothing left
            break;
        }
        // The partial line moves to the front only when the end is reached,
        // so that each byte moves at most once.
        if (scanner.fine == scanner.dati.size()) {
            std::memmove(dati, dati + scanner.inizio, presenti);
            scanner.inizio = 0;
            scanner.fine = scanner.senzaACapo = presenti;
        }
        const ssize_t letti = leggiRiprovando(sorgente, dati + scanner.fine, scanner.dati.size() - scanner.fine);
        if (letti > 0) {
            scanner.fine += static_cast<std::size_t>(letti);
        } else {
            scanner.finito = true;
        }
    }
    return std::nullopt;
}

}  // namespace lettrino
