#pragma once

// The letter count by blocks and leads one at a time: the ASCII letters of
// every vector at once, and the well-formed sequences beyond ASCII one at a
// time, each length in a loop of its own over the bits of its block, whose
// body has no branch. Text beyond ASCII thus costs a lookup a character,
// where the portable loops' pair tables cost one a byte; random bytes,
// whose leads are mostly malformed, cost few. The kernels without byte
// lookups (SSE2) count so, the three-byte leads whose class is all letters
// (ideographs, Hangul) without a lookup, and hand text of two-byte letters
// to the portable loops; the others, random bytes.

#include <cstddef>
#include <cstdint>

#include "conta.hpp"
#include "nucleo.hpp"
#include "passi.hpp"
#include "scalare.hpp"
#include "sequenze.hpp"  // bloccoAscii

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The leads of a block each followed by the continuation bytes of its
// length: of two and three bytes (E0 may still be overlong), of four (any
// lead from F0, any second byte); and all its bytes beyond ASCII. With
// permutaByte, the letters among those of two bytes too, by the lookup of
// them all. With classi, the letters among the leads of two and three bytes
// that their class tells, which are then left out of due and tre.
struct TesteBlocco {
    Bit due;
    Bit tre;
    Bit quattro;
    Bit alti;
    Bit lettereDue;
    Bit lettereClassi;
};

// A few compares a vector, each a mask of the block; the rest on the masks,
// 64 bytes at once: a byte's successors are the bits above it, and the
// three bytes past the block are looked at one by one.
template <class V, bool classi>
[[gnu::always_inline]] inline TesteBlocco testeDelBlocco(const unsigned char* p) {
    TesteBlocco t{};
    Bit seguiti = 0;  // continuation bytes
    Bit daC2 = 0;     // bytes from C2 on, from E0, from F0
    Bit daE0 = 0;
    Bit daF0 = 0;
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        const auto v = V::carica(p + k);
        t.alti |= Bit{V::maschera(V::nellIntervallo(v, 0x80, 0x80))} << k;
        seguiti |= Bit{V::maschera(V::continuazioni(v))} << k;
        daC2 |= Bit{V::maschera(V::almenoAlti(v, 0xC2))} << k;  // ASCII too: see below
        daE0 |= Bit{V::maschera(V::almenoAlti(v, 0xE0))} << k;
        daF0 |= Bit{V::maschera(V::almenoAlti(v, 0xF0))} << k;
        if constexpr (V::permutaByte) {
            const auto secondi = V::carica(p + k + 1);
            const auto due = V::e(V::nellIntervallo(v, 0xC2, 0x1E), V::continuazioni(secondi));
            t.lettereDue |= Bit{V::maschera(V::e(due, lettereDue<V>(v, secondi)))} << k;
        }
    }
    const Bit dopo = (continuazione(p[byteBlocco]) ? 1U : 0U) | (continuazione(p[byteBlocco + 1]) ? 2U : 0U) |
                     (continuazione(p[byteBlocco + 2]) ? 4U : 0U);
    const Bit seguito = (seguiti >> 1U) | (dopo << 63U);
    const Bit seguitoDue = seguito & ((seguiti >> 2U) | (dopo << 62U));
    const Bit seguitoTre = seguitoDue & ((seguiti >> 3U) | (dopo << 61U));
    t.due = t.alti & daC2 & ~daE0 & seguito;
    t.tre = t.alti & daE0 & ~daF0 & seguitoDue;
    t.quattro = t.alti & daF0 & seguitoTre;
    // The classes in a pass of their own, where the block has two
    // three-byte leads or more, as text of those scripts does and random
    // bytes seldom.
    if constexpr (classi) {
        if ((t.tre & (t.tre - 1)) != 0) {
            Bit tutteTre = 0;
            for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
                const auto v = V::carica(p + k);
                auto vocali = V::zero();  // counted by the caller
                auto lettere = V::zero();
                const auto c = classifica<V>(v, vocali, lettere);
                tutteTre |= Bit{V::maschera(classeTre<V>(v, c, V::carica(p + k + 1)))} << k;
            }
            t.lettereClassi = t.tre & tutteTre;
            t.tre &= ~tutteTre;
        }
    }
    return t;
}

// The letters among the sequences of the block at p that testeDelBlocco
// finds, each length in a loop of its own with no branch in its body.
template <class V>
[[gnu::always_inline]] inline std::int64_t lettereDaTeste(const unsigned char* p, const TesteBlocco& t) {
    std::int64_t lettere = quantiBit(t.lettereClassi);
    if constexpr (V::permutaByte) {
        lettere += quantiBit(t.lettereDue);
    } else {
        for (Bit m = t.due; m != 0; m &= m - 1) {
            const unsigned char* q = p + __builtin_ctzll(m);
            lettere += static_cast<std::int64_t>((lettereBmp[q[0] & 0x1FU] >> (q[1] & 0x3FU)) & 1U);
        }
    }
    for (Bit m = t.tre; m != 0; m &= m - 1) {
        const std::uint32_t w = carica32(p + __builtin_ctzll(m));
        lettere += static_cast<std::int64_t>((nucleo::righeTre[w & nucleo::chiaveTre] >> ((w >> 16U) & 0x3FU)) & 1U);
    }
    for (Bit m = t.quattro; m != 0; m &= m - 1) {
        const std::uint32_t w = carica32(p + __builtin_ctzll(m));
        const bool f0 = (w & 0xFFU) == 0xF0U;  // F1-F4 start no letter, F5-FF nothing
        lettere += static_cast<std::int64_t>(f0 & ((nucleo::righeQuattro[nucleo::rigaQuattro(w)] >> ((w >> 24U) & 0x3FU)) & 1U));
    }
    return lettere;
}

// Which blocks the portable loops take: those whose two-byte leads
// outnumber their three-byte ones by sogliaDue or more. The pair tables
// class a two-byte letter with every byte, for less than a lookup one at a
// time costs here; a three-byte letter costs the portable loops a lookup
// one at a time as well, and more than here. Random bytes, with a few
// well-formed leads a block among many other bytes, stay.
constexpr int sogliaDue = 12;
inline bool perCoppie(const TesteBlocco& t) { return quantiBit(t.due) >= sogliaDue + quantiBit(t.tre); }

// The blocks the portable loops take then, with no test of their own, as
// text keeps to its script for longer.
constexpr std::size_t bloccoCoppie = 256;

// What contaBlocchiPerTeste counted, and where it stopped.
template <class V>
struct Parziali {
    typename V::Vettore vocali;  // byte counters
    typename V::Vettore lettere;
    std::int64_t altre;  // consonants beyond ASCII
    std::size_t fine;
    bool coppie;              // whether it stopped at a block for the portable loops
    std::int64_t malformati;  // about how many bytes beyond ASCII belong to no sequence
};

// Counts the blocks from p + i on, up to fine or, conCoppie, the first that
// perCoppie leaves to the portable loops, the leads told by their class
// counted with no lookup: a loop with no call in it, that keeps its
// counters in registers.
template <class V, bool conCoppie>
[[gnu::noinline]] Parziali<V> contaBlocchiPerTeste(const unsigned char* p, std::size_t i, std::size_t fine) {
    auto vocali = V::zero();
    auto lettere = V::zero();
    std::int64_t altre = 0;
    std::int64_t malformati = 0;
    for (; i < fine; i += byteBlocco) {
        if (!bloccoAscii<V>(p + i)) {
            const TesteBlocco t = testeDelBlocco<V, conCoppie>(p + i);
            if constexpr (conCoppie) {
                if (perCoppie(t)) return {vocali, lettere, altre, i, true, malformati};
            } else {
                // Sequences cut by the block's edges make up for one another.
                malformati += quantiBit(t.alti) - 2 * quantiBit(t.due) - 3 * quantiBit(t.tre) - 4 * quantiBit(t.quattro);
            }
            altre += lettereDaTeste<V>(p + i, t);
        }
        for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) classifica<V>(V::carica(p + i + k), vocali, lettere);
    }
    return {vocali, lettere, altre, i, false, malformati};
}

template <class V>
Conteggio contaPerTeste(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its block
    std::int64_t vocali = 0;
    std::int64_t lettere = 0;  // ASCII letters
    std::int64_t altre = 0;
    // Those of the blocks the portable loops take: two integers, where a
    // Conteggio and its += would be functions the linker may share (see
    // vettori.hpp).
    std::int64_t vocaliCoppie = 0;
    std::int64_t consonantiCoppie = 0;
    std::size_t i = 0;
    // A vector adds at most 1 to a lane of the byte counters.
    constexpr std::size_t bloccoMassimo = 255 / (byteBlocco / V::larghezza);
    while (i + byteBlocco + oltre <= n) {
        const std::size_t blocchi = (n - oltre - i) / byteBlocco;
        const Parziali<V> parziali =
            contaBlocchiPerTeste<V, true>(p, i, i + minimo(bloccoMassimo, blocchi) * byteBlocco);
        vocali += V::somma(parziali.vocali);
        lettere += V::somma(parziali.lettere);
        altre += parziali.altre;
        i = parziali.fine;
        if (parziali.coppie) {
            const std::size_t aCoppie = minimo(bloccoCoppie, (n - oltre - i) / byteBlocco);
            const Conteggio coppie = nucleo::contaBlocchiPortabili(p + i, aCoppie);
            vocaliCoppie += coppie.vocali;
            consonantiCoppie += coppie.consonanti;
            i += aCoppie * byteBlocco;
        }
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + vocaliCoppie + coda.vocali, lettere - vocali + altre + consonantiCoppie + coda.consonanti};
}

}  // namespace
}  // namespace lettrino
