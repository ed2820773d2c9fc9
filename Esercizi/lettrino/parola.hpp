#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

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
    if (f.fine + f.passo > f.dati.size()) {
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
// characters that are surely not white space: they stop at the first byte
// that may start white space, or at a byte that starts a character.
inline std::size_t trattoSenzaSpazi(const Finestra& f, std::size_t quanti) {
    const unsigned char* p = byteDa(f);
    const std::size_t visibili = f.fine - f.inizio;
    quanti = std::min(quanti, visibili);
    const std::size_t candidato = nucleoScelto().primoForseSpazio(p, quanti);
    if (candidato < quanti) return candidato;
    // Every byte that is not a continuation byte starts a character, so the
    // characters before it are whole whatever follows.
    const std::size_t fondo = quanti > 4 ? quanti - 4 : 0;
    for (std::size_t i = quanti; i > fondo; --i) {
        if (i < visibili && (p[i] & 0xC0U) != 0x80U) return i;
        if (i == visibili && f.finita) return i;
    }
    return 0;
}

}  // namespace dettaglio

// Reads the first white-space-delimited word of the source. An empty result
// means no word, a read error or no memory: the caller does not tell them
// apart. Nothing after the character that ends the word is consumed: a
// source that can move back reads blocks and gives back what it read too far,
// any other is read a byte at a time.
template <SorgentePosizionabile S>
std::string leggiParola(S& sorgente, std::int64_t limite = limiteParola) {
    dettaglio::Finestra f;
    f.passo = posizionabile(sorgente) ? f.dati.size() : 1;
    std::string parola;
    // Characters taken are presi plus those of parola past contati, which
    // are counted only when the limit comes near: until then their bytes
    // bound their number.
    std::int64_t presi = 0;
    std::size_t contati = 0;
    // Bytes past the window's start that deciding characters already taken
    // has looked at: a reader of single bytes has consumed them.
    std::size_t oltre = 0;
    const auto prendi = [&](const Carattere& c) {
        oltre = std::max<std::size_t>(oltre, c.esaminati) - c.lunghezza;
        f.inizio += c.lunghezza;
    };

    std::optional<Carattere> c;
    while (presi < limite && (c = dettaglio::guarda(f, sorgente)) && eSpazio(c->valore)) {
        prendi(*c);
        ++presi;
    }
    try {
        for (;;) {
            auto margine = limite - presi - static_cast<std::int64_t>(parola.size() - contati);
            if (margine <= 0) {
                presi += static_cast<std::int64_t>(
                    contaCaratteri(reinterpret_cast<const unsigned char*>(parola.data()) + contati, parola.size() - contati));
                contati = parola.size();
                margine = limite - presi;
                if (margine <= 0) break;
            }
            // One byte of margin is kept so that the limit is only ever
            // reached by a character taken below, one at a time.
            if (f.passo > 1 && margine > 1) {
                const std::size_t tratto = dettaglio::trattoSenzaSpazi(f, static_cast<std::size_t>(margine - 1));
                if (tratto > 0) {
                    parola.append(f.dati.data() + f.inizio, tratto);
                    f.inizio += tratto;
                    oltre = 0;  // the limit is never reached here, so the next character covers it
                    continue;
                }
            }
            c = dettaglio::guarda(f, sorgente);
            if (!c) break;
            prendi(*c);
            if (eSpazio(c->valore)) break;
            parola.append(f.dati.data() + f.inizio - c->lunghezza, c->lunghezza);
        }
    } catch (const std::exception&) {
        return {};  // no memory for the word: as for a failed read
    }
    if (f.guasta) return {};
    if (f.passo > 1) riavvolgi(sorgente, f.fine - f.inizio - oltre);
    return parola;
}

}  // namespace lettrino
