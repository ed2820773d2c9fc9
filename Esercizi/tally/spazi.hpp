#pragma once

#include <cstddef>

namespace lettrino {
namespace {  // internal linkage: see utf8.hpp

// The characters that delimit a word.
constexpr bool eSpazio(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Index of the first byte of p[0, n) that may start white space (an ASCII
// white-space byte or one of the lead bytes C2, E1, E2, E3), or n. Every
// white-space character starts with such a byte, so none lies before it.
constexpr std::size_t primoForseSpazio(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if ((b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0xC2 || (b >= 0xE1 && b <= 0xE3)) return i;
    }
    return n;
}

}  // namespace
}  // namespace lettrino
