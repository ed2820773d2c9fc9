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
    bool finito = false;  // nothing more to read: end of input or read error
    bool fermo = false;   // nothing more to hand out
};

namespace dettaglio {

// One past the last line feed of p[0, n), or 0 if there is none.
inline std::size_t dopoUltimoACapo(const char* p, std::size_t n) {
    while (n > 0 && p[n - 1] != '\n') --n;
    return n;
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
        const char* inizio = scanner.dati.data() + scanner.inizio;
        const std::size_t presenti = scanner.fine - scanner.inizio;
        std::size_t righe = dettaglio::dopoUltimoACapo(inizio, presenti);
        if (righe == 0 && scanner.finito) {
            righe = presenti;  // the final line, without a line feed
            scanner.fermo = true;
        }
        if (righe > 0) {
            scanner.inizio += righe;
            return std::string_view(inizio, righe);
        }
        if (presenti == scanner.dati.size() || scanner.finito) {
            scanner.fermo = true;  // a line too long, or nothing left
            break;
        }
        std::memmove(scanner.dati.data(), inizio, presenti);
        scanner.inizio = 0;
        scanner.fine = presenti;
        const ssize_t letti =
            leggiRiprovando(sorgente, scanner.dati.data() + scanner.fine, scanner.dati.size() - scanner.fine);
        if (letti > 0) {
            scanner.fine += static_cast<std::size_t>(letti);
        } else {
            scanner.finito = true;
        }
    }
    return std::nullopt;
}

}  // namespace lettrino
