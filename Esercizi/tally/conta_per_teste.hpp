#pragma once

// The letter count by blocks and leads one at a time: the ASCII letters of
// every vector at once, and the well-formed sequences beyond ASCII one at a
// time, each length in a loop of its own over the bits of its block, whose
// body has no branch. Text beyond ASCII thus costs a lookup a character,
// where the portable loops' pair tables cost one a byte; random bytes,
// whose leads are mostly malformed, cost few. The kernels without byte
// lookups (SSE2) count so, with the portable loops for text of two- and
// three-byte letters; the others, random bytes.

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
// second byte); and all its bytes beyond ASCII. With permutaByte, the
// letters among those of two bytes too, by the lookup of them all.
struct TesteBlocco {
    Bit due;
    Bit tre;
    Bit quattro;
    Bit alti;
    Bit lettereDue;
};

// Computed whole, without a branch, as text beyond ASCII mixes them vector
// by vector.
template <class V>
[[gnu::always_inline]] inline TesteBlocco testeDelBlocco(const unsigned char* p) {
    TesteBlocco t{};
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        const auto v = V::carica(p + k);
        const auto secondi = V::carica(p + k + 1);
        const auto seguito = V::nellIntervallo(secondi, 0x80, 0x40);
        const auto seguitoDue = V::e(seguito, V::nellIntervallo(V::carica(p + k + 2), 0x80, 0x40));
        const auto seguitoTre = V::e(seguitoDue, V::nellIntervallo(V::carica(p + k + 3), 0x80, 0x40));
        const auto due = V::e(V::nellIntervallo(v, 0xC2, 0x1E), seguito);
        t.due |= Bit{V::maschera(due)} << k;
        if constexpr (V::permutaByte) t.lettereDue |= Bit{V::maschera(V::e(due, lettereDue<V>(v, secondi)))} << k;
        t.tre |= Bit{V::maschera(V::e(V::nellIntervallo(v, 0xE0, 0x10), seguitoDue))} << k;
        t.quattro |= Bit{V::maschera(V::e(V::nellIntervallo(v, 0xF0, 0x05), seguitoTre))} << k;
        t.alti |= Bit{V::maschera(V::nellIntervallo(v, 0x80, 0x80))} << k;
    }
    return t;
}

// The letters among the sequences of the block at p that testeDelBlocco
// finds: those of two and three bytes in one loop, whose end a branch
// misses once a block, each told without a branch.
template <class V>
[[gnu::always_inline]] inline std::int64_t lettereDaTeste(const unsigned char* p, const TesteBlocco& t) {
    std::int64_t lettere = 0;
    Bit unaAUna = t.due | t.tre;
    if constexpr (V::permutaByte) {
        lettere = quantiBit(t.lettereDue);
        unaAUna = t.tre;
    }
    for (Bit m = unaAUna; m != 0; m &= m - 1) {
        const unsigned char* q = p + __builtin_ctzll(m);
        const unsigned b0 = q[0];
        const unsigned b1 = q[1] & 0x3FU;
        const bool tre = b0 >= 0xE0;
        const unsigned indice = tre ? ((b0 & 0x0FU) << 6U) | b1 : b0 & 0x1FU;
        const unsigned ultimo = tre ? q[2] & 0x3FU : b1;
        const bool valido = !tre || indice >= 0x800 / 64;  // else overlong
        lettere += static_cast<std::int64_t>(valido & ((lettereBmp[indice] >> ultimo) & 1U));
    }
    for (Bit m = t.quattro; m != 0; m &= m - 1) {
        lettere += consonanteDaTesta4(p + __builtin_ctzll(m)) ? 1 : 0;
    }
    return lettere;
}

// Which blocks the portable loops take: those of text in two-byte
// sequences alone, whose pair tables class every byte whatever it holds at
// less cost than lookups one at a time; and those of text in three-byte
// sequences, which the portable loops look up one at a time too, yet count
// faster. A script of two-byte letters has more than 20 leads in a block,
// one of three-byte letters more than 8; Latin with a few diacritics is
// taken too if nothing else is beyond ASCII. Random bytes, with a few
// well-formed leads a block among many other bytes, are not.
inline bool perCoppie(const TesteBlocco& t) {
    const int due = quantiBit(t.due);
    return due >= 20 || quantiBit(t.tre) >= 8 ||
           (due >= 6 && (t.tre | t.quattro) == 0 && quantiBit(t.alti) <= 2 * due + 1);
}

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
// perCoppie leaves to the portable loops: a loop with no call in it, that
// keeps its counters in registers.
template <class V, bool conCoppie>
[[gnu::noinline]] Parziali<V> contaBlocchiPerTeste(const unsigned char* p, std::size_t i, std::size_t fine) {
    auto vocali = V::zero();
    auto lettere = V::zero();
    std::int64_t altre = 0;
    std::int64_t malformati = 0;
    for (; i < fine; i += byteBlocco) {
        if (!bloccoAscii<V>(p + i)) {
            const TesteBlocco t = testeDelBlocco<V>(p + i);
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
