#pragma once

// The vector kernels' algorithms, written once over a set of vector
// operations V and instantiated in each kernel's own file, which is compiled
// for its CPU. V provides:
//   larghezza            bytes per block
//   classifica(p)        the Classi of the block at p
//   sequenze(p)          the Sequenze that start in the block at p, which
//                        looks at 2 bytes past the block
//   forseSpazi(p)        bit per byte: may start white space (see spazi.hpp)

#include <bit>
#include <cstddef>
#include <cstdint>

#include "conta.hpp"
#include "scalare.hpp"
#include "spazi.hpp"

namespace lettrino {

// What the bytes of a block are, one bit per byte, the lowest for the first.
struct Classi {
    std::uint32_t vocali;   // a e i o u
    std::uint32_t lettere;  // ASCII letters, vowels included
    std::uint32_t teste;    // lead bytes C2-FF
    std::uint32_t sempre;   // those of teste in testeSempreLettere, or none if V cannot tell
};

// Where the multibyte sequences of a block start, one bit per byte.
struct Sequenze {
    std::uint32_t due;      // well-formed two-byte sequences
    std::uint32_t tre;      // well-formed three-byte sequences
    std::uint32_t quattro;  // lead bytes F0-FF, left to the scalar decoder
};

namespace {  // internal linkage: see utf8.hpp

// The consonants among the well-formed sequences of two bytes, and of three,
// that start at the bits of quali in the block at p: one lookup each.
inline std::int64_t consonantiDaDueByte(const unsigned char* p, std::uint32_t quali) {
    std::int64_t consonanti = 0;
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + std::countr_zero(quali);
        consonanti += static_cast<std::int64_t>((lettereBmp[q[0] & 0x1FU] >> (q[1] & 0x3FU)) & 1U);
    }
    return consonanti;
}

inline std::int64_t consonantiDaTreByte(const unsigned char* p, std::uint32_t quali) {
    std::int64_t consonanti = 0;
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + std::countr_zero(quali);
        const unsigned parola = ((q[0] & 0x0FU) << 6) | (q[1] & 0x3FU);
        consonanti += static_cast<std::int64_t>((lettereBmp[parola] >> (q[2] & 0x3FU)) & 1U);
    }
    return consonanti;
}

inline std::int64_t consonantiDaTeste(const unsigned char* p, std::uint32_t teste) {
    std::int64_t consonanti = 0;
    for (; teste != 0; teste &= teste - 1) {
        consonanti += consonanteDaTesta4(p + std::countr_zero(teste)) ? 1 : 0;
    }
    return consonanti;
}

// ASCII is counted a whole block at a time, and so are lead bytes that start
// a letter whenever their sequence is well formed; the other sequences are
// looked up one by one (see scalare.hpp for why positions suffice).
template <class V>
Conteggio contaVettoriale(const unsigned char* p, std::size_t n) {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its block
    std::int64_t vocali = 0;
    std::int64_t lettere = 0;
    std::int64_t altre = 0;  // consonants beyond ASCII
    std::size_t i = 0;
    for (; i + V::larghezza + oltre <= n; i += V::larghezza) {
        const Classi classi = V::classifica(p + i);
        vocali += std::popcount(classi.vocali);
        lettere += std::popcount(classi.lettere);
        if (classi.teste == 0) continue;
        const Sequenze sequenze = V::sequenze(p + i);
        altre += std::popcount((sequenze.due | sequenze.tre) & classi.sempre);
        altre += consonantiDaDueByte(p + i, sequenze.due & ~classi.sempre);
        altre += consonantiDaTreByte(p + i, sequenze.tre & ~classi.sempre);
        altre += consonantiDaTeste(p + i, sequenze.quattro);
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + coda.vocali, lettere - vocali + altre + coda.consonanti};
}

template <class V>
std::size_t primoForseSpazioVettoriale(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + V::larghezza <= n; i += V::larghezza) {
        if (const std::uint32_t trovati = V::forseSpazi(p + i); trovati != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(trovati));
        }
    }
    return i + primoForseSpazio(p + i, n - i);
}

}  // namespace
}  // namespace lettrino
