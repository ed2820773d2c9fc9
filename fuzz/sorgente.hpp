#pragma once

// A source driven by the fuzz input: reads of chosen sizes, interrupted and
// would-block reads where the input says, a failure at a chosen byte, and a
// regular file or not.

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

struct SorgenteFuzz {
    std::string testo;
    std::size_t guasto = 0;  // reads fail from this byte on, if it lies before the end
    bool regolare = false;
    std::array<std::uint16_t, 8> pezzi{};
    std::uint8_t interruzioni = 0;
    std::uint8_t attese = 0;

    std::size_t posizione = 0;
    std::size_t letture = 0;
    bool appenaFallita = false;  // never two failures in a row, or a loop could not end
};

inline ssize_t leggi(SorgenteFuzz& s, char* dove, std::size_t quanti) {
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
    const std::size_t fine = std::min(s.testo.size(), s.guasto < s.testo.size() ? s.guasto : s.testo.size());
    const std::size_t n = std::min({quanti, std::size_t{s.pezzi[k]}, fine - s.posizione});
    std::memcpy(dove, s.testo.data() + s.posizione, n);
    s.posizione += n;
    return static_cast<ssize_t>(n);
}

inline bool attendi(SorgenteFuzz&) { return true; }
inline bool posizionabile(SorgenteFuzz& s) { return s.regolare; }
inline void riavvolgi(SorgenteFuzz& s, std::size_t quanti) {
    if (!s.regolare || quanti > s.posizione) std::abort();  // a rewind no file could do
    s.posizione -= quanti;
}

// Reads the fuzz input: 14 bytes of settings, then the text, in which FE L C
// stands for C repeated 300 L times so that short inputs reach long lines,
// while the text is shorter than massimo (a bound that keeps runs quick).
inline SorgenteFuzz sorgenteDa(const std::uint8_t* dati, std::size_t n, std::size_t massimo, std::uint8_t* limite) {
    SorgenteFuzz s;
    std::array<std::uint8_t, 14> impostazioni{};
    const std::size_t lette = std::min(n, impostazioni.size());
    std::memcpy(impostazioni.data(), dati, lette);
    s.regolare = (impostazioni[0] & 1U) != 0;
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
