#pragma once

// The search of the vector kernels for the first white space (see
// spazi.hpp), a vector at a time: the bytes that may start it first, and
// where there are some, the sequences that do, by their next two bytes;
// and the count of the characters before it, in the same pass.

#include <cstddef>

#include "caratteri_vettoriale.hpp"
#include "nucleo.hpp"
#include "scalare.hpp"
#include "spazi.hpp"
#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The bytes of v that may start white space (forseSpazio), and the other
// ASCII control bytes, one test fewer; but E3 only before 80 (secondi the
// vector after v): kana, E3 81 to E3 83, would else take every vector to
// the second test. With rare, the testeRare too, E0 in one test with E1 and
// E2.
template <class V, bool rare = false>
[[gnu::always_inline]] inline auto forseSpazi(typename V::Vettore v, typename V::Vettore secondi) {
    const auto e3 = V::e(V::uguale(v, 0xE3), V::uguale(secondi, 0x80));
    const auto comuni = V::o(V::o(V::nellIntervallo(v, 0x00, 0x21), V::uguale(v, 0xC2)), e3);
    if constexpr (rare) return V::o(comuni, V::o(V::nellIntervallo(v, 0xE0, 3), testeRareDopoE0<V>(v)));
    return V::o(comuni, V::nellIntervallo(v, 0xE1, 2));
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

// The bytes of v that take the general way of primoSpazioContato: those
// that may start white space, with cercando, and the testeRare.
template <class V, bool cercando>
[[gnu::always_inline]] inline typename V::Confronto altrove(typename V::Vettore v, typename V::Vettore secondi) {
    if constexpr (cercando) return forseSpazi<V, true>(v, secondi);
    return testeRare<V>(v);
}

// The vectors from p + i on, as long as they start before fine (3 bytes more
// to read) and hold nothing altrove, their joined bytes added to uniti; the
// first vector that does. A loop of its own, which nothing else in the
// kernel crowds out of the registers.
template <class V, bool cercando>
std::size_t corsaComune(const unsigned char* p, std::size_t i, std::size_t fine, std::size_t& uniti) {
    while (i < fine) {
        auto corsie = V::contatore();
        const std::size_t tappa = minimo(fine, i + vettoriPerSomma * V::larghezza);
        for (; i < tappa; i += V::larghezza) {
            const auto v = V::carica(p + i);
            const auto secondi = V::carica(p + i + 1);
            const auto terzi = V::carica(p + i + 2);
            if (V::maschera(altrove<V, cercando>(v, secondi)) != 0) break;
            corsie = unitiComuni<V>(corsie, v, secondi, terzi);
        }
        uniti += static_cast<std::size_t>(V::somma(corsie));
        if (i < tappa) break;
    }
    return i;
}

// With cercando, the first white space of p[0, n) as primoSpazio finds it,
// else n; with contando, the characters that start before it, the text
// being p[0, n): those that decoding p[0, n) yields there, as no sequence
// runs on into the byte that starts white space. Both in one pass, which is
// all that the word reader asks of a long word beyond ASCII.
template <class V, bool cercando, bool contando>
Tratto primoSpazioContato(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = contando ? 3 : 2;  // the bytes after a vector its sequences take
    std::size_t uniti = 0;                           // joined bytes
    std::size_t i = 0;
    const std::size_t fine = n < V::larghezza + oltre ? 0 : n - V::larghezza - oltre + 1;  // past the last vector
    for (; i < fine; i += V::larghezza) {
        if constexpr (contando) {
            if ((i = corsaComune<V, cercando>(p, i, fine, uniti)) >= fine) break;
        }
        const auto v = V::carica(p + i);
        const auto secondi = V::carica(p + i + 1);
        if constexpr (cercando) {
            if (V::maschera(forseSpazi<V>(v, secondi)) != 0) {
                if (const Bit trovati = V::maschera(spazi<V>(v, secondi, V::carica(p + i + 2))); trovati != 0) {
                    const auto j = static_cast<std::size_t>(__builtin_ctzll(trovati));
                    if constexpr (contando) uniti += unitiVettore<V>(p + i, (Bit{1} << j) - 1);
                    return {i + j, contando ? i + j - uniti : 0};
                }
            }
        }
        if constexpr (contando) uniti += unitiVettore<V>(p + i);
    }
    const std::size_t spazio = cercando ? i + primoSpazio(p + i, n - i) : n;
    return {spazio, contando ? i - uniti + caratteriScalare(p, i, spazio, n) : 0};
}

}  // namespace
}  // namespace lettrino
