#pragma once

// The vector kernels' algorithms, written once over a set of vector
// operations V and instantiated in each kernel's own file, which is compiled
// for its CPU. V provides:
//
//   Vettore              a vector of V::larghezza bytes (16, 32 or 64)
//   Confronto            what a compare gives: a vector of 0x00/0xFF bytes,
//                        or a mask register
//   Maschera             an unsigned integer of at least larghezza bits
//   carica(p)            loads the vector at p, unaligned
//   zero()               the vector of zero bytes
//   uguale(v, b)         byte by byte, v == b                  -> Confronto
//   nellIntervallo(v, minimo, quanti)
//                        byte by byte, v in [minimo, minimo + quanti)
//   e(a, b), o(a, b), eNon(a, b)
//                        a & b, a | b, a & ~b on Confronto
//   maschera(c)          one bit per byte of c, the lowest for the first
//   scegli(c, a, b)      byte by byte, c ? a : b on vectors
//   dispariInCoppia(c)   per 16-bit lane: all of it where its second byte
//                        (the odd one) is set in c             -> Confronto
//   codici(a, b, c)      per 16-bit lane, from the first byte of each:
//                        (a & 0x0F) << 12 | (b & 0x3F) << 6 | (c & 0x3F),
//                        the code point of a sequence of two or three bytes
//   lettere(codici, valide)
//                        the 16-bit lanes whose first byte is set in valide
//                        and whose code point is a letter of lettereBmp, as
//                        the set bits of a Maschera (their place is V's).
//                        The one lookup of a table by lane: a gather where
//                        the CPU has one, otherwise a scalar load per lane
//   classifica(p, vocali, lettere)
//                        the Classi of the vector at p, and adds 1 to the
//                        byte counters vocali and lettere for each vowel and
//                        ASCII letter, lane by lane
//   somma(contatori)     adds a byte counter's lanes up
//
// The counting loop takes 64-byte blocks, so that each step spends its fixed
// costs on more bytes. Every function here, and every one that a kernel's file
// instantiates, has internal linkage, with compiler builtins instead of
// <bit> and <algorithm>: an inline function of external linkage compiled
// for AVX2 could be the one copy the linker keeps for the whole program.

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

namespace {  // internal linkage: see above and utf8.hpp

constexpr int uni(std::uint64_t x) { return __builtin_popcountll(x); }

constexpr std::size_t minimo(std::size_t a, std::size_t b) { return a < b ? a : b; }

// The consonants among the well-formed four-byte sequences that start at
// the bits of quali in the block at p, one by one: they are rare (emoji,
// historic scripts, the rarer ideographs), and their table has two levels.
inline std::int64_t consonantiDaQuattroByte(const unsigned char* p, Bit quali) {
    std::int64_t consonanti = 0;
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + __builtin_ctzll(quali);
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

template <class V, class Contatori>
[[gnu::always_inline]] inline Classi classificaBlocco(const unsigned char* p, Contatori& vocali, Contatori& lettere) {
    Classi c{};
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        const Classi parte = V::classifica(p + k, vocali, lettere);
        c.teste |= parte.teste << k;
        c.sempre |= parte.sempre << k;
    }
    return c;
}

// Where the sequences of the vector at p start: lead bytes whose next bytes
// are continuation bytes, less those whose second byte rules them out (E0
// 80-9F and F0 80-8F would be overlong, ED A0-BF a surrogate, F4 90-BF
// above U+10FFFF). Text seldom has more than one length of sequence in a
// vector, or those four leads: what it lacks is not computed.
template <class V>
[[gnu::always_inline]] inline Sequenze sequenzeVettore(const unsigned char* p) {
    const auto v = V::carica(p);
    const auto secondo = V::carica(p + 1);
    const auto in = [](typename V::Vettore x, unsigned char minimo, unsigned char quanti) {
        return Bit{V::maschera(V::nellIntervallo(x, minimo, quanti))};
    };
    const Bit seguito = in(secondo, 0x80, 0x40);
    Sequenze s{in(v, 0xC2, 0x1E) & seguito, 0, 0};
    const Bit tre = in(v, 0xE0, 0x10);
    const Bit quattro = in(v, 0xF0, 0x05);
    if ((tre | quattro) == 0) return s;
    const Bit seguitoDue = seguito & in(V::carica(p + 2), 0x80, 0x40);
    Bit esclusi = 0;
    const auto speciali =
        V::o(V::o(V::uguale(v, 0xE0), V::uguale(v, 0xED)), V::o(V::uguale(v, 0xF0), V::uguale(v, 0xF4)));
    if (V::maschera(speciali) != 0) {
        const auto con = [&](unsigned char testa, unsigned char minimo, unsigned char quanti) {
            return Bit{V::maschera(V::uguale(v, testa))} & in(secondo, minimo, quanti);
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
        s.due |= parte.due << k;
        s.tre |= parte.tre << k;
        s.quattro |= parte.quattro << k;
    }
    return s;
}

// The consonants among the well-formed sequences of two and three bytes
// that start in the vector at p, all looked up at once. A lead byte is
// followed by a continuation byte, so no two lead bytes are neighbours: each
// 16-bit lane (the bytes 2k and 2k + 1) starts at most one sequence, and
// where the odd byte is a lead its bytes are moved down by one. So each
// lane decodes one code point, whatever the mix of lengths, in one path.
// A well-formed sequence of two bytes C2-DF 80-BF is U+0080-07FF and one of
// three E0-EF 80-BF 80-BF is U+0800-FFFF less overlong forms (E0 80-9F) and
// surrogates (ED A0-BF), which need no check: no letter lies there.
template <class V>
[[gnu::always_inline]] inline int consonantiInCoppie(const unsigned char* p, typename V::Vettore v) {
    const auto uno = V::carica(p + 1);
    const auto due = V::carica(p + 2);
    const auto dispari = V::dispariInCoppia(V::nellIntervallo(v, 0xC2, 0x2E));
    const auto b0 = V::scegli(dispari, uno, v);
    const auto b1 = V::scegli(dispari, due, uno);
    const auto b2 = V::scegli(dispari, V::carica(p + 3), due);
    const auto tre = V::nellIntervallo(b0, 0xE0, 0x10);
    const auto seguito = V::nellIntervallo(b1, 0x80, 0x40);
    const auto lunga = V::eNon(V::e(V::e(tre, seguito), V::nellIntervallo(b2, 0x80, 0x40)),
                               V::e(V::uguale(b0, 0xE0), V::nellIntervallo(b1, 0x80, 0x20)));
    const auto valide = V::o(V::e(V::nellIntervallo(b0, 0xC2, 0x1E), seguito), lunga);
    const auto codici = V::codici(V::scegli(tre, b0, V::zero()), V::scegli(tre, b1, b0), V::scegli(tre, b2, b1));
    return uni(V::lettere(codici, valide));
}

// ASCII is counted a whole block at a time. Blocks whose lead bytes all
// start a letter whenever their sequence is well formed need only the
// sequences' places; in the others each vector with lead bytes decodes and
// looks up all of its sequences of two and three bytes at once, and those
// of four one by one (see scalare.hpp for why positions suffice).
template <class V>
Conteggio contaVettoriale(const unsigned char* p, std::size_t n) {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its block
    constexpr Bit tuttoVettore = V::larghezza == 64 ? ~Bit{0} : (Bit{1} << V::larghezza) - 1;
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
        const std::size_t blocchi = minimo(bloccoMassimo, (n - oltre - i) / byteBlocco);
        for (std::size_t b = 0; b < blocchi; ++b, i += byteBlocco) {
            const Classi classi = classificaBlocco<V>(p + i, contaVocali, contaLettere);
            if (classi.teste == 0) continue;
            if (classi.teste == classi.sempre) {  // none of four bytes, then
                const Sequenze sequenze = sequenzeBlocco<V>(p + i);
                altre += uni(sequenze.due | sequenze.tre);
                continue;
            }
            for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
                if (((classi.teste >> k) & tuttoVettore) == 0) continue;
                const unsigned char* q = p + i + k;
                const auto v = V::carica(q);
                altre += consonantiInCoppie<V>(q, v);
                if (V::maschera(V::nellIntervallo(v, 0xF0, 0x05)) != 0) {
                    altre += consonantiDaQuattroByte(q, sequenzeVettore<V>(q).quattro);
                }
            }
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
        uniti += static_cast<std::size_t>(uni(sequenze.due) + 2 * uni(sequenze.tre) + 3 * uni(sequenze.quattro));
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
        if (const Bit trovati = V::maschera(forse); trovati != 0) {
            return i + static_cast<std::size_t>(__builtin_ctzll(trovati));
        }
    }
    return i + primoForseSpazio(p + i, n - i);
}

// Byte classes by two 16-byte lookups, one on each nibble, for the kernels
// that shuffle bytes: a class of bytes gets a bit and the high nibbles it
// spans; a byte is in the class if both lookups have the bit. Classes that
// share a bit must agree on their low nibbles, which tabelleEsatte holds
// them to.
struct TabelleNibble {
    Tavola<std::uint8_t, 16> basso;
    Tavola<std::uint8_t, 16> alto;
};

constexpr std::uint8_t bitVocali = 0x03;
constexpr std::uint8_t bitLettere = 0x0C;
constexpr std::uint8_t bitSempre = 0x70;

constexpr bool sempreLettera(unsigned b) {
    return b >= 0xC0 && ((testeSempreLettere[b & 0x0FU] >> ((b - 0xC0) >> 4)) & 1U) != 0;
}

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
    classe(0x01, 0x6, vocale);
    classe(0x02, 0x7, vocale);
    classe(0x04, 0x4, lettera);
    classe(0x04, 0x6, lettera);
    classe(0x08, 0x5, lettera);
    classe(0x08, 0x7, lettera);
    classe(0x10, 0xC, sempreLettera);
    classe(0x20, 0xD, sempreLettera);
    classe(0x40, 0xE, sempreLettera);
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

}  // namespace
}  // namespace lettrino
