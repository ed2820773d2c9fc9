#pragma once

#include <cstddef>

namespace lettrino {
namespace {  // internal linkage: see utf8.hpp

// The characters that delimit a word.
constexpr bool eSpazio(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The bytes that may start white space: ASCII white space, and the lead
// bytes of the others (C2: U+0085, U+00A0; E1: U+1680; E2: U+2000-U+205F;
// E3: U+3000), as ranges [minimo, minimo + quanti), each on one side of
// 0x80. Each search tests them its own way: in(minimo, quanti) tests a
// range, o joins two tests, the ASCII ones first.
template <class In, class O>
constexpr auto forseSpazioPer(In in, O o) {
    return o(o(in(0x09, 5), in(0x20, 1)), o(in(0xC2, 1), in(0xE1, 3)));
}

// Whether the byte b may start white space.
constexpr bool forseSpazio(unsigned char b) {
    return forseSpazioPer(
        [b](unsigned char minimo, unsigned char quanti) { return static_cast<unsigned char>(b - minimo) < quanti; },
        [](bool a, bool c) { return a || c; });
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

// Index of the first byte of p[0, n) that may start white space, or n.
// Every white-space character starts with such a byte, so none lies before
// it.
constexpr std::size_t primoForseSpazio(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (forseSpazio(p[i])) return i;
    }
    return n;
}

}  // namespace
}  // namespace lettrino
