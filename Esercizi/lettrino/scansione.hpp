#pragma once

// The word reader's scans of a block: past leading ASCII white space, over
// printable ASCII, and to the first white space of any word, exactly, with
// the kernel finding the bytes that may start it. Portable loops the
// compiler turns into vector code.

#include <algorithm>
#include <cstddef>

#include "nucleo.hpp"
#include "spazi.hpp"

namespace lettrino {

inline constexpr bool eSpazioAscii(unsigned char b) { return b == 0x20 || static_cast<unsigned char>(b - 0x09) < 5; }

// How many of the bytes p[0, n) are ASCII white space from the start. Whole
// chunks are tested without a branch per byte, which the compiler turns
// into vector code.
inline std::size_t spaziAscii(const unsigned char* p, std::size_t n) {
    constexpr std::size_t pezzo = 128;
    std::size_t i = 0;
    for (; i + pezzo <= n; i += pezzo) {
        unsigned char altro = 0;  // byte-wide, so that the vectors hold 16 or 32 lanes
        for (std::size_t k = 0; k < pezzo; ++k) altro |= eSpazioAscii(p[i + k]) ? 0U : 1U;
        if (altro != 0) break;
    }
    while (i < n && eSpazioAscii(p[i])) ++i;
    return i;
}

// Whether p[0, n) is all ASCII, so that it holds n characters: cheaper to
// tell than counting them, and quick to refute.
inline bool tuttoAscii(const unsigned char* p, std::size_t n) {
    constexpr std::size_t pezzo = 128;
    std::size_t i = 0;
    for (; i + pezzo <= n; i += pezzo) {
        unsigned char alto = 0;  // byte-wide, so that the vectors hold 16 or 32 lanes
        for (std::size_t k = 0; k < pezzo; ++k) alto |= p[i + k];
        if (alto >= 0x80) return false;
    }
    for (; i < n; ++i) {
        if (p[i] >= 0x80) return false;
    }
    return true;
}

// How many bytes from the start of p[0, n) are printable ASCII (21 to 7E,
// and 7F), in whole chunks: no white space, and one byte is one character,
// so the words of most text need neither the kernel's search nor a count.
// The test is a minimum of the bytes shifted into the unsigned range, which
// the compiler turns into a vector instruction; control bytes take the
// general way.
inline std::size_t stampabili(const unsigned char* p, std::size_t n) {
    constexpr std::size_t pezzo = 128;
    std::size_t i = 0;
    for (; i + pezzo <= n; i += pezzo) {
        unsigned char minimo = 0xFF;
        for (std::size_t k = 0; k < pezzo; ++k) minimo = std::min(minimo, static_cast<unsigned char>(p[i + k] ^ 0x80U));
        if (minimo <= (0x20U ^ 0x80U)) break;
    }
    return i;
}

enum class Spazio { no, si, forse };

// Whether the character at p, of which n > 0 bytes are here, is white space,
// decided from the few byte sequences that encode it. forse: its bytes are
// not all here and more may come (finita says none will). Only ASCII white
// space and the lead bytes C2, E1, E2 and E3 can start white space.
constexpr Spazio spazioIn(const unsigned char* p, std::size_t n, bool finita) {
    const unsigned char b = p[0];
    if (b < 0x80) return eSpazioAscii(b) ? Spazio::si : Spazio::no;
    if (!forseSpazio(b)) return Spazio::no;
    if (n < (b == 0xC2 ? 2U : 3U)) return finita ? Spazio::no : Spazio::forse;  // cut short by the end: malformed
    const unsigned char s = p[1];
    bool spazio = false;
    if (b == 0xC2) {
        spazio = s == 0x85 || s == 0xA0;  // U+0085, U+00A0
    } else {
        const unsigned char t = p[2];
        if (b == 0xE1) spazio = s == 0x9A && t == 0x80;  // U+1680
        if (b == 0xE2) {
            // U+2000 to U+200A, U+2028, U+2029, U+202F; U+205F
            spazio = (s == 0x80 && ((t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF)) ||
                     (s == 0x81 && t == 0x9F);
        }
        if (b == 0xE3) spazio = s == 0x80 && t == 0x80;  // U+3000
    }
    return spazio ? Spazio::si : Spazio::no;
}

// 1 if the bytes a, b may start white space: ASCII white space, or the
// first two bytes of one of the longer sequences (C2 85, C2 A0, E1 9A,
// E2 80, E2 81, E3 80). Branch-free, for vector code.
constexpr unsigned char sospetto(unsigned char a, unsigned char b) {
    const auto si = [](bool v) { return static_cast<unsigned char>(v); };
    return static_cast<unsigned char>(si(eSpazioAscii(a)) | (si(a == 0xC2) & (si(b == 0x85) | si(b == 0xA0))) |
                                      (si(a == 0xE1) & si(b == 0x9A)) | (si(a == 0xE2) & si((b & 0xFEU) == 0x80)) |
                                      (si(a == 0xE3) & si(b == 0x80)));
}

// The first character of p[0, quanti) that is white space, or may be once
// more bytes come, or quanti; the bytes up to visibili may be looked at.
// Every byte the kernel stops at starts a character (no continuation byte
// does), so testing its sequence decides. In scripts whose letters start
// with those bytes (kana: E3 81 to E3 83) they come at every character, so
// past the first, pairs of bytes are tested a chunk at a time, which rules
// out all but the few that begin white space, and only a chunk that holds
// one is looked at byte by byte.
inline std::size_t primoSpazio(const unsigned char* p, std::size_t quanti, std::size_t visibili, bool finita) {
    constexpr std::size_t pezzo = 32;
    std::size_t i = nucleoScelto().primoForseSpazio(p, quanti);
    while (i < quanti) {
        if (i + pezzo <= quanti && i + pezzo < visibili) {
            unsigned char alcuno = 0;  // byte-wide, for vectors of 16 or 32 lanes
            for (std::size_t k = 0; k < pezzo; ++k) alcuno |= sospetto(p[i + k], p[i + k + 1]);
            if (alcuno == 0) {
                i += pezzo;
                continue;
            }
        }
        for (const std::size_t fine = std::min(quanti, i + pezzo); i < fine; ++i) {
            if (forseSpazio(p[i]) && spazioIn(p + i, visibili - i, finita) != Spazio::no) return i;
        }
    }
    return quanti;
}

}  // namespace lettrino
