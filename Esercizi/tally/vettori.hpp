#pragma once

// The vector kernels: their algorithms are written once, over a set of
// vector operations V, and instantiated in each kernel's own file, which is
// compiled for its CPU. The files, each building on those above it:
//
//   vettori.hpp              what V is, and the classes and tables that V's
//                            operations and the steps read
//   simd_*.hpp               V for one CPU: its operations and what it can do
//   passi.hpp                the steps that each CPU takes its own way
//                            (classifica, eccezioni, inTabella, lettereDue)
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
//   registri             the vector registers the CPU has, 16 or 32
//   cercaByte            whether the CPU looks bytes up in a table of 16
//                        by their low four bits (vpshufb, tbl): the byte
//                        classes by nibbles, and windows of code points
//   byteTabella          with cercaByte, the bytes of the largest Tabella it
//                        looks up at once: 32 (two tables of 16), 64 (tbl of
//                        four registers) or 128 (vpermi2b)
//   Tabella              what holds those bytes (registers); empty without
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
//   e(a, b), o(a, b), eNon(a, b)
//                        a & b, a | b, a & ~b, of Confronto; e and o of
//                        vectors too
//   ascii(v)             whether every byte of v is below 0x80
//   contatore()          a Contatore at 0
//   conta(contatori, c)  adds 1 to byte counters, or to a Contatore, for
//                        each byte where c is set
//   somma(contatori)     the sum of byte counters' lanes, or of a Contatore
//
// with cercaByte:
//
//   tabella16(p)         the 16 bytes at p as a table of cerca16
//   cerca16(t, i)        entry i of t, i below 16
//   nibbleAlto(v)        v >> 4
//   contaBit(contatori, v, bit)
//                        adds 1 to the byte counters where v & bit != 0
//   conBit(v, bit)       v & bit != 0, bit a constant below 0x80 -> Confronto
//   conBitDi(v, bit)     v & bit != 0, bit a vector of one bit a byte
//                                                              -> Confronto
//   tabella(p)           the byteTabella bytes at p as a Tabella
//   indiceTabella(x, y)  (x & (byteTabella / 8 - 1)) << 3 | (y >> 3) & 7,
//                        where in a Tabella of rows of 8 bytes the bit
//                        y & 7 of row x lies (bits the lookup reads no
//                        further may be anything)
//   cercaTabella(t, i)   entry i of t, i below byteTabella
//   bitDi(y)             1 << (y & 7)
//
// with permutaByte:
//
//   cerca64(t, i)        entry i & 63 of the vector t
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

#include "scalare.hpp"

namespace lettrino {
namespace {  // internal linkage: see above and utf8.hpp

// One bit per byte of a block, the lowest for the first.
using Bit = std::uint64_t;

constexpr int quantiBit(std::uint64_t x) { return __builtin_popcountll(x); }

constexpr std::size_t minimo(std::size_t a, std::size_t b) { return a < b ? a : b; }

// The counting loop takes 64-byte blocks, so that each step spends its fixed
// costs on more bytes.
constexpr std::size_t byteBlocco = 64;

// The lead bytes of a vector by kind, as classifica gives them.
template <class V>
struct Teste {
    typename V::Confronto sempre;   // those that sempreLettera holds (or none, if V cannot tell them cheaply)
    typename V::Confronto corte;    // C2-EF, of two and three bytes
    typename V::Confronto tre;      // E0-EF
    typename V::Confronto quattro;  // F0-F4
};

// The kinds by their ranges, for V with no table that holds them.
template <class V>
[[gnu::always_inline]] inline Teste<V> testeDaIntervalli(typename V::Vettore v, typename V::Confronto sempre) {
    return {sempre, V::nellIntervallo(v, 0xC2, 0x2E), V::nellIntervallo(v, 0xE0, 0x10),
            V::nellIntervallo(v, 0xF0, 0x05)};
}

// The letters of the 64 code points whose three-byte sequences have lead
// testa and second byte secondo.
constexpr std::uint64_t lettereDiTre(unsigned testa, unsigned secondo) {
    return lettereBmp[((testa & 0x0FU) << 6) | (secondo & 0x3FU)];
}

// Whether all of them are letters for every second byte in [minimo, minimo + quanti).
constexpr bool tuttiLettere(unsigned testa, unsigned minimo, unsigned quanti) {
    for (unsigned secondo = minimo; secondo < minimo + quanti; ++secondo) {
        if (lettereDiTre(testa, secondo) != ~std::uint64_t{0}) return false;
    }
    return true;
}

// The lead E4 starts most of the ideographs of Chinese and Japanese text:
// the byte classes take it for a lead that always starts a letter, and the
// kernels take back the one run where it does not, the hexagrams at E4 B7.
constexpr unsigned char testaIdeogrammi = 0xE4;
constexpr unsigned char secondoEsagrammi = 0xB7;
static_assert(tuttiLettere(testaIdeogrammi, 0x80, secondoEsagrammi - 0x80) &&
              tuttiLettere(testaIdeogrammi, secondoEsagrammi + 1, 0xC0 - secondoEsagrammi - 1) &&
              !tuttiLettere(testaIdeogrammi, secondoEsagrammi, 1));

template <class V>
[[gnu::always_inline]] inline typename V::Confronto esagrammi(typename V::Vettore v, typename V::Vettore secondi) {
    return V::e(V::uguale(v, testaIdeogrammi), V::uguale(secondi, secondoEsagrammi));
}

// E2 80 starts the general punctuation (dashes, quotes, the joiners of the
// scripts of South Asia), never a letter, though other sequences of E2 are:
// the kernels that look each lead's second byte up drop it.
constexpr unsigned char testaPunteggiatura = 0xE2;
constexpr unsigned char secondoPunteggiatura = 0x80;
static_assert(lettereDiTre(testaPunteggiatura, secondoPunteggiatura) == 0 && !testaSempreLettere(testaPunteggiatura));

// Leads of letters whenever their sequence is well formed, for the byte
// classes: those of testeSempreLettere, and E4, which esagrammi takes back.
constexpr bool sempreLettera(unsigned b) { return b == testaIdeogrammi || testaSempreLettere(b); }

// Byte classes by two 16-byte lookups, one on each nibble, for the CPUs
// with cercaByte: a class of bytes gets a bit and the high nibbles it spans; a
// byte is in the class if both lookups have the bit. Classes that share a
// bit must agree on their low nibbles, which tabelleEsatte holds them to:
// each class has a bit for each of its high nibbles.
struct TabelleNibble {
    Tavola<std::uint8_t, 16> basso;
    Tavola<std::uint8_t, 16> alto;
};

constexpr std::uint8_t bitVocali6 = 0x01;    // a e i o
constexpr std::uint8_t bitVocali7 = 0x02;    // u
constexpr std::uint8_t bitLettere46 = 0x04;  // A-O, a-o
constexpr std::uint8_t bitLettere57 = 0x08;  // P-Z, p-z
constexpr std::uint8_t bitSempreC = 0x10;    // leads C0-CF
constexpr std::uint8_t bitSempreD = 0x20;    // D0-DF
constexpr std::uint8_t bitSempreE = 0x40;    // E0-EF
constexpr std::uint8_t bitVocali = bitVocali6 | bitVocali7;
constexpr std::uint8_t bitLettere = bitLettere46 | bitLettere57;
constexpr std::uint8_t bitSempre = bitSempreC | bitSempreD | bitSempreE;
// Below the sign bit, so that one signed compare with 0 tells each class.
static_assert(((bitVocali | bitLettere | bitSempre) & 0x80) == 0);

constexpr TabelleNibble calcolaTabelle() {
    TabelleNibble t;
    const auto classe = [&t](std::uint8_t bit, unsigned alto, auto membro) {
        t.alto[alto] |= bit;
        for (unsigned basso = 0; basso < 16; ++basso) {
            if (membro(alto * 16 + basso)) t.basso[basso] |= bit;
        }
    };
    const auto vocale = [](unsigned b) { return eVocale(b); };
    const auto lettera = [](unsigned b) { return b < 0x80 && eLettera(b); };
    classe(bitVocali6, 0x6, vocale);
    classe(bitVocali7, 0x7, vocale);
    classe(bitLettere46, 0x4, lettera);
    classe(bitLettere46, 0x6, lettera);
    classe(bitLettere57, 0x5, lettera);
    classe(bitLettere57, 0x7, lettera);
    classe(bitSempreC, 0xC, sempreLettera);
    classe(bitSempreD, 0xD, sempreLettera);
    classe(bitSempreE, 0xE, sempreLettera);
    return t;
}
constexpr TabelleNibble tabelleNibble = calcolaTabelle();

constexpr bool tabelleEsatte() {
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned classi = tabelleNibble.basso[b & 0x0FU] & tabelleNibble.alto[b >> 4];
        if (((classi & bitVocali) != 0) != eVocale(b)) return false;
        if (((classi & bitLettere) != 0) != (b < 0x80 && eLettera(b))) return false;
        if (((classi & bitSempre) != 0) != sempreLettera(b)) return false;
    }
    return true;
}
static_assert(tabelleEsatte());

// For permutaByte, the byte classes of tabelleNibble, and the kinds of Teste,
// by one lookup of a byte's low seven bits: entry j holds whether j is a
// vowel and a letter, and which kinds of lead 0x80 | j is; the byte's high
// bit tells which of the two holds. Its bits:
constexpr std::uint8_t setteVocale = 0x01;
constexpr std::uint8_t setteLettera = 0x02;
constexpr std::uint8_t setteCorta = 0x04;
constexpr std::uint8_t setteTre = 0x08;
constexpr std::uint8_t setteQuattro = 0x10;
constexpr std::uint8_t setteSempre = 0x80;

constexpr Tavola<std::uint8_t, 128> calcolaClassiSette() {
    Tavola<std::uint8_t, 128> t;
    for (unsigned j = 0; j < 128; ++j) {
        const unsigned testa = 0x80U | j;
        t[j] = static_cast<std::uint8_t>(
            (eVocale(j) ? setteVocale : 0U) | (eLettera(j) ? setteLettera : 0U) |
            (testa >= 0xC2 && testa < 0xF0 ? setteCorta : 0U) | (testa >= 0xE0 && testa < 0xF0 ? setteTre : 0U) |
            (testa >= 0xF0 && testa < 0xF5 ? setteQuattro : 0U) | (sempreLettera(testa) ? setteSempre : 0U));
    }
    return t;
}
alignas(64) constexpr Tavola<std::uint8_t, 128> classiSette = calcolaClassiSette();

// For permutaByte, entry j: the second byte that overturns the kind of lead
// 0xC0 | j (see eccezioni), or 0.
constexpr Tavola<std::uint8_t, 64> calcolaSecondiEccezionali() {
    Tavola<std::uint8_t, 64> t;
    t[testaIdeogrammi & 0x3FU] = secondoEsagrammi;
    t[testaPunteggiatura & 0x3FU] = secondoPunteggiatura;
    return t;
}
alignas(64) constexpr Tavola<std::uint8_t, 64> secondiEccezionali = calcolaSecondiEccezionali();

// Entry j: bit j & 7, as bitDi gives it, for lookups of N entries (vpshufb
// 16, vpermb 64).
template <std::size_t N>
constexpr Tavola<std::uint8_t, N> calcolaBitNelByte() {
    Tavola<std::uint8_t, N> t;
    for (unsigned j = 0; j < N; ++j) t[j] = static_cast<std::uint8_t>(1U << (j & 7U));
    return t;
}
constexpr Tavola<std::uint8_t, 16> bitNelByte = calcolaBitNelByte<16>();
alignas(64) constexpr Tavola<std::uint8_t, 64> bitNelByte64 = calcolaBitNelByte<64>();

}  // namespace
}  // namespace lettrino
