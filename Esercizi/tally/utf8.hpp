#pragma once

#include <cstddef>
#include <cstdint>

namespace lettrino {

inline constexpr char32_t sostituto = 0xFFFD;

// One decoding step. A malformed sequence yields sostituto with lunghezza 1,
// so decoding resumes at the very next byte. esaminati is how many bytes the
// step had to look at to decide, which is more than lunghezza when a
// sequence breaks off: a reader that must not read ahead needs it. tronca
// says the bytes ran out while they still formed a valid prefix, so more
// input could have completed the sequence.
struct Carattere {
    char32_t valore;
    std::uint8_t lunghezza;
    std::uint8_t esaminati;
    bool tronca;
};

namespace dettaglio {

// What a lead byte asks of the sequence it starts (RFC 3629, table 3-7 of the
// Unicode Standard): its length and the range of its second byte, which is
// where overlong forms, surrogates and values above U+10FFFF are ruled out.
struct Guida {
    std::uint8_t lunghezza;  // 0: the byte cannot start a sequence
    std::uint8_t minimo;
    std::uint8_t massimo;
};

}  // namespace dettaglio

// Internal linkage for the functions here and in the other headers that the
// vector kernels include: those are compiled for other CPUs, and a shared
// inline copy could carry their instructions into code that runs anywhere.
namespace {

constexpr dettaglio::Guida guida(unsigned char primo) {
    if (primo < 0xC2) return {0, 0, 0};  // continuation bytes, C0 and C1
    if (primo < 0xE0) return {2, 0x80, 0xBF};
    if (primo == 0xE0) return {3, 0xA0, 0xBF};
    if (primo == 0xED) return {3, 0x80, 0x9F};
    if (primo < 0xF0) return {3, 0x80, 0xBF};
    if (primo == 0xF0) return {4, 0x90, 0xBF};
    if (primo < 0xF4) return {4, 0x80, 0xBF};
    if (primo == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Decodes the sequence at p, of which disponibili > 0 bytes may be read.
// The caller handles ASCII itself; this accepts it too.
constexpr Carattere decodifica(const unsigned char* p, std::size_t disponibili) {
    const unsigned char primo = p[0];
    if (primo < 0x80) return {primo, 1, 1, false};
    const dettaglio::Guida g = guida(primo);
    if (g.lunghezza == 0) return {sostituto, 1, 1, false};

    char32_t valore = primo & (0x7FU >> g.lunghezza);
    for (std::size_t i = 1; i < g.lunghezza; ++i) {
        if (i == disponibili) return {sostituto, 1, static_cast<std::uint8_t>(i), true};
        const unsigned char b = p[i];
        const bool valido = i == 1 ? (b >= g.minimo && b <= g.massimo) : (b >= 0x80 && b <= 0xBF);
        if (!valido) return {sostituto, 1, static_cast<std::uint8_t>(i + 1), false};
        valore = (valore << 6) | (b & 0x3FU);
    }
    return {valore, g.lunghezza, g.lunghezza, false};
}

}  // namespace
}  // namespace lettrino
