#pragma once

// A source driven by the fuzz input: reads of chosen sizes, interrupted and
// would-block reads where the input says, a failure at a chosen byte, and
// any way of reading the word reader has: a byte at a time, a file in
// blocks, a pipe or socket it peeks at, messages.

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flusso.hpp"

struct SorgenteFuzz {
    std::string testo;
    std::size_t guasto = 0;  // reads fail from this byte on, if it lies before the end
    lettrino::Modo modo = lettrino::Modo::aByte;
    std::size_t messaggio = 0;  // messages of this many bytes, if not 0
    std::array<std::uint16_t, 8> pezzi{};
    std::uint8_t interruzioni = 0;
    std::uint8_t attese = 0;

    std::size_t posizione = 0;
    std::size_t letture = 0;
    bool appenaFallita = false;  // never two failures in a row, or a loop could not end
};

namespace dettaglioFuzz {

// How many bytes the next read or peek of at most quanti shows; -1 with
// errno set where the input says it fails.
inline ssize_t prossimi(SorgenteFuzz& s, std::size_t quanti) {
    const std::size_t k = s.letture++ % 8;
    if (!s.appenaFallita && (((s.interruzioni | s.attese) >> k) & 1U) != 0) {
        s.appenaFallita = true;
        errno = ((s.interruzioni >> k) & 1U) != 0 ? EINTR : EAGAIN;
        return -1;
    }
    s.appenaFallita = false;
    if (s.posizione >= s.guasto && s.guasto < s.testo.size()) {
        errno = EIO;
        return -1;
    }
    std::size_t fine = std::min(s.testo.size(), s.guasto < s.testo.size() ? s.guasto : s.testo.size());
    std::size_t pezzo = s.pezzi[k];
    if (s.messaggio > 0) {
        fine = std::min(fine, (s.posizione / s.messaggio + 1) * s.messaggio);
        pezzo = quanti;  // a message comes whole
    }
    return static_cast<ssize_t>(std::min({quanti, pezzo, fine - s.posizione}));
}

}  // namespace dettaglioFuzz

inline ssize_t leggi(SorgenteFuzz& s, char* dove, std::size_t quanti) {
    const ssize_t n = dettaglioFuzz::prossimi(s, quanti);
    if (n < 0) return n;
    std::memcpy(dove, s.testo.data() + s.posizione, static_cast<std::size_t>(n));
    s.posizione += static_cast<std::size_t>(n);
    // A read that takes part of a message loses the rest of it.
    if (s.messaggio > 0 && n > 0 && s.posizione % s.messaggio != 0) {
        s.posizione = std::min(s.testo.size(), (s.posizione / s.messaggio + 1) * s.messaggio);
    }
    return n;
}

inline ssize_t sbircia(SorgenteFuzz& s, lettrino::Modo modo, char* dove, std::size_t quanti) {
    if (modo != s.modo || !lettrino::sbirciando(modo)) std::abort();  // a peek the source cannot do
    const ssize_t n = dettaglioFuzz::prossimi(s, quanti);
    if (n > 0) std::memcpy(dove, s.testo.data() + s.posizione, static_cast<std::size_t>(n));
    return n;
}

inline bool attendi(SorgenteFuzz&) { return true; }
inline lettrino::Modo modoDiLettura(SorgenteFuzz& s) { return s.modo; }
inline bool riavvolgi(SorgenteFuzz& s, std::size_t quanti) {
    if (s.modo != lettrino::Modo::aBlocchi || quanti > s.posizione) std::abort();  // a rewind no file could do
    s.posizione -= quanti;
    return true;
}

// Where a source read by the word reader stands once a reader of single
// bytes would stand at dopo: with messages, at the end of the one that
// holds the last byte taken.
inline std::size_t dopoCon(const SorgenteFuzz& s, std::size_t dopo) {
    if (s.messaggio == 0 || dopo == 0) return dopo;
    return std::min(s.testo.size(), (dopo + s.messaggio - 1) / s.messaggio * s.messaggio);
}

// Reads the fuzz input: 14 bytes of settings, then the text, in which FE L C
// stands for C repeated 300 L times so that short inputs reach long lines,
// while the text is shorter than massimo (a bound that keeps runs quick).
// The first setting picks the way of reading: bit 0 a file in blocks (as
// before the other ways came, so old seeds keep their meaning), bit 1 reads
// of single bytes, bits 2 and 3 a pipe or a socket peeked at, or messages,
// bits 4 to 7 the size of messages.
inline SorgenteFuzz sorgenteDa(const std::uint8_t* dati, std::size_t n, std::size_t massimo, std::uint8_t* limite) {
    SorgenteFuzz s;
    std::array<std::uint8_t, 14> impostazioni{};
    const std::size_t lette = std::min(n, impostazioni.size());
    std::memcpy(impostazioni.data(), dati, lette);
    constexpr lettrino::Modo altri[] = {lettrino::Modo::aByte, lettrino::Modo::sbirciandoTubo,
                                        lettrino::Modo::sbirciandoPresa, lettrino::Modo::aMessaggi};
    s.modo = (impostazioni[0] & 1U) != 0 ? lettrino::Modo::aBlocchi : altri[(impostazioni[0] >> 2) & 3U];
    const unsigned misura = impostazioni[0] >> 4;
    if (s.modo == lettrino::Modo::aMessaggi || (s.modo == lettrino::Modo::sbirciandoTubo && misura > 0)) {
        // At most what a window holds: a longer message would lose its rest
        // to any reader.
        s.messaggio = std::size_t{1} << (misura > 0 ? misura - 1 : 14);
    }
    s.interruzioni = impostazioni[1];
    s.attese = static_cast<std::uint8_t>(impostazioni[2] & ~impostazioni[1]);
    *limite = impostazioni[5];
    for (std::size_t k = 0; k < 8; ++k) s.pezzi[k] = static_cast<std::uint16_t>(1 + impostazioni[6 + k] * 300);
    if ((impostazioni[0] & 2U) != 0) s.pezzi.fill(1);  // the one-byte-at-a-time stream, now and then
    for (std::size_t i = lette; i < n; ++i) {
        if (dati[i] == 0xFE && i + 2 < n) {
            if (s.testo.size() < massimo)
                s.testo.append(std::size_t{dati[i + 1]} * 300, static_cast<char>(dati[i + 2]));
            i += 2;
        } else {
            s.testo += static_cast<char>(dati[i]);
        }
    }
    const std::size_t guasto = std::size_t{impostazioni[3]} | (std::size_t{impostazioni[4]} << 8);
    s.guasto = guasto * (1 + s.testo.size() / 65536);  // anywhere, in short and long texts alike
    return s;
}
