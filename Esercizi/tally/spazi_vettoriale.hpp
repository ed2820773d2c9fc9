#pragma once

// The search of the vector kernels for the first white space (see
// spazi.hpp), a vector at a time: the bytes that may start it first, and
// where there are some, the sequences that do, by their next two bytes.

#include <cstddef>

#include "spazi.hpp"
#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The bytes of v that may start white space (forseSpazio), but E3 only
// before 80 (secondi the vector after v): kana, E3 81 to E3 83, would else
// take every vector to the second test.
template <class V>
[[gnu::always_inline]] inline auto forseSpazi(typename V::Vettore v, typename V::Vettore secondi) {
    const auto ascii = V::o(V::nellIntervallo(v, 0x09, 5), V::uguale(v, 0x20));
    const auto e3 = V::e(V::uguale(v, 0xE3), V::uguale(secondi, 0x80));
    return V::o(V::o(ascii, V::uguale(v, 0xC2)), V::o(V::nellIntervallo(v, 0xE1, 2), e3));
}

// The white space of the vector v, secondi and terzi the vectors one and
// two bytes after it: spazioIn's sequences, side by side.
template <class V>
[[gnu::always_inline]] inline auto spazi(typename V::Vettore v, typename V::Vettore secondi,
                                     typename V::Vettore terzi) {
    const auto ascii = V::o(V::nellIntervallo(v, 0x09, 5), V::uguale(v, 0x20));
    const auto c2 = V::e(V::uguale(v, 0xC2), V::o(V::uguale(secondi, 0x85), V::uguale(secondi, 0xA0)));
    const auto e1 = V::e(V::e(V::uguale(v, 0xE1), V::uguale(secondi, 0x9A)), V::uguale(terzi, 0x80));
    const auto terziE280 = V::o(V::o(V::nellIntervallo(terzi, 0x80, 0x0B), V::nellIntervallo(terzi, 0xA8, 2)),
                                V::uguale(terzi, 0xAF));
    const auto e2 = V::e(V::uguale(v, 0xE2), V::o(V::e(V::uguale(secondi, 0x80), terziE280),
                                                  V::e(V::uguale(secondi, 0x81), V::uguale(terzi, 0x9F))));
    const auto e3 = V::e(V::e(V::uguale(v, 0xE3), V::uguale(secondi, 0x80)), V::uguale(terzi, 0x80));
    return V::o(V::o(ascii, c2), V::o(V::o(e1, e2), e3));
}

template <class V>
std::size_t primoSpazioVettoriale(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 2;  // the bytes after a vector its sequences take
    std::size_t i = 0;
    for (; i + V::larghezza + oltre <= n; i += V::larghezza) {
        const auto v = V::carica(p + i);
        const auto secondi = V::carica(p + i + 1);
        if (V::maschera(forseSpazi<V>(v, secondi)) == 0) continue;
        if (const Bit trovati = V::maschera(spazi<V>(v, secondi, V::carica(p + i + 2))); trovati != 0) {
            return i + static_cast<std::size_t>(__builtin_ctzll(trovati));
        }
    }
    return i + primoSpazio(p + i, n - i);
}

}  // namespace
}  // namespace lettrino
