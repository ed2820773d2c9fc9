#pragma once

// The letter count of the vector kernels without byte lookups (SSE2): the
// ASCII letters of every vector by compares, and the sequences beyond ASCII
// one at a time, each length in a loop of its own over the bits of its
// block, whose body has no branch. Text beyond ASCII thus costs a lookup a
// character, where the portable loops' pair tables cost one a byte.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "conta.hpp"
#include "nucleo.hpp"
#include "passi.hpp"
#include "scalare.hpp"
#include "sequenze.hpp"  // bloccoAscii

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The leads of a block: of two and three bytes each followed by the
// continuation bytes of its length (E0 may still be overlong), and of four
// bytes; and all its bytes beyond ASCII.
struct TesteBlocco {
    Bit due;
    Bit tre;
    Bit quattro;
    Bit alti;
};

// Computed whole, without a branch, as text beyond ASCII mixes them vector
// by vector.
template <class V>
[[gnu::always_inline]] inline TesteBlocco testeDelBlocco(const unsigned char* p) {
    TesteBlocco t{};
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        const auto v = V::carica(p + k);
        const auto seguito = V::nellIntervallo(V::carica(p + k + 1), 0x80, 0x40);
        const auto seguitoDue = V::e(seguito, V::nellIntervallo(V::carica(p + k + 2), 0x80, 0x40));
        t.due |= Bit{V::maschera(V::e(V::nellIntervallo(v, 0xC2, 0x1E), seguito))} << k;
        t.tre |= Bit{V::maschera(V::e(V::nellIntervallo(v, 0xE0, 0x10), seguitoDue))} << k;
        t.quattro |= Bit{V::maschera(V::nellIntervallo(v, 0xF0, 0x05))} << k;
        t.alti |= Bit{V::maschera(v)} << k;
    }
    return t;
}

// The letters among the sequences of the block at p that testeDelBlocco
// finds.
inline std::int64_t lettereDaTeste(const unsigned char* p, TesteBlocco s) {
    std::int64_t lettere = 0;
    for (; s.due != 0; s.due &= s.due - 1) {
        const unsigned char* q = p + std::countr_zero(s.due);
        lettere += static_cast<std::int64_t>((lettereBmp[q[0] & 0x1FU] >> (q[1] & 0x3FU)) & 1U);
    }
    for (; s.tre != 0; s.tre &= s.tre - 1) {
        const unsigned char* q = p + std::countr_zero(s.tre);
        const unsigned indice = ((q[0] & 0x0FU) << 6U) | (q[1] & 0x3FU);
        const std::uint64_t fila = indice >= 0x800 / 64 ? lettereBmp[indice] : 0;  // else overlong
        lettere += static_cast<std::int64_t>((fila >> (q[2] & 0x3FU)) & 1U);
    }
    for (; s.quattro != 0; s.quattro &= s.quattro - 1) {
        lettere += consonanteDaTesta4(p + std::countr_zero(s.quattro)) ? 1 : 0;
    }
    return lettere;
}

// Which blocks the portable loops take: those of text in two-byte
// sequences alone, whose pair tables class every byte whatever it holds at
// less cost than lookups one at a time. A script of two-byte letters has
// more than 20 leads in a block; Latin with a few diacritics is taken too
// if nothing else is beyond ASCII. Random bytes, with about 8 two-byte
// leads a block among many other bytes, are not.
inline bool perCoppie(const TesteBlocco& t) {
    const int due = quantiBit(t.due);
    return due >= 20 || (due >= 6 && (t.tre | t.quattro) == 0 && quantiBit(t.alti) <= 2 * due + 1);
}

// The blocks the portable loops take then, with no test of their own, as
// text keeps to its script for longer.
constexpr std::size_t bloccoCoppie = 256;

// What contaPerTeste counts in, and where it stopped.
template <class V>
struct Parziali {
    typename V::Vettore vocali;  // byte counters
    typename V::Vettore lettere;
    std::int64_t altre;  // consonants beyond ASCII
    std::size_t fine;
    bool coppie;  // whether it stopped at a block for the portable loops
};

// Counts the blocks from p + i on, up to fine or the first that perCoppie
// leaves to the portable loops: a loop with no call in it, that keeps its
// counters in registers.
template <class V>
[[gnu::noinline]] Parziali<V> contaBlocchiPerTeste(const unsigned char* p, std::size_t i, std::size_t fine) {
    auto vocali = V::zero();
    auto lettere = V::zero();
    std::int64_t altre = 0;
    for (; i < fine; i += byteBlocco) {
        if (!bloccoAscii<V>(p + i)) {
            const TesteBlocco teste = testeDelBlocco<V>(p + i);
            if (perCoppie(teste)) return {vocali, lettere, altre, i, true};
            altre += lettereDaTeste(p + i, teste);
        }
        for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) classifica<V>(V::carica(p + i + k), vocali, lettere);
    }
    return {vocali, lettere, altre, i, false};
}

template <class V>
Conteggio contaPerTeste(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its block
    std::int64_t vocali = 0;
    std::int64_t lettere = 0;  // ASCII letters
    std::int64_t altre = 0;
    Conteggio coppie;  // of the blocks the portable loops take
    std::size_t i = 0;
    // A vector adds at most 1 to a lane of the byte counters.
    constexpr std::size_t bloccoMassimo = 255 / (byteBlocco / V::larghezza);
    while (i + byteBlocco + oltre <= n) {
        const std::size_t blocchi = (n - oltre - i) / byteBlocco;
        const Parziali<V> parziali = contaBlocchiPerTeste<V>(p, i, i + minimo(bloccoMassimo, blocchi) * byteBlocco);
        vocali += V::somma(parziali.vocali);
        lettere += V::somma(parziali.lettere);
        altre += parziali.altre;
        i = parziali.fine;
        if (parziali.coppie) {
            const std::size_t perCoppie = minimo(bloccoCoppie, (n - oltre - i) / byteBlocco);
            coppie += nucleo::contaBlocchiPortabili(p + i, perCoppie);
            i += perCoppie * byteBlocco;
        }
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + coppie.vocali + coda.vocali, lettere - vocali + altre + coppie.consonanti + coda.consonanti};
}

}  // namespace
}  // namespace lettrino
