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
//   spazi_vettoriale.hpp     the search for bytes that may start white space
//   nucleo_vettoriale.hpp    the three as one Nucleo
//
// V provides these types and constants:
//
//   Vettore              a vector of larghezza bytes (16, 32 or 64)
//   Confronto            what a compare gives: a vector of 0x00/0xFF bytes,
//                        or a mask register
//   Maschera             an unsigned integer of at least larghezza bits
//   Contatore            what counts the consonants beyond ASCII: byte
//                        counters in a vector, or an integer
//   cercaByte            whether the CPU looks bytes up in a table of 16
//                        by their low four bits (vpshufb, tbl): the byte
//                        classes by nibbles, and windows of code points
//   quanteFile           with cercaByte, the rows of 64 code points that a
//                        Tabella holds: 8, or 16 with permutaByte
//   Tabella              what holds them (registers); Tabella32, what holds
//                        a table of 32 bytes
//   permutaByte          whether the CPU looks up any byte of 64 in one
//                        register and of 128 in two (VBMI: vpermb, vpermi2b)
//
// and these operations, byte by byte where they take vectors:
//
//   carica(p)            the vector at p, unaligned
//   ripeti(b), zero()    the vector of bytes b, of zero bytes
//   nessuno()            the Confronto of no byte
//   maschera(c)          one bit per byte of c, the lowest for the first
//   uguale(v, b)         v == b                                -> Confronto
//   uguali(a, b)         a == b                                -> Confronto
//   ugualiSotto(v, m, w) (v & m) == w                          -> Confronto
//   nellIntervallo(v, minimo, quanti)
//                        v in [minimo, minimo + quanti)        -> Confronto
//   continuazioni(v)     v in [0x80, 0xC0)                     -> Confronto
//   e(a, b), o(a, b), eNon(a, b)
//                        a & b, a | b, a & ~b, of Confronto; e and o of
//                        vectors too
//   ascii(v)             whether every byte of v is below 0x80
//   dentro(a, b)         whether every byte set in a is set in b
//   contatore()          a Contatore at 0
//   conta(contatori, c)  adds 1 to byte counters, or to a Contatore, for
//                        each byte where c is set
//   somma(contatori)     the sum of byte counters' lanes, or of a Contatore
//
// with cercaByte:
//
//   tabella16(p)         the 16 bytes at p as a table of cerca16
//   cerca16(t, i)        entry i of t, i below 16
//   nibbleAlto(v), nibbleBasso(v)
//                        v >> 4, v & 15
//   contaBit(contatori, v, bit)
//                        adds 1 to the byte counters where v & bit != 0
//   conBit(v, bit)       v & bit != 0, bit a constant below 0x80 -> Confronto
//   conBitDi(v, bit)     v & bit == bit, bit a vector of one bit a byte
//                                                              -> Confronto
//   conBitAlto(v)        v & 0x80 != 0                         -> Confronto
//   sotto80(v)           v < 0x80                              -> Confronto
//   nonOltre(x, y)       x <= y                                -> Confronto
//   meno(a, b)           a - b, wrapping
//   tabella32(p), cerca32(t, i, nibbleBasso(i))
//                        the 32 bytes at p as a Tabella32, and its entry
//                        i & 31
//   tabella(file)        the quanteFile rows file (64 bits each, bit k the
//                        code point k of the row) as a Tabella
//   inFila(t, fila, y)   whether row fila of t (below quanteFile, where a
//                        byte counts) has a letter at y & 63, y a
//                        continuation byte                     -> Confronto
//
// with permutaByte:
//
//   tabella128(p), cerca128(t, i)
//                        the 128 bytes at p as a Tabella, and its entry
//                        i & 127
//   alti(v)              v >= 0x80                             -> Confronto
//   non(c)               ~c
//   sommaDove(contatori, c, v)
//                        contatori + v where c is set
//   conBitDove(c, v, bit) conBit(v, bit) where c is set, else none
//   destra16(v, n)       each 16-bit lane of v shifted right by n
//   scegli(c, a, b)      b where c is set, else a
//
// The steps and the algorithms name a vector of text v, and secondi, terzi
// and quarti the vectors 1, 2 and 3 bytes after it: byte k of each is the
// second, third and fourth byte of a sequence that starts at byte k of v.
//
// Every function here, and every one that a kernel's file instantiates, has
// internal linkage, with compiler builtins instead of <bit> and <algorithm>:
// an inline function of external linkage compiled for AVX2 could be the one
// copy the linker keeps for the whole program.

#include <cstddef>
#include <cstdint>

#include "tabelle_vettoriali.hpp"

namespace lettrino {
namespace {  // internal linkage: see above and utf8.hpp

// One bit per byte of a block, the lowest for the first.
using Bit = std::uint64_t;

constexpr int quantiBit(std::uint64_t x) { return __builtin_popcountll(x); }

constexpr std::size_t minimo(std::size_t a, std::size_t b) { return a < b ? a : b; }

// The counting loop takes 64-byte blocks, so that each step spends its fixed
// costs on more bytes.
constexpr std::size_t byteBlocco = 64;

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
// looked up in each quarter, bits 4 and 5 of y choosing the quarter.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto inFilaPerQuarti(const TabellaInQuarti<V>& t,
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
