#pragma once

// The character count of the vector kernels: each well-formed sequence of L
// bytes is one character where a byte-by-byte count would see L, so the
// count is the bytes less L - 1 for each, the bytes "joined" to a lead.

#include <cstddef>

#include "scalare.hpp"
#include "sequenze.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The leads whose second byte may rule their sequence out, and those of
// four bytes (E0, ED, F0 to F4): where a vector has none, its sequences are
// told by their continuation bytes alone, in unitiComuni. Those after E0
// apart, for a test that takes E0 with its neighbours.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto testeRareDopoE0(typename V::Vettore v) {
    return V::o(V::uguale(v, 0xED), V::nellIntervallo(v, 0xF0, 0x05));
}

template <class V>
[[gnu::always_inline]] inline typename V::Confronto testeRare(typename V::Vettore v) {
    return V::o(V::uguale(v, 0xE0), testeRareDopoE0<V>(v));
}

// The joined bytes of the vector v, secondi and terzi the vectors one and
// two bytes after it, which holds no testeRare, added to byte counters:
// counted in byte lanes, not bit masks, as the long words of a script beyond
// ASCII have a lead in every vector. Each adds 3 to a lane at most.
template <class V>
[[gnu::always_inline]] inline typename V::Contatore unitiComuni(typename V::Contatore corsie, typename V::Vettore v,
                                                                typename V::Vettore secondi,
                                                                typename V::Vettore terzi) {
    const auto seguito = V::continuazioni(secondi);
    const auto tre = V::e(V::e(V::nellIntervallo(v, 0xE0, 0x10), seguito), V::continuazioni(terzi));
    return V::conta(V::conta(V::conta(corsie, V::e(V::nellIntervallo(v, 0xC2, 0x1E), seguito)), tre), tre);
}

// Vectors added to byte counters by unitiComuni before the lanes are added
// up.
constexpr unsigned vettoriPerSomma = 255 / 3;

// The joined bytes of the sequences of any vector, at p, which has 3 bytes
// more to read, that start at the bits of prima.
template <class V>
[[gnu::always_inline]] inline std::size_t unitiVettore(const unsigned char* p, Bit prima = ~Bit{0}) {
    const Sequenze s = sequenzeVettore<V>(p);
    const int uniti = quantiBit(s.due & prima) + 2 * quantiBit(s.tre & prima) + 3 * quantiBit(s.quattro & prima);
    return static_cast<std::size_t>(uniti);
}

}  // namespace
}  // namespace lettrino
