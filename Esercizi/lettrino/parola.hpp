#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "flusso.hpp"
#include "memoria.hpp"
#include "nucleo.hpp"
#include "scansione.hpp"
#include "spazi.hpp"
#include "utf8.hpp"

namespace lettrino {

// At most this many characters are taken from the stream, leading white
// space included; past it the stream counts as ended.
inline constexpr std::int64_t limiteParola = std::int64_t{1} << 30;

namespace dettaglio {

// Bytes asked of each read that may take more than one.
inline constexpr std::size_t dimensioneLettura = 65536;
// Room before the bytes read for the start of a character they complete,
// which keeps every read at an aligned address.
inline constexpr std::size_t riserva = pagina;

// Bytes taken from the source and not yet taken as characters. Reads land
// at riserva; before a read, what is left (a character cut short, fewer
// than four bytes) moves to just before it.
struct Finestra {
    Pagine blocco = pagine(riserva + dimensioneLettura);
    char* dati = blocco ? blocco.get() : throw std::bad_alloc();
    std::size_t inizio = riserva;
    std::size_t fine = riserva;
    // Bytes from here to fine were peeked at and are still in the source.
    std::size_t consumati = riserva;
    Modo modo = Modo::aByte;
    bool finita = false;
    bool guasta = false;
};

inline const unsigned char* byteDa(const Finestra& f) {
    return reinterpret_cast<const unsigned char*>(f.dati) + f.inizio;
}

// Consumes the peeked bytes of the window up to fino, reading them over
// themselves. False if a read failed or the source had less than it showed.
template <SorgenteScelta S>
bool consuma(Finestra& f, S& sorgente, std::size_t fino) {
    while (f.consumati < fino) {
        const ssize_t letti = leggiRiprovando(sorgente, f.dati + f.consumati, fino - f.consumati);
        if (letti <= 0) return false;
        f.consumati += static_cast<std::size_t>(letti);
    }
    return true;
}

template <SorgenteScelta S>
void riempi(Finestra& f, S& sorgente) {
    // What the window shows is consumed before peeking further: the bytes
    // before inizio were taken, and the rest is a character cut short, which
    // a reader of single bytes consumes to decide it.
    if (sbirciando(f.modo) && !consuma(f, sorgente, f.fine)) {
        f.finita = f.guasta = true;
        return;
    }
    const std::size_t resto = f.fine - f.inizio;
    std::memmove(f.dati + riserva - resto, f.dati + f.inizio, resto);
    f.inizio = riserva - resto;
    f.fine = f.consumati = riserva;
    ssize_t letti = -1;
    if (sbirciando(f.modo)) {
        letti = riprovando(sorgente, [&] { return sbircia(sorgente, f.modo, f.dati + f.fine, dimensioneLettura); });
        if (letti < 0 && errno == ENOTSUP) f.modo = Modo::aByte;  // nothing consumed: read on a byte at a time
    }
    if (!sbirciando(f.modo)) {
        letti = leggiRiprovando(sorgente, f.dati + f.fine, f.modo == Modo::aByte ? 1 : dimensioneLettura);
    }
    if (letti > 0) {
        f.fine += static_cast<std::size_t>(letti);
        if (!sbirciando(f.modo)) f.consumati = f.fine;
    } else {
        f.finita = true;
        f.guasta = letti < 0;
    }
}

// The character at the start of the window, reading only as far as deciding
// it takes; nullopt at the end of the input or on a read error.
template <SorgenteScelta S>
std::optional<Carattere> guarda(Finestra& f, S& sorgente) {
    for (;;) {
        if (f.inizio < f.fine) {
            const Carattere c = decodifica(byteDa(f), f.fine - f.inizio);
            if (!c.tronca || f.finita) return c;
        } else if (f.finita) {
            return std::nullopt;
        }
        riempi(f, sorgente);
    }
}

// How many of the next at most quanti bytes of the window are whole
// characters that are not white space. They stop at the first character
// that is or may be white space (one whose bytes are not all here yet), or
// else at a byte that surely starts a character: one that is no
// continuation byte, or a continuation byte four or more bytes past the
// last one that is (no sequence reaches that far).
inline std::size_t trattoSenzaSpazi(const Finestra& f, std::size_t quanti) {
    const unsigned char* p = byteDa(f);
    const std::size_t visibili = f.fine - f.inizio;
    quanti = std::min(quanti, visibili);
    if (quanti == 0) return 0;
    if (const std::size_t spazio = primoSpazio(p, quanti, visibili, f.finita); spazio < quanti) return spazio;
    if (quanti == visibili && f.finita) return quanti;
    for (std::size_t j = std::min(quanti, visibili - 1) + 1; j-- > 0;) {
        if ((p[j] & 0xC0U) != 0x80U) return quanti - j >= 4 ? quanti : j;
    }
    return quanti;  // continuation bytes only, each a character of its own
}

struct Tratto {
    std::size_t byte = 0;
    std::size_t caratteri = 0;
};

// The run trattoSenzaSpazi finds and its characters, in one pass over the
// block where it is printable ASCII, as the words of most text are.
inline Tratto trattoDiParola(const Finestra& f, std::size_t quanti) {
    const unsigned char* p = byteDa(f);
    if (const std::size_t ascii = stampabili(p, std::min(f.fine - f.inizio, quanti)); ascii > 0) {
        return {ascii, ascii};
    }
    const std::size_t n = trattoSenzaSpazi(f, quanti);
    return {n, tuttoAscii(p, n) ? n : nucleoScelto().contaCaratteri(p, n)};
}

// The characters taken one at a time, held until there are enough of them
// to hand on.
struct Raccolta {
    std::array<char, 4096> byte;
    std::size_t quanti = 0;
};

template <class Consegna>
void svuota(Raccolta& r, Consegna& consegna) {
    if (r.quanti > 0) consegna(std::string_view(r.byte.data(), r.quanti));
    r.quanti = 0;
}

template <class Consegna>
void raccogli(Raccolta& r, std::string_view carattere, Consegna& consegna) {
    if (r.quanti + carattere.size() > r.byte.size()) svuota(r, consegna);
    std::memcpy(r.byte.data() + r.quanti, carattere.data(), carattere.size());
    r.quanti += carattere.size();
}

// Leaves the source where a reader of single bytes would: just past fino,
// a position in the window. False if it cannot.
template <SorgenteScelta S>
bool lasciaDopo(Finestra& f, S& sorgente, std::size_t fino) {
    if (f.modo == Modo::aBlocchi) return riavvolgi(sorgente, f.fine - fino);
    if (sbirciando(f.modo)) return consuma(f, sorgente, fino);
    return true;  // a byte at a time read nothing more; a message is gone whole
}

}  // namespace dettaglio

// Reads the first white-space-delimited word of the source and hands it to
// consegna in order, in pieces of whole characters, so that a word of any
// length needs no memory beyond the reader's window. False if a read failed
// or the source could not be left just after the word: the pieces already
// handed over are then no word, and the caller drops them. Nothing after
// the character that ends the word is consumed, but the rest of a message
// that holds it: a regular file that can seek is read in blocks and given
// back what was read too far, a pipe (on Linux) and a stream socket are
// peeked at and then consumed as far as the word goes, other sockets are
// read a message at a time, anything else a byte at a time.
template <SorgenteScelta S, class Consegna>
bool leggiParola(S& sorgente, Consegna&& consegna, std::int64_t limite = limiteParola) {
    dettaglio::Finestra f;
    f.modo = modoDiLettura(sorgente);
    dettaglio::Raccolta raccolta;
    std::int64_t presi = 0;  // characters taken from the stream
    // Bytes past the window's start that deciding characters already taken
    // has looked at: a reader of single bytes has consumed them.
    std::size_t oltre = 0;
    const auto avanza = [&](std::size_t byte) {
        oltre = oltre > byte ? oltre - byte : 0;
        f.inizio += byte;
    };
    const auto prendi = [&](const Carattere& c) {
        oltre = std::max<std::size_t>(oltre, c.esaminati);
        avanza(c.lunghezza);
    };

    while (presi < limite) {
        // ASCII white space is skipped as it comes, at most up to the limit.
        const auto davanti = std::min<std::size_t>(f.fine - f.inizio, static_cast<std::size_t>(limite - presi));
        if (const std::size_t spazi = spaziAscii(dettaglio::byteDa(f), davanti); spazi > 0) {
            avanza(spazi);
            presi += static_cast<std::int64_t>(spazi);
            continue;
        }
        const auto c = dettaglio::guarda(f, sorgente);
        if (!c || !eSpazio(c->valore)) break;
        prendi(*c);
        ++presi;
    }
    while (presi < limite) {
        // A run of whole characters is taken at once if it cannot reach the
        // limit: it has no more characters than bytes, so one fewer byte
        // than the characters still allowed. The limit itself is reached one
        // character at a time, below.
        const auto margine = static_cast<std::size_t>(limite - presi);
        if (const auto tratto = f.modo != Modo::aByte ? dettaglio::trattoDiParola(f, margine - 1) : dettaglio::Tratto{};
            tratto.byte > 0) {
            const std::string_view pezzo(f.dati + f.inizio, tratto.byte);
            // What the run itself looked at past its end, a byte at most,
            // is the next character's: a run never reaches the limit, so
            // that character is taken next, or the input ends with the run.
            avanza(tratto.byte);
            presi += static_cast<std::int64_t>(tratto.caratteri);
            dettaglio::svuota(raccolta, consegna);
            consegna(pezzo);
            continue;
        }
        const auto c = dettaglio::guarda(f, sorgente);
        if (!c) break;
        prendi(*c);
        ++presi;
        if (eSpazio(c->valore)) break;
        dettaglio::raccogli(raccolta, std::string_view(f.dati + f.inizio - c->lunghezza, c->lunghezza), consegna);
    }
    dettaglio::svuota(raccolta, consegna);
    return !f.guasta && dettaglio::lasciaDopo(f, sorgente, f.inizio + oltre);
}

}  // namespace lettrino
