#pragma once

// The vector kernels: their algorithms are written once, over a set of
// vector operations V, and instantiated in each kernel's own file, which is
// compiled for its CPU. The files, each building on those above it:
//
//   tabelle_vettoriali.hpp   the classes and tables that V's operations and
//                            the steps read
//   vettori.hpp              what V is, and the rows in quarters of the CPUs
//                            that look up 16 bytes a lane
//   simd_*.hpp               V for one CPU: its operations and what it can do
//   passi.hpp                the steps that each CPU takes its own way
//                            (classifica, lettereDue, uniformiTre, ...)
//   sequenze.hpp             where the multibyte sequences of a vector start
//   finestre.hpp             windows of code points, looked up a vector at
//                            a time
//   conta_vettoriale.hpp     the letter count
//   caratteri_vettoriale.hpp the character count
//   spazi_vettoriale.hpp     the search for the first white space, and the
//                            characters before it in the same pass
//   nucleo_vettoriale.hpp    these as one Nucleo
//
// What V provides is written as three concepts below, each of which a
// simd_*.hpp asserts of its V.
//
// The steps and the algorithms name a vector of text v, and secondi, terzi
// and quarti the vectors 1, 2 and 3 bytes after it: byte k of each is the
// second, third and fourth byte of a sequence that starts at byte k of v.
//
// Every function here, and every one that a kernel's file instantiates, has
// internal linkage, with compiler builtins instead of <bit> and <algorithm>:
// an inline function of external linkage compiled for AVX2 could be the one
// copy the linker keeps for the whole program.

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "tabelle_vettoriali.hpp"

namespace lettrino {
namespace {  // internal linkage: see above and utf8.hpp

// One bit per byte of a block, the lowest for the first.
using Bit = std::uint64_t;

// The bits set in x. Where x86-64 lacks POPCNT (SSE2's baseline), the
// builtin is a call into the compiler's library, across which every vector
// register a loop keeps is saved and loaded again: there, the bits are
// added up in place, in pairs, nibbles and bytes.
constexpr int quantiBit(std::uint64_t x) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    x -= (x >> 1U) & 0x5555555555555555U;
    x = (x & 0x3333333333333333U) + ((x >> 2U) & 0x3333333333333333U);
    x = (x + (x >> 4U)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<int>((x * 0x0101010101010101U) >> 56U);
#else
    return __builtin_popcountll(x);
#endif
}

constexpr std::size_t minimo(std::size_t a, std::size_t b) { return a < b ? a : b; }


// ---- What V provides
//
// Byte by byte where they take vectors. Vettore is a vector of larghezza
// bytes (16, 32 or 64); Confronto what a compare gives, a vector of
// 0x00/0xFF bytes or a mask register; Contatore what counts the consonants
// beyond ASCII, byte counters in a vector or an integer.
template <class V>
concept Vettoriale = requires(typename V::Vettore v, typename V::Confronto c, typename V::Contatore n,
                              const unsigned char* p, unsigned char b) {
    { V::larghezza } -> std::convertible_to<std::size_t>;
    { V::cercaByte } -> std::convertible_to<bool>;
    { V::permutaByte } -> std::convertible_to<bool>;
    { V::carica(p) } -> std::same_as<typename V::Vettore>;  // unaligned
    { V::ripeti(b) } -> std::same_as<typename V::Vettore>;
    { V::zero() } -> std::same_as<typename V::Vettore>;
    { V::nessuno() } -> std::same_as<typename V::Confronto>;
    // One bit per byte of c, the lowest for the first: a Maschera, an
    // unsigned integer of at least larghezza bits.
    { V::maschera(c) } -> std::same_as<typename V::Maschera>;
    { V::uguale(v, b) } -> std::same_as<typename V::Confronto>;              // v == b
    { V::uguali(v, v) } -> std::same_as<typename V::Confronto>;              // a == b
    { V::ugualiSotto(v, b, v) } -> std::same_as<typename V::Confronto>;      // (v & m) == w
    { V::nellIntervallo(v, b, b) } -> std::same_as<typename V::Confronto>;   // v in [minimo, minimo + quanti)
    { V::continuazioni(v) } -> std::same_as<typename V::Confronto>;          // v in [0x80, 0xC0)
    // v >= b where v >= 0x80 (b above 0x80), and anything where v < 0x80:
    // one signed compare, with the ASCII bytes left to the caller.
    { V::almenoAlti(v, b) } -> std::same_as<typename V::Confronto>;
    { V::e(c, c) } -> std::same_as<typename V::Confronto>;
    { V::o(c, c) } -> std::same_as<typename V::Confronto>;
    { V::eNon(c, c) } -> std::same_as<typename V::Confronto>;                // a & ~b
    { V::e(v, v) } -> std::same_as<typename V::Vettore>;
    { V::o(v, v) } -> std::same_as<typename V::Vettore>;
    { V::ascii(v) } -> std::same_as<bool>;                                   // every byte below 0x80
    { V::dentro(c, c) } -> std::same_as<bool>;                               // every byte set in a set in b
    { V::contatore() } -> std::same_as<typename V::Contatore>;              // at 0
    { V::conta(n, c) } -> std::same_as<typename V::Contatore>;              // 1 more for each byte set in c
    { V::somma(n) } -> std::same_as<std::int64_t>;
    { V::somma(v) } -> std::same_as<std::int64_t>;                           // of byte counters' lanes
};

// With byte lookups of 16 by their low four bits (vpshufb, tbl): the byte
// classes by nibbles, and windows of code points, quanteFile rows of 64 of
// them (8, or 16 with permutaByte) in a Tabella.
template <class V>
concept CercaByte = Vettoriale<V> && V::cercaByte &&
    requires(typename V::Vettore v, typename V::Confronto c, const typename V::Tabella& t,
             const typename V::Tabella32& t32, const std::uint8_t* p, const std::uint64_t* file, std::uint8_t bit) {
        { V::quanteFile } -> std::convertible_to<unsigned>;
        { V::tabella16(p) } -> std::same_as<typename V::Vettore>;   // the 16 bytes at p, for cerca16
        { V::cerca16(v, v) } -> std::same_as<typename V::Vettore>;  // entry i of t, i below 16
        { V::nibbleAlto(v) } -> std::same_as<typename V::Vettore>;  // v >> 4
        { V::nibbleBasso(v) } -> std::same_as<typename V::Vettore>; // v & 15
        { V::contaBit(v, v, bit) } -> std::same_as<typename V::Vettore>;  // 1 more where v & bit != 0
        { V::conBit(v, bit) } -> std::same_as<typename V::Confronto>;     // v & bit != 0, bit below 0x80
        { V::conBitDi(v, v) } -> std::same_as<typename V::Confronto>;     // v & bit == bit, one bit a byte
        { V::conBitAlto(v) } -> std::same_as<typename V::Confronto>;      // v & 0x80 != 0
        { V::sotto80(v) } -> std::same_as<typename V::Confronto>;         // v < 0x80
        { V::nonOltre(v, v) } -> std::same_as<typename V::Confronto>;     // x <= y
        { V::meno(v, v) } -> std::same_as<typename V::Vettore>;           // a - b, wrapping
        { V::diversi(c, c) } -> std::same_as<typename V::Confronto>;      // a ^ b
        { V::comeConfronto(v) } -> std::same_as<typename V::Confronto>;   // of a vector of 0x00/0xFF bytes
        { V::soloDove(c, v) } -> std::same_as<typename V::Vettore>;       // v where c is set, else 0
        // The 32 bytes at p, and entry i & 31 (with nibbleBasso(i)).
        { V::tabella32(p) } -> std::same_as<typename V::Tabella32>;
        { V::cerca32(t32, v, v) } -> std::same_as<typename V::Vettore>;
        // The quanteFile rows (64 bits each, bit k the code point k of the
        // row), and whether row fila (below quanteFile, where a byte counts)
        // has a letter at y & 63, y a continuation byte.
        { V::tabella(file) } -> std::same_as<typename V::Tabella>;
        { V::inFila(t, v, v) } -> std::same_as<typename V::Confronto>;
    };

// With byte permutes (VBMI: vpermb, vpermi2b): any byte of 64 in one
// register and of 128 in two, and a Tabella of 16 rows.
template <class V>
concept PermutaByte = CercaByte<V> && V::permutaByte && V::quanteFile == 16 &&
    requires(typename V::Vettore v, typename V::Confronto c, const typename V::Tabella& t, const std::uint8_t* p,
             std::uint8_t bit) {
        { V::tabella128(p) } -> std::same_as<typename V::Tabella>;      // the 128 bytes at p
        { V::cerca128(t, v) } -> std::same_as<typename V::Vettore>;     // entry i & 127
        { V::byteFila(t, v, v) } -> std::same_as<typename V::Vettore>;  // byte (y & 63) >> 3 of row fila
        { V::bitFila(v) } -> std::same_as<typename V::Vettore>;         // bit y & 7 of a byte
        { V::alti(v) } -> std::same_as<typename V::Confronto>;          // v >= 0x80
        { V::non(c) } -> std::same_as<typename V::Confronto>;
        { V::sommaDove(v, c, v) } -> std::same_as<typename V::Vettore>;  // contatori + v where c is set
        { V::conBitDove(c, v, bit) } -> std::same_as<typename V::Confronto>;  // conBit where c is set
        { V::destra16(v, 1) } -> std::same_as<typename V::Vettore>;     // each 16-bit lane shifted right
        { V::scegli(c, v, v) } -> std::same_as<typename V::Vettore>;    // b where c is set, else a
    };

// ---- Rows in quarters
//
// For the CPUs whose lookups take 16 bytes within each 128-bit lane (AVX2,
// AVX-512 without VBMI): a Tabella of 8 rows in four lookups, one for each
// quarter of a row, entry l of quarti[h] with bit f set where row f has a
// letter at place 16 h + l. V gives scegliPerBit(y, bit, a, b), b where
// y & bit != 0 and else a, bit one of 0x10 and 0x20.
template <class V>
struct TabellaInQuarti {
    typename V::Vettore quarti[4];
};

// The rows, each bit spread to the byte of its place (sparsi), in the bit
// of their row.
template <class V>
TabellaInQuarti<V> tabellaInQuarti(const std::uint64_t* file) {
    alignas(16) std::uint8_t quarti[4][16] = {};
    quartiDiFile(file, 8, quarti);
    return {{V::tabella16(quarti[0]), V::tabella16(quarti[1]), V::tabella16(quarti[2]), V::tabella16(quarti[3])}};
}

// Bit fila (0-7) of the entries of place y & 63: the place's low nibble
// looked up in each quarter, bits 4 and 5 of y choosing the quarter. Left
// to the inliner: forced in, it kept GCC 12 from hoisting the constants of
// AVX-512's runs out of their loops.
template <class V>
inline typename V::Confronto inFilaPerQuarti(const TabellaInQuarti<V>& t,
                                                                     typename V::Vettore fila,
                                                                     typename V::Vettore y) {
    const auto l = V::nibbleBasso(y);
    const auto primi = V::scegliPerBit(y, 0x10, V::cerca16(t.quarti[0], l), V::cerca16(t.quarti[1], l));
    const auto ultimi = V::scegliPerBit(y, 0x10, V::cerca16(t.quarti[2], l), V::cerca16(t.quarti[3], l));
    const auto byte = V::scegliPerBit(y, 0x20, primi, ultimi);
    return V::conBitDi(byte, V::cerca16(V::tabella16(bitNelByte.data()), fila));
}

}  // namespace
}  // namespace lettrino
