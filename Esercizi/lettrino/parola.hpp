#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "flusso.hpp"
#include "nucleo.hpp"
#include "spazi.hpp"
#include "utf8.hpp"

namespace lettrino {

// At most this many characters are taken from the stream, leading white
// space included; past it the stream counts as ended.
inline constexpr std::int64_t limiteParola = std::int64_t{1} << 30;

namespace dettaglio {

// Bytes read from the source and not yet taken as characters.
struct Finestra {
    std::array<char, 65536> dati;
    std::size_t inizio = 0;
    std::size_t fine = 0;
    std::size_t passo = 1;  // bytes asked of each read
    bool finita = false;
    bool guasta = false;
};

inline const unsigned char* byteDa(const Finestra& f) {
    return reinterpret_cast<const unsigned char*>(f.dati.data()) + f.inizio;
}

template <Sorgente S>
void riempi(Finestra& f, S& sorgente) {
    if (f.fine == f.dati.size()) {  // so that each byte moves at most once
        std::memmove(f.dati.data(), f.dati.data() + f.inizio, f.fine - f.inizio);
        f.fine -= f.inizio;
        f.inizio = 0;
    }
    const ssize_t letti = leggiRiprovando(sorgente, f.dati.data() + f.fine, std::min(f.passo, f.dati.size() - f.fine));
    if (letti > 0) {
        f.fine += static_cast<std::size_t>(letti);
    } else {
        f.finita = true;
        f.guasta = letti < 0;
    }
}

// The character at the start of the window, reading only as far as deciding
// it takes; nullopt at the end of the input or on a read error.
template <Sorgente S>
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
// characters that are surely not white space. They stop at the first byte
// that may start white space, or else at a byte that surely starts a
// character: one that is no continuation byte, or a continuation byte four
// or more bytes past the last one that is (no sequence reaches that far).
inline std::size_t trattoSenzaSpazi(const Finestra& f, std::size_t quanti) {
    const unsigned char* p = byteDa(f);
    const std::size_t visibili = f.fine - f.inizio;
    quanti = std::min(quanti, visibili);
    if (quanti == 0) return 0;
    const std::size_t candidato = nucleoScelto().primoForseSpazio(p, quanti);
    if (candidato < quanti || (quanti == visibili && f.finita)) return candidato;
    for (std::size_t j = std::min(quanti, visibili - 1) + 1; j-- > 0;) {
        if ((p[j] & 0xC0U) != 0x80U) return quanti - j >= 4 ? quanti : j;
    }
    return quanti;  // continuation bytes only, each a character of its own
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

}  // namespace dettaglio

// Reads the first white-space-delimited word of the source and hands it to
// consegna in order, in pieces of whole characters, so that a word of any
// length needs no memory beyond the reader's window. False if a read
// failed: the pieces already handed over are then no word, and the caller
// drops them. Nothing after the character that ends the word is consumed: a
// source that can move back is read in blocks and given back what was read
// too far, any other is read a byte at a time.
template <SorgentePosizionabile S, class Consegna>
bool leggiParola(S& sorgente, Consegna&& consegna, std::int64_t limite = limiteParola) {
    dettaglio::Finestra f;
    f.passo = posizionabile(sorgente) ? f.dati.size() : 1;
    dettaglio::Raccolta raccolta;
    std::int64_t presi = 0;  // characters taken from the stream
    // Bytes past the window's start that deciding characters already taken
    // has looked at: a reader of single bytes has consumed them.
    std::size_t oltre = 0;
    const auto prendi = [&](const Carattere& c) {
        oltre = std::max<std::size_t>(oltre, c.esaminati) - c.lunghezza;
        f.inizio += c.lunghezza;
        ++presi;
    };

    std::optional<Carattere> c;
    while (presi < limite && (c = dettaglio::guarda(f, sorgente)) && eSpazio(c->valore)) prendi(*c);
    while (presi < limite) {
        // A run of whole characters is taken at once if it cannot reach the
        // limit: it has no more characters than bytes, so one fewer byte
        // than the characters still allowed. The limit itself is reached one
        // character at a time, below.
        const auto margine = static_cast<std::size_t>(limite - presi);
        if (const std::size_t tratto = f.passo > 1 ? dettaglio::trattoSenzaSpazi(f, margine - 1) : 0; tratto > 0) {
            const std::string_view pezzo(f.dati.data() + f.inizio, tratto);
            presi += static_cast<std::int64_t>(
                nucleoScelto().contaCaratteri(reinterpret_cast<const unsigned char*>(pezzo.data()), pezzo.size()));
            f.inizio += tratto;
            // What the run itself looked at past its end, a byte at most,
            // is the next character's: a run never reaches the limit, so
            // that character is taken next, or the input ends with the run.
            oltre = oltre > tratto ? oltre - tratto : 0;
            dettaglio::svuota(raccolta, consegna);
            consegna(pezzo);
            continue;
        }
        c = dettaglio::guarda(f, sorgente);
        if (!c) break;
        prendi(*c);
        if (eSpazio(c->valore)) break;
        dettaglio::raccogli(raccolta, std::string_view(f.dati.data() + f.inizio - c->lunghezza, c->lunghezza),
                            consegna);
    }
    dettaglio::svuota(raccolta, consegna);
    if (f.guasta) return false;
    if (f.passo > 1) riavvolgi(sorgente, f.fine - f.inizio - oltre);
    return true;
}

}  // namespace lettrino
