#pragma once

#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "conta.hpp"
#include "flusso.hpp"
#include "memoria.hpp"

namespace lettrino {

// A line and its line feed must fit in this many bytes.
inline constexpr std::size_t limiteRiga = 65536;

// What the line rule makes of a block of input, read right after a line
// still open, aperta bytes long so far (fewer than limiteRiga).
struct Taglio {
    std::size_t righe = 0;     // the block's leading bytes that close lines that fit: up to its last line feed
    bool troppoLunga = false;  // the line open after those bytes has reached limiteRiga: it never counts
};

namespace dettaglio {

// One past the last line feed of p[da, a), or 0 if there is none.
inline std::size_t dopoUltimoACapo(const char* p, std::size_t da, std::size_t a) {
    while (a > da && p[a - 1] != '\n') --a;
    return a > da ? a : 0;
}

}  // namespace dettaglio

// The line rule, for both readers. The block holds at most limiteRiga bytes,
// so every line that starts and ends inside it fits, as does the one open at
// its end if the block has a line feed: only the line open before it can be
// too long, and then nothing of the block counts.
inline Taglio taglia(const char* p, std::size_t n, std::size_t aperta) {
    const std::size_t righe = dettaglio::dopoUltimoACapo(p, 0, n);
    if (aperta + n < limiteRiga) return {righe, false};
    if (righe == 0) return {0, true};
    const auto* primo = static_cast<const char*>(std::memchr(p, '\n', n));
    if (aperta + static_cast<std::size_t>(primo - p) >= limiteRiga) return {0, true};
    return {righe, false};
}

// Splits its source into lines on line feeds. It hands out runs of whole
// lines rather than single lines: a line feed and the carriage return before
// it are ASCII and no letters, and they end any UTF-8 sequence just as the
// end of a line does, so counting a run at once gives the counts of its
// lines one by one, terminators removed.
//
// The buffer has a page more than a line needs, so that reads go to page
// boundaries in whole pages, as O_DIRECT wants, for lines of up to 61,440
// bytes; and no read goes past the first limiteRiga bytes of a line, so
// after a line too long the reader has consumed exactly that much of it.
struct Scanner {
    static constexpr std::size_t capacita = limiteRiga + pagina;

    Pagine dati = pagine(capacita);
    std::size_t inizio = 0;  // [inizio, fine) is not handed out yet
    std::size_t fine = 0;
    std::size_t cercati = 0;  // [inizio, cercati) is known to hold no line feed
    bool finito = false;      // nothing more to read: end of input or read error
    bool fermo = false;       // nothing more to hand out

    Scanner() {
        if (!dati) throw std::bad_alloc();
    }
};

// The next run of whole lines, with their terminators, and last a final
// line that has none; nullopt once the lines are over. The lines stop for
// good at the end of the input, after a read error (the bytes before it
// still count), and before a line that does not fit, whose bytes and all
// that follows are never handed out.
template <Sorgente S>
std::optional<std::string_view> prossimeRighe(Scanner& scanner, S& sorgente) {
    while (!scanner.fermo) {
        char* const dati = scanner.dati.get();
        // Only bytes not searched before: slow sources with long lines
        // would otherwise cost a search of the whole line per read.
        if (scanner.cercati < scanner.fine) {
            const Taglio taglio =
                taglia(dati + scanner.cercati, scanner.fine - scanner.cercati, scanner.cercati - scanner.inizio);
            const std::size_t dopo = scanner.cercati + taglio.righe;
            scanner.cercati = scanner.fine;
            scanner.fermo = taglio.troppoLunga;
            if (taglio.righe > 0) {
                const std::string_view consegnate(dati + scanner.inizio, dopo - scanner.inizio);
                scanner.inizio = dopo;
                return consegnate;
            }
            continue;
        }
        if (scanner.finito) {
            scanner.fermo = true;
            if (scanner.fine == scanner.inizio) break;
            return std::string_view(dati + scanner.inizio, scanner.fine - scanner.inizio);  // no line feed
        }
        const std::size_t presenti = scanner.fine - scanner.inizio;
        // The open line moves only when the end is reached, so that each
        // byte moves at most once; it keeps its place within its page, so
        // that reads stay on page boundaries, and leaves the first page
        // free, so that the room after it ends within its limiteRiga bytes.
        if (scanner.fine == Scanner::capacita) {
            const std::size_t inPagina = pagina + scanner.inizio % pagina;
            const std::size_t dove = inPagina + presenti < Scanner::capacita ? inPagina : 0;
            std::memmove(dati + dove, dati + scanner.inizio, presenti);
            scanner.inizio = dove;
            scanner.fine = scanner.cercati = dove + presenti;
        }
        const std::size_t quanti = std::min(Scanner::capacita - scanner.fine, limiteRiga - presenti);
        const ssize_t letti = leggiRiprovando(sorgente, dati + scanner.fine, quanti);
        if (letti > 0) {
            scanner.fine += static_cast<std::size_t>(letti);
        } else {
            scanner.finito = true;
        }
    }
    return std::nullopt;
}

// The totals of all the lines of the source that count.
template <Sorgente S>
Conteggio contaRighe(S& sorgente) {
    Scanner scanner;
    Conteggio totale;
    while (const auto righe = prossimeRighe(scanner, sorgente)) {
        totale += contaLettrino(*righe);
    }
    return totale;
}

}  // namespace lettrino
