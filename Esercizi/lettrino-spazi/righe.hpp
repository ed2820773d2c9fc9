#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "conta.hpp"
#include "flusso.hpp"
#include "memoria.hpp"
#include "utf8.hpp"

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
// A source of messages (sockets of datagrams or sequenced packets, pipes of
// packets) is read a whole message at a time, as a read of part of one
// loses the rest: the buffer grows for a message longer than its room.
struct Scanner {
    Blocco blocco;           // no bytes if there was no memory for them
    Memoria memoria;         // for a message longer than the room
    std::size_t inizio = 0;  // [inizio, fine) is not handed out yet
    std::size_t fine = 0;
    std::size_t cercati = 0;  // [inizio, cercati) is known to hold no line feed
    bool messaggi = false;    // each read takes a message
    bool finito = false;      // nothing more to read: end of input or read error
    bool fermo = false;       // nothing more to hand out

    template <Sorgente S>
    explicit Scanner(S& sorgente, Memoria daDove = pagine) : memoria(daDove) {
        if constexpr (SorgenteAMessaggi<S>) messaggi = modoDiLettura(sorgente) == Modo::aMessaggi;
        if (Pagine proprie = memoria(limiteRiga + pagina)) {
            char* const dati = proprie.get();
            blocco = {std::move(proprie), dati, limiteRiga + pagina};
        }
    }
};

namespace dettaglio {

// Room after the open line for a read of at least minimo bytes. The open
// line moves only when there is less room than that, which for a stream is
// at the end, so that each byte moves at most once; it keeps its place
// within its page, so that reads stay on page boundaries, and leaves the
// first page free, so that the room after it ends within its limiteRiga
// bytes. For a message longer than the room the buffer grows, if there is
// memory for that.
inline void faiSpazio(Scanner& scanner, std::size_t minimo) {
    Blocco& blocco = scanner.blocco;
    if (blocco.capacita - scanner.fine >= minimo) return;
    const std::size_t presenti = scanner.fine - scanner.inizio;
    const std::size_t inPagina = pagina + scanner.inizio % pagina;
    const std::size_t dove = inPagina + presenti + minimo <= blocco.capacita ? inPagina : 0;
    std::memmove(blocco.dati + dove, blocco.dati + scanner.inizio, presenti);
    scanner.inizio = dove;
    scanner.fine = scanner.cercati = dove + presenti;
    if (blocco.capacita - scanner.fine < minimo) {
        allarga(blocco, std::max(scanner.fine + minimo, 2 * blocco.capacita), scanner.inizio, scanner.fine,
                scanner.memoria);
    }
}

// One read at the end of the buffer: of a source of messages, the next one
// whole, or with no memory for it what fits; of any other, as much as there
// is room for within the open line's limiteRiga bytes.
template <Sorgente S>
ssize_t leggiAncora(Scanner& scanner, S& sorgente) {
    std::size_t minimo = 1;
    for (;;) {
        faiSpazio(scanner, minimo);
        if constexpr (SorgenteAMessaggi<S>) {
            const std::size_t stanza = scanner.blocco.capacita - scanner.fine;
            if (!scanner.messaggi || stanza < minimo) break;
            char* const dove = scanner.blocco.dati + scanner.fine;
            const ssize_t lunghezza = riprovando(sorgente, [&] { return misuraMessaggio(sorgente, dove, stanza); });
            if (lunghezza < 0) return -1;
            if (static_cast<std::size_t>(lunghezza) <= stanza) break;
            minimo = static_cast<std::size_t>(lunghezza);
        } else {
            break;
        }
    }
    const std::size_t stanza = scanner.blocco.capacita - scanner.fine;
    const std::size_t presenti = scanner.fine - scanner.inizio;
    const std::size_t quanti = scanner.messaggi ? stanza : std::min(stanza, limiteRiga - presenti);
    return leggiRiprovando(sorgente, scanner.blocco.dati + scanner.fine, quanti);
}

}  // namespace dettaglio

// The next run of whole lines, with their terminators, and last a final
// line that has none; nullopt once the lines are over. The lines stop for
// good at the end of the input, after a read error (the bytes before it
// still count), and before a line that does not fit, whose bytes and all
// that follows are never handed out. The scanner must have its buffer.
template <Sorgente S>
std::optional<std::string_view> prossimeRighe(Scanner& scanner, S& sorgente) {
    while (!scanner.fermo) {
        // Only bytes not searched before: slow sources with long lines
        // would otherwise cost a search of the whole line per read. A
        // message may bring more than a line's bound at once.
        if (scanner.cercati < scanner.fine) {
            const char* const dati = scanner.blocco.dati;
            const std::size_t n = std::min(scanner.fine - scanner.cercati, limiteRiga);
            const Taglio taglio = taglia(dati + scanner.cercati, n, scanner.cercati - scanner.inizio);
            const std::size_t dopo = scanner.cercati + taglio.righe;
            scanner.cercati += n;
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
            return std::string_view(scanner.blocco.dati + scanner.inizio, scanner.fine - scanner.inizio);
        }
        const ssize_t letti = dettaglio::leggiAncora(scanner, sorgente);
        if (letti > 0) {
            scanner.fine += static_cast<std::size_t>(letti);
        } else {
            scanner.finito = true;
        }
    }
    return std::nullopt;
}

namespace dettaglio {

// How many bytes at the end of p[0, n) begin a sequence that the bytes after
// them may complete: counted without those, they would be malformed.
inline std::size_t troncati(const char* p, std::size_t n) {
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto* q = reinterpret_cast<const unsigned char*>(p + n - k);
        if ((*q & 0xC0U) != 0x80U) return decodifica(q, k).tronca ? k : 0;
    }
    return 0;
}

// The totals of contaRighe with no memory for its buffer, from a page on
// the stack, in reads of at most a page that stop within a line's
// limiteRiga bytes as the scanner's do, but for messages, which come whole
// up to a page and lose what is longer. A line is counted a piece at a time,
// each piece ending where no sequence is cut, and its count held apart until
// its line feed shows that it fits. A frame of its own, so that the stack
// pays for the page only then.
template <Sorgente S>
[[gnu::noinline]] Conteggio contaRigheInPoco(S& sorgente, bool messaggi) {
    alignas(pagina) std::array<char, 2 * pagina> byte;
    char* const dati = byte.data() + pagina;  // reads land here, and a cut sequence waits just before
    Conteggio chiuse;
    Conteggio aperta;       // the line still open, but for the bytes held back
    std::size_t lunga = 0;  // its bytes so far
    std::size_t sospesi = 0;
    for (;;) {
        const ssize_t letti = leggiRiprovando(sorgente, dati, messaggi ? pagina : std::min(pagina, limiteRiga - lunga));
        if (letti <= 0) break;
        const auto n = static_cast<std::size_t>(letti);
        const Taglio taglio = taglia(dati, n, lunga);
        if (taglio.troppoLunga) return chiuse;
        const char* aperti = dati - sospesi;
        if (taglio.righe > 0) {
            chiuse += aperta;
            chiuse += contaLettrino({aperti, sospesi + taglio.righe});
            aperta = {};
            aperti = dati + taglio.righe;
        }
        lunga = taglio.righe > 0 ? n - taglio.righe : lunga + n;
        const auto m = static_cast<std::size_t>(dati + n - aperti);
        sospesi = troncati(aperti, m);
        aperta += contaLettrino({aperti, m - sospesi});
        std::memmove(dati - sospesi, dati + n - sospesi, sospesi);
    }
    aperta += contaLettrino({dati - sospesi, sospesi});
    chiuse += aperta;
    return chiuse;
}

}  // namespace dettaglio

// The totals of all the lines of the source that count; with no memory for
// the scanner's buffer, by dettaglio::contaRigheInPoco.
template <Sorgente S>
Conteggio contaRighe(S& sorgente, Memoria memoria = pagine) {
    Scanner scanner(sorgente, memoria);
    if (scanner.blocco.dati == nullptr) return dettaglio::contaRigheInPoco(sorgente, scanner.messaggi);
    Conteggio totale;
    while (const auto righe = prossimeRighe(scanner, sorgente)) {
        totale += contaLettrino(*righe);
    }
    return totale;
}

}  // namespace lettrino
