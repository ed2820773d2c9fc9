#pragma once

// The character count of the vector kernels: each well-formed sequence of L
// bytes is one character where a byte-by-byte count would see L, so the
// count is the bytes less L - 1 for each. Blocks without lead bytes, as
// ASCII, need no more than a look at them.

#include <cstddef>

#include "scalare.hpp"
#include "sequenze.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

template <class V>
std::size_t contaCaratteriVettoriale(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its block
    std::size_t uniti = 0;            // bytes that are no character of their own
    std::size_t i = 0;
    for (; i + byteBlocco + oltre <= n; i += byteBlocco) {
        if (testeBlocco<V>(p + i) == 0) continue;
        const Sequenze sequenze = sequenzeBlocco<V>(p + i);
        uniti += static_cast<std::size_t>(quantiBit(sequenze.due) + 2 * quantiBit(sequenze.tre) +
                                          3 * quantiBit(sequenze.quattro));
    }
    return i - uniti + caratteriScalare(p, i, n, n);
}

}  // namespace
}  // namespace lettrino
