#pragma once

// The search of the vector kernels for the first byte that may start white
// space (see spazi.hpp), a vector at a time.

#include <cstddef>

#include "spazi.hpp"
#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

template <class V>
std::size_t primoForseSpazioVettoriale(const unsigned char* p, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + V::larghezza <= n; i += V::larghezza) {
        const auto v = V::carica(p + i);
        const auto forse = forseSpazioPer(
            [v](unsigned char minimo, unsigned char quanti) {
                return quanti == 1 ? V::uguale(v, minimo) : V::nellIntervallo(v, minimo, quanti);
            },
            [](auto a, auto b) { return V::o(a, b); });
        if (const Bit trovati = V::maschera(forse); trovati != 0) {
            return i + static_cast<std::size_t>(__builtin_ctzll(trovati));
        }
    }
    return i + primoForseSpazio(p + i, n - i);
}

}  // namespace
}  // namespace lettrino
