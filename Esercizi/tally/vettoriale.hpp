#pragma once

// The vector kernels' algorithms, written once over a set of vector
// operations V and instantiated in each kernel's own file, which is compiled
// for its CPU. V provides vectors of V::larghezza bytes: carica(p) loads
// one, maschera(v) takes the high bit of each byte, o(a, b) is bitwise or,
// and byte by byte uguale(v, b) compares with b and nellIntervallo(v,
// minimo, quanti) tells v in [minimo, minimo + quanti). And for the vector
// at p, looking as far as 3 bytes past it:
//   classifica(p, vocali, lettere)
//                        its Classi; adds 1 to the byte counters vocali and
//                        lettere for each vowel and ASCII letter, lane by
//                        lane (somma(contatori) adds a counter's lanes up,
//                        zero() is a counter at 0)
//   calde(p)             the Calde that start in it
// The counting loop takes 64 bytes at a time, so that each of its steps
// spends its fixed costs on more bytes.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "conta.hpp"
#include "scalare.hpp"
#include "spazi.hpp"

namespace lettrino {

// One bit per byte of a block, the lowest for the first.
using Bit = std::uint64_t;

// What the bytes of a block are.
struct Classi {
    Bit teste;   // lead bytes C2-FF
    Bit sempre;  // those of teste in testeSempreLettere, or none if V cannot tell
};

// Where the multibyte sequences of a block start.
struct Sequenze {
    Bit due;      // well-formed two-byte sequences
    Bit tre;      // well-formed three-byte sequences
    Bit quattro;  // well-formed four-byte sequences
};

// The three-byte sequences of U+3000-30FF (E3 80-83: kana and CJK
// punctuation, most of Japanese text beyond the ideographs), where a kernel
// can look them up a vector at a time.
struct Calde {
    Bit gestite;  // lead bytes of such sequences, well formed or not
    Bit lettere;  // those whose sequence is a letter if it is well formed
};

namespace {  // internal linkage: see utf8.hpp

// The consonants among the well-formed sequences of two bytes, and of three,
// that start at the bits of quali in the block at p: one lookup each.
inline std::int64_t consonantiDaDueByte(const unsigned char* p, Bit quali) {
    std::int64_t consonanti = 0;
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + std::countr_zero(quali);
        consonanti += static_cast<std::int64_t>((lettereBmp[q[0] & 0x1FU] >> (q[1] & 0x3FU)) & 1U);
    }
    return consonanti;
}

inline std::int64_t consonantiDaTreByte(const unsigned char* p, Bit quali) {
    std::int64_t consonanti = 0;
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + std::countr_zero(quali);
        const unsigned parola = ((q[0] & 0x0FU) << 6) | (q[1] & 0x3FU);
        consonanti += static_cast<std::int64_t>((lettereBmp[parola] >> (q[2] & 0x3FU)) & 1U);
    }
    return consonanti;
}

inline std::int64_t consonantiDaQuattroByte(const unsigned char* p, Bit quali) {
    std::int64_t consonanti = 0;
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + std::countr_zero(quali);
        const char32_t c = ((q[0] & 0x07U) << 18) | ((q[1] & 0x3FU) << 12) | ((q[2] & 0x3FU) << 6) | (q[3] & 0x3FU);
        consonanti += eLettera(c) ? 1 : 0;
    }
    return consonanti;
}

constexpr std::size_t byteBlocco = 64;

// The vectors of a 64-byte block, their bits side by side. Inlined by force:
// called from two loops, they would otherwise pass their results through
// memory.
template <class V>
[[gnu::always_inline]] inline Bit testeBlocco(const unsigned char* p) {
    Bit teste = 0;
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        teste |= Bit{V::maschera(V::nellIntervallo(V::carica(p + k), 0xC2, 0x3E))} << k;
    }
    return teste;
}

template <class V>
[[gnu::always_inline]] inline Classi classificaBlocco(const unsigned char* p, typename V::Vettore& vocali,
                                                      typename V::Vettore& lettere) {
    Classi c{};
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        const Classi parte = V::classifica(p + k, vocali, lettere);
        c.teste |= Bit{parte.teste} << k;
        c.sempre |= Bit{parte.sempre} << k;
    }
    return c;
}

// Where the sequences of the vector at p start: lead bytes whose next bytes
// are continuation bytes, less those whose second byte rules them out (E0
// 80-9F and F0 80-8F would be overlong, ED A0-BF a surrogate, F4 90-BF
// above U+10FFFF). Text seldom has more than one length of sequence in a
// vector, or those four leads: what it lacks is not computed. (Random bytes
// have all of it, and pay for the branches.)
template <class V>
[[gnu::always_inline]] inline Sequenze sequenzeVettore(const unsigned char* p) {
    const auto v = V::carica(p);
    const auto secondo = V::carica(p + 1);
    const auto in = [](typename V::Vettore x, unsigned char minimo, unsigned char quanti) {
        return V::maschera(V::nellIntervallo(x, minimo, quanti));
    };
    const std::uint32_t seguito = in(secondo, 0x80, 0x40);
    Sequenze s{in(v, 0xC2, 0x1E) & seguito, 0, 0};
    const std::uint32_t tre = in(v, 0xE0, 0x10);
    const std::uint32_t quattro = in(v, 0xF0, 0x05);
    if ((tre | quattro) == 0) return s;
    const std::uint32_t seguitoDue = seguito & in(V::carica(p + 2), 0x80, 0x40);
    std::uint32_t esclusi = 0;
    const auto speciali =
        V::o(V::o(V::uguale(v, 0xE0), V::uguale(v, 0xED)), V::o(V::uguale(v, 0xF0), V::uguale(v, 0xF4)));
    if (V::maschera(speciali) != 0) {
        const auto con = [&](unsigned char testa, unsigned char minimo, unsigned char quanti) {
            return V::maschera(V::uguale(v, testa)) & in(secondo, minimo, quanti);
        };
        esclusi = con(0xE0, 0x80, 0x20) | con(0xED, 0xA0, 0x20) | con(0xF0, 0x80, 0x10) | con(0xF4, 0x90, 0x30);
    }
    s.tre = tre & seguitoDue & ~esclusi;
    if (quattro != 0) s.quattro = quattro & seguitoDue & in(V::carica(p + 3), 0x80, 0x40) & ~esclusi;
    return s;
}

template <class V>
[[gnu::always_inline]] inline Sequenze sequenzeBlocco(const unsigned char* p) {
    Sequenze s{};
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        const Sequenze parte = sequenzeVettore<V>(p + k);
        s.due |= Bit{parte.due} << k;
        s.tre |= Bit{parte.tre} << k;
        s.quattro |= Bit{parte.quattro} << k;
    }
    return s;
}

template <class V>
[[gnu::always_inline]] inline Calde caldeBlocco(const unsigned char* p) {
    Calde c{};
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        const Calde parte = V::calde(p + k);
        c.gestite |= Bit{parte.gestite} << k;
        c.lettere |= Bit{parte.lettere} << k;
    }
    return c;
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
    // A block adds at most byteBlocco / larghezza to a lane of the byte
    // counters, which are emptied before they could overflow.
    constexpr std::size_t bloccoMassimo = 255 / (byteBlocco / V::larghezza);
    while (i + byteBlocco + oltre <= n) {
        auto contaVocali = V::zero();
        auto contaLettere = V::zero();
        const std::size_t blocchi = std::min(bloccoMassimo, (n - oltre - i) / byteBlocco);
        for (std::size_t b = 0; b < blocchi; ++b, i += byteBlocco) {
            const Classi classi = classificaBlocco<V>(p + i, contaVocali, contaLettere);
            if (classi.teste == 0) continue;
            const Sequenze sequenze = sequenzeBlocco<V>(p + i);
            altre += std::popcount((sequenze.due | sequenze.tre) & classi.sempre);
            altre += consonantiDaDueByte(p + i, sequenze.due & ~classi.sempre);
            if (const Bit tre = sequenze.tre & ~classi.sempre; tre != 0) {
                const Calde calde = caldeBlocco<V>(p + i);
                altre += std::popcount(calde.lettere & tre);
                altre += consonantiDaTreByte(p + i, tre & ~calde.gestite);
            }
            altre += consonantiDaQuattroByte(p + i, sequenze.quattro);
        }
        vocali += V::somma(contaVocali);
        lettere += V::somma(contaLettere);
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + coda.vocali, lettere - vocali + altre + coda.consonanti};
}

// Each well-formed sequence of L bytes is one character where a byte-by-byte
// count would see L, so the count is the bytes less L - 1 for each.
template <class V>
std::size_t contaCaratteriVettoriale(const unsigned char* p, std::size_t n) {
    constexpr std::size_t oltre = 3;
    std::size_t uniti = 0;  // bytes that are no character of their own
    std::size_t i = 0;
    for (; i + byteBlocco + oltre <= n; i += byteBlocco) {
        if (testeBlocco<V>(p + i) == 0) continue;
        const Sequenze sequenze = sequenzeBlocco<V>(p + i);
        uniti += static_cast<std::size_t>(std::popcount(sequenze.due) + 2 * std::popcount(sequenze.tre) +
                                          3 * std::popcount(sequenze.quattro));
    }
    return i - uniti + caratteriScalare(p, i, n, n);
}

template <class V>
std::size_t primoForseSpazioVettoriale(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + V::larghezza <= n; i += V::larghezza) {
        const auto v = V::carica(p + i);
        const auto forse = V::o(V::o(V::nellIntervallo(v, 0x09, 5), V::uguale(v, 0x20)),
                                V::o(V::uguale(v, 0xC2), V::nellIntervallo(v, 0xE1, 3)));
        if (const std::uint32_t trovati = V::maschera(forse); trovati != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(trovati));
        }
    }
    return i + primoForseSpazio(p + i, n - i);
}

}  // namespace
}  // namespace lettrino
