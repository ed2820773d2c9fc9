#pragma once

#include <cstddef>

#include "tabella_lettere.hpp"

namespace lettrino {
namespace {  // internal linkage: see utf8.hpp

// A constant table. Not std::array: the vector kernels' files, compiled for
// other CPUs, must define nothing the linker could share with the rest of
// the program (see utf8.hpp), and a type of this namespace keeps its
// members to the file.
template <class T, std::size_t N>
struct Tavola {
    T voci[N]{};
    constexpr T& operator[](std::size_t i) { return voci[i]; }
    constexpr const T& operator[](std::size_t i) const { return voci[i]; }
    constexpr const T* data() const { return voci; }
    static constexpr std::size_t size() { return N; }
};

template <class T, std::size_t N>
constexpr Tavola<T, N> copiaTavola(const T (&voci)[N]) {
    Tavola<T, N> copia;
    for (std::size_t i = 0; i < N; ++i) copia[i] = voci[i];
    return copia;
}

// The generated table, copied at compile time for the same reason: its
// arrays are inline variables, one symbol for the whole program.
constexpr auto indiceFasce = copiaTavola(tabella::indiceFasce);
constexpr auto bitFasce = copiaTavola(tabella::bitFasce);

// The five vowels: lowercase ASCII only, by definition of the count.
constexpr bool eVocale(char32_t c) { return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u'; }

// Letter of general category L, in the Unicode version of the table.
constexpr bool eLettera(char32_t c) {
    if (c < 0x80) return (c | 0x20U) - U'a' < 26U;
    if (c < 0x100) {
        // Latin-1: the two ordinals and the micro sign, then the accented
        // letters of C0-FF except the multiplication and division signs.
        return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
    if (c >= tabella::fineLettere) return false;
    const char32_t fascia = indiceFasce[c / tabella::puntiPerFascia];
    const char32_t dentro = c % tabella::puntiPerFascia;
    const std::uint64_t bit = bitFasce[fascia * (tabella::puntiPerFascia / 64) + dentro / 64];
    return ((bit >> (dentro % 64)) & 1U) != 0;
}

}  // namespace
}  // namespace lettrino
