#pragma once

#include <cstddef>

namespace lettrino {
namespace {  // internal linkage: see utf8.hpp

// The characters that delimit a word.
constexpr bool eSpazio(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Whether the byte b may start white space: ASCII white space, and the
// lead bytes of the others (C2: U+0085, U+00A0; E1: U+1680; E2:
// U+2000-U+205F; E3: U+3000).
constexpr bool forseSpazio(unsigned char b) {
    return static_cast<unsigned char>(b - 0x09) < 5 || b == 0x20 || b == 0xC2 || static_cast<unsigned char>(b - 0xE1) < 3;
}

// Exactly the first bytes of the white-space characters.
constexpr bool iniziEsatti() {
    bool inizia[256] = {};
    for (char32_t c = 0; c <= 0x3000; ++c) {
        if (!eSpazio(c)) continue;
        inizia[c < 0x80 ? c : c < 0x800 ? 0xC0 | (c >> 6) : 0xE0 | (c >> 12)] = true;
    }
    for (unsigned b = 0; b < 256; ++b) {
        if (inizia[b] != forseSpazio(static_cast<unsigned char>(b))) return false;
    }
    return true;
}
static_assert(iniziEsatti());

constexpr bool eSpazioAscii(unsigned char b) { return b == 0x20 || static_cast<unsigned char>(b - 0x09) < 5; }

enum class Spazio { no, si, forse };

// Whether the character at p, of which n > 0 bytes are here, is white space,
// decided from the few byte sequences that encode it. forse: its bytes so
// far begin white space, but not all are here and more may come (finita
// says none will, which makes it malformed).
constexpr Spazio spazioIn(const unsigned char* p, std::size_t n, bool finita) {
    const unsigned char b = p[0];
    if (b < 0x80) return eSpazioAscii(b) ? Spazio::si : Spazio::no;
    if (!forseSpazio(b)) return Spazio::no;
    const std::size_t lunghezza = b == 0xC2 ? 2 : 3;
    // The bytes past n are taken for whichever byte would make white space.
    const auto e = [&](std::size_t k, bool vale) { return k >= n || vale; };
    const unsigned s = n > 1 ? p[1] : 0;
    const unsigned t = n > 2 ? p[2] : 0;
    bool spazio = false;
    if (b == 0xC2) {
        spazio = e(1, s == 0x85 || s == 0xA0);  // U+0085, U+00A0
    } else if (b == 0xE1) {
        spazio = e(1, s == 0x9A) && e(2, t == 0x80);  // U+1680
    } else if (b == 0xE2) {
        // U+2000 to U+200A, U+2028, U+2029, U+202F; U+205F
        const bool primi = e(1, s == 0x80) && e(2, (t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF);
        spazio = primi || (e(1, s == 0x81) && e(2, t == 0x9F));
    } else {
        spazio = e(1, s == 0x80) && e(2, t == 0x80);  // U+3000
    }
    if (!spazio) return Spazio::no;
    if (n >= lunghezza) return Spazio::si;
    return finita ? Spazio::no : Spazio::forse;
}

// The first byte of p[0, n) that starts white space, or whose bytes up to
// n begin it, or n: one byte at a time. Every white-space character starts
// with a byte of forseSpazio, which no other character holds after its
// first, so a sequence that begins white space at such a byte is one.
constexpr std::size_t primoSpazio(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (forseSpazio(p[i]) && spazioIn(p + i, n - i, false) != Spazio::no) return i;
    }
    return n;
}

}  // namespace
}  // namespace lettrino
