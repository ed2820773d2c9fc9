#pragma once

// The counting rule one byte position at a time, shared by every kernel.
//
// Counting needs no sequential walk: every byte that is not a continuation
// byte starts a character of the walk (a well-formed sequence holds only
// continuation bytes after its lead, and a malformed one is a single byte),
// and continuation bytes never count. So a text's counts are the sum, over
// its positions, of what the character starting there adds: an ASCII byte
// is a vowel, a consonant or nothing, a lead byte adds a consonant if a
// well-formed letter starts there, anything else adds nothing. The kernels
// split a text anywhere and add the parts up.

#include <cstddef>
#include <cstdint>

#include "conta.hpp"
#include "lettere.hpp"
#include "utf8.hpp"

namespace lettrino {
namespace {  // internal linkage: see utf8.hpp

// Tables are Tavola, not std::array (see lettere.hpp).
struct ClassiAscii {
    Tavola<std::uint8_t, 128> vocale;
    Tavola<std::uint8_t, 128> consonante;
};

constexpr ClassiAscii calcolaClassiAscii() {
    ClassiAscii classi;
    for (char32_t c = 0; c < 128; ++c) {
        classi.vocale[c] = eVocale(c) ? 1 : 0;
        classi.consonante[c] = !eVocale(c) && eLettera(c) ? 1 : 0;
    }
    return classi;
}
constexpr ClassiAscii classiAscii = calcolaClassiAscii();

// The letters of the Basic Multilingual Plane as a flat bitmap, made from
// the table at compile time: bit k of word w is U+(64 w + k). One load
// answers any character of two or three bytes, whose lead and second byte
// give the word and whose last byte the bit; the vector kernels' windows
// load runs of it.
constexpr Tavola<std::uint64_t, 1024> calcolaLettereBmp() {
    Tavola<std::uint64_t, 1024> bmp;
    for (std::size_t w = 0; w < bmp.size(); ++w) {
        const auto base = static_cast<char32_t>(w * 64);
        const char32_t fascia = indiceFasce[base / tabella::puntiPerFascia];
        bmp[w] = bitFasce[fascia * (tabella::puntiPerFascia / 64) + base % tabella::puntiPerFascia / 64];
    }
    return bmp;
}
alignas(64) constexpr Tavola<std::uint64_t, 1024> lettereBmp = calcolaLettereBmp();

// The kernels' counting loops take 64-byte blocks, so that each step spends
// its fixed costs on more bytes.
constexpr std::size_t byteBlocco = 64;

constexpr bool continuazione(unsigned b) { return (b & 0xC0U) == 0x80U; }

// The code point of a four-byte sequence, from its bytes.
constexpr char32_t codiceQuattro(unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
    return ((b0 & 0x07U) << 18) | ((b1 & 0x3FU) << 12) | ((b2 & 0x3FU) << 6) | (b3 & 0x3FU);
}

// The four bytes at p, the first in the lowest byte whatever the byte order.
inline std::uint32_t carica32(const unsigned char* p) {
    return p[0] | (p[1] << 8U) | (p[2] << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}

// A consonant starts at p, whose first byte is at least 0xC2 and which has
// at least 4 bytes. This is the hot spot of text beyond ASCII: decodifica
// unrolled for each length, its checks computed side by side, and one load
// for the letter test of the Basic Multilingual Plane. Encoded
// surrogates need no check of their own, as no letter lies there.
inline bool consonanteDaTesta4(const unsigned char* p) {
    const std::uint32_t w = carica32(p);
    const std::uint32_t b0 = w & 0xFFU;
    const std::uint32_t b1 = (w >> 8U) & 0xFFU;
    const std::uint32_t b2 = (w >> 16U) & 0xFFU;
    if (b0 < 0xE0) {
        const bool lettera = ((lettereBmp[b0 & 0x1FU] >> (b1 & 0x3FU)) & 1U) != 0;
        return continuazione(b1) && lettera;
    }
    if (b0 < 0xF0) {
        const std::uint32_t indice = ((b0 & 0x0FU) << 6U) | (b1 & 0x3FU);
        const bool ben = (w & 0xC0C000U) == 0x808000U && indice >= 0x800 / 64;  // continuations, not overlong
        const bool lettera = ((lettereBmp[indice] >> (b2 & 0x3FU)) & 1U) != 0;
        return ben && lettera;
    }
    // F0-F4, and the leads that start nothing
    const char32_t codice = codiceQuattro(b0, b1, b2, w >> 24U);
    const bool ben = b0 <= 0xF4 && (w & 0xC0C0C000U) == 0x80808000U && codice >= 0x10000 && codice < 0x110000;
    return ben && eLettera(codice);
}

// The same near the end of the text, with disponibili bytes.
inline bool consonanteDaTesta(const unsigned char* p, std::size_t disponibili) {
    if (disponibili >= 4) return consonanteDaTesta4(p);
    const Carattere c = decodifica(p, disponibili);
    return c.lunghezza > 1 && eLettera(c.valore);
}

// The counts of the characters that start in p[da, a), the text being
// p[0, n).
inline Conteggio contaScalare(const unsigned char* p, std::size_t da, std::size_t a, std::size_t n) {
    // Braces: an aggregate's initialization, where a default construction
    // would call Conteggio's constructor, which clang emits out of line and
    // shared at -O0 (see utf8.hpp).
    Conteggio conteggio{};
    for (std::size_t i = da; i < a; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            conteggio.vocali += classiAscii.vocale[b];
            conteggio.consonanti += classiAscii.consonante[b];
        } else if (b >= 0xC2) {
            conteggio.consonanti += consonanteDaTesta(p + i, n - i) ? 1 : 0;
        }
    }
    return conteggio;
}

// The characters that start in p[da, a), the text being p[0, n).
inline std::size_t caratteriScalare(const unsigned char* p, std::size_t da, std::size_t a, std::size_t n) {
    std::size_t uniti = 0;  // bytes that are no character of their own
    for (std::size_t i = da; i < a; ++i) {
        if (p[i] >= 0xC2) uniti += decodifica(p + i, n - i).lunghezza - 1U;
    }
    return a - da - uniti;
}

}  // namespace
}  // namespace lettrino
