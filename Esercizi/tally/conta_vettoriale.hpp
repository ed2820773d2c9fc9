#pragma once

// The letter count of the vector kernels. Blocks of 64 bytes: the ASCII ones
// in a loop of their own (contaAscii); in the others (contaMisti), vector by
// vector, ASCII and the leads that always start a letter by the byte
// classes, the other sequences of two and three bytes by the window of the
// vectors before, which takes in most of them, and what it leaves, and the
// sequences of four bytes, which have a window of their own, by branches:
// one at a time when they are few, by new windows when they are many. CPUs
// without windows (SSE2) take them all one at a time.

#include <cstddef>
#include <cstdint>

#include "conta.hpp"
#include "finestre.hpp"
#include "passi.hpp"
#include "scalare.hpp"
#include "sequenze.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// ---- Sequences one at a time

// The consonants among the sequences of two and three bytes that start at
// the bits of quali in the vector at p, each a lead byte followed by the
// continuation bytes of its length and none of testeSempreLettere (E0 may
// still be overlong): one at a time and without a branch, the first K of
// them, which leave quali (looking up to 3 bytes past the vector).
template <class V, int K>
[[gnu::always_inline]] inline int consonantiUnaAUna(const unsigned char* p, typename V::Maschera& quali) {
    constexpr auto ultimo = typename V::Maschera{1} << (V::larghezza - 1);  // where an empty quali looks
    int consonanti = 0;
    for (int k = 0; k < K; ++k) {
        const unsigned char* q = p + __builtin_ctzll(quali | ultimo);
        const unsigned b0 = q[0];
        const unsigned b1 = q[1] & 0x3FU;
        const unsigned b2 = q[2];
        const unsigned tre = ((b0 & 0x0FU) << 12) | (b1 << 6) | (b2 & 0x3FU);
        const bool due = b0 < 0xE0;
        const unsigned codice = due ? ((b0 & 0x1FU) << 6) | b1 : tre;
        const bool valido = due || tre >= 0x800;
        const bool lettera = ((lettereBmp[codice >> 6] >> (codice & 63U)) & 1U) != 0;
        consonanti += (quali != 0 && valido && lettera) ? 1 : 0;
        quali &= quali - 1;
    }
    return consonanti;
}

// Sequences beyond a window that go one at a time; more open another.
constexpr int pochi = 4;

// The consonants among the first pochi sequences of quali, one at a time,
// the first two without a branch.
template <class V>
[[gnu::always_inline]] inline int consonantiPoche(const unsigned char* q, typename V::Maschera& quali) {
    int consonanti = consonantiUnaAUna<V, 2>(q, quali);
    if (quali != 0) consonanti += consonantiUnaAUna<V, pochi - 2>(q, quali);
    return consonanti;
}

// The consonants among at most pochi sequences of quali that the last window
// left, in the vector v at q (secondi at q + 1; testeTre its three-byte leads): one
// at a time, in scalar registers, and with permutaByte those of two bytes by
// the table of them all (lettereDue).
template <class V>
[[gnu::always_inline]] inline int consonantiPocheRimaste(const unsigned char* q, Bit quali,
                                                         typename V::Confronto testeTre, typename V::Vettore v,
                                                         typename V::Vettore secondi) {
    static_assert(!V::permutaByte || V::registri >= 32,
                  "the table of all two-byte sequences takes four vector registers");
    int consonanti = 0;
    auto restanti = static_cast<typename V::Maschera>(quali);
    if constexpr (V::permutaByte) {
        const Bit diDue = quali & ~Bit{V::maschera(testeTre)};
        if (diDue != 0) consonanti += quantiBit(Bit{V::maschera(lettereDue<V>(v, secondi))} & diDue);
        restanti = static_cast<typename V::Maschera>(quali & ~diDue);
        if (restanti == 0) return consonanti;
    }
    return consonanti + consonantiPoche<V>(q, restanti);
}

// The consonants among the sequences of quali (see consonantiUnaAUna) that
// the last window left: with windows, by new ones, the last opened kept in
// f; else one at a time.
template <class V>
[[gnu::always_inline]] inline int consonantiRimaste(const unsigned char* q, Bit quali, Finestra<V>& f) {
    int consonanti = 0;
    if constexpr (conFinestre<V>) {
        const auto v = V::carica(q);
        const auto secondi = V::carica(q + 1);
        const auto terzi = V::carica(q + 2);
        for (Bit resto = quali; resto != 0;) {
            f = apriFinestra<V>(q + __builtin_ctzll(resto));
            const Trovate<V> t = inFinestra(f, v, secondi, terzi);
            consonanti += quantiBit(V::maschera(t.lettere) & resto);
            resto &= ~Bit{V::maschera(t.dentro)};
        }
    } else {
        // Vectors of 16 bytes: a loop over what they have, a branch missed at its end.
        auto resto = static_cast<typename V::Maschera>(quali);
        while (resto != 0) consonanti += consonantiUnaAUna<V, 1>(q, resto);
    }
    return consonanti;
}

// The same out of line, for CPUs with 16 vector registers: inlined, it
// would have the loop keep its vectors in memory for this rare call.
template <class V>
[[gnu::noinline]] int consonantiRimasteFuori(const unsigned char* q, Bit quali, Finestra<V>& f) {
    return consonantiRimaste<V>(q, quali, f);
}

// The consonants among the well-formed four-byte sequences of the vector at
// q: by the four-byte window f, which text of emoji or of historic scripts
// seldom leaves, opened anew where it leaves more than a few; those few one
// by one, as the two-level table has them.
template <class V>
[[gnu::noinline]] std::int64_t consonantiDaQuattroByte(const unsigned char* q, Finestra<V>& f) {
    Bit quali = sequenzeVettore<V>(q).quattro;
    std::int64_t consonanti = 0;
    if constexpr (conFinestre<V>) {
        const auto v = V::carica(q);
        const auto secondi = V::carica(q + 1);
        const auto terzi = V::carica(q + 2);
        const auto quarti = V::carica(q + 3);
        for (bool aperta = f.lunghezza != 0; quali != 0; aperta = false) {
            if (!aperta) {
                if (quantiBit(quali) <= pochi) break;
                f = apriFinestraQuattro<V>(q + __builtin_ctzll(quali));
            }
            const Trovate<V> t = inFinestraQuattro(f, v, secondi, terzi, quarti);
            consonanti += quantiBit(Bit{V::maschera(t.lettere)} & quali);
            quali &= ~Bit{V::maschera(t.dentro)};
        }
    }
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* s = q + __builtin_ctzll(quali);
        consonanti += eLettera(codiceQuattro(s[0], s[1], s[2], s[3])) ? 1 : 0;
    }
    return consonanti;
}

// ---- The blocks

// Byte counters, emptied before they could overflow.
template <class V>
struct Contatori {
    typename V::Vettore vocali;
    typename V::Vettore lettere;
    typename V::Contatore altre;  // consonants beyond ASCII
};

// The counters after a run of blocks, and where it ends.
template <class V>
struct Misti {
    Contatori<V> conta;
    std::size_t fine;  // of the blocks counted
};

// Counts the blocks from p + i on, the first not all ASCII, vector by vector:
// 1. ASCII, and the leads that start a letter whenever their sequence is
//    well formed, by the byte classes, but for those their second byte
//    overturns (eccezioni);
// 2. the other sequences of two and three bytes by the window of the
//    vectors before, where V has windows;
// 3. what that leaves, and the sequences of four bytes, by the branches:
//    where V has windows, a few one at a time, after the punctuation window
//    has had them, and more by new windows; without, all one at a time.
// Stops after an ASCII block, which it counts too, or at fine, and says
// where: telling the block from its vectors costs less than a look at it
// before. One body, not steps in functions of their own: GCC compiles those
// to slower code for AVX-512 with VBMI.
template <class V>
[[gnu::noinline]] Misti<V> contaMisti(const unsigned char* p, std::size_t i, std::size_t fine, Contatori<V> conta,
                                      Finestra<V>& finestra, Finestra<V>& finestraQuattro, std::int64_t& altre) {
    auto vocali = conta.vocali;  // locals: see contaAscii
    auto lettere = conta.lettere;
    auto oltreAscii = conta.altre;
    while (i < fine) {
        bool ascii = true;  // the block: back to contaAscii after it
        for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
            // 1.
            const unsigned char* q = p + i + k;
            const auto v = V::carica(q);
            const Teste<V> teste = classifica<V>(v, vocali, lettere);
            if (V::ascii(v)) continue;
            ascii = false;
            const auto secondi = V::carica(q + 1);
            const auto terzi = V::carica(q + 2);
            const auto seguito = V::nellIntervallo(secondi, 0x80, 0x40);
            const auto seguitoDue = V::e(seguito, V::nellIntervallo(terzi, 0x80, 0x40));
            const auto ribaltate = eccezioni<V>(v, secondi);
            const auto sempre = V::eNon(teste.sempre, ribaltate);
            // Leads followed by the continuation bytes of their length, as far as one vector tells it.
            const auto seguite = V::o(seguitoDue, V::eNon(seguito, teste.tre));
            oltreAscii = V::conta(oltreAscii, V::e(sempre, seguite));
            // Left to look up: neither those, nor with eccezioniDiMai those that are never letters.
            auto escluse = sempre;
            if constexpr (eccezioniDiMai<V>) escluse = V::o(sempre, V::eNon(ribaltate, teste.sempre));
            const auto quali = V::eNon(V::e(teste.corte, seguite), escluse);
            const Bit qualiBit = V::maschera(quali);
            const Bit quattro = V::maschera(V::e(teste.quattro, seguitoDue));
            // 2.
            auto resto = quali;
            if constexpr (conFinestre<V>) {
                if (finestra.lunghezza != 0) {  // even with no sequence to look up: a branch text would miss
                    const Trovate<V> t = inFinestra(finestra, v, secondi, terzi);
                    oltreAscii = V::conta(oltreAscii, V::e(t.lettere, quali));
                    resto = V::eNon(quali, t.dentro);
                }
            }
            // 3.
            const Bit r = V::maschera(resto);
            if ((r | quattro) == 0) continue;
            if (r != 0) {
                // A window that took nothing is dropped: text without one (random bytes) skips the look.
                if (r == qualiBit) finestra.lunghezza = 0;
                if (conFinestre<V> && quantiBit(r) <= pochi) {
                    // A few, with no window to open, as random bytes have them: looked up here, they
                    // leave the vectors where a call on CPUs with 16 vector registers would spill them.
                    const Bit poche = dopoPunteggiatura<V>(q, r, finestra, v, secondi, altre);
                    if (poche != 0) altre += consonantiPocheRimaste<V>(q, poche, teste.tre, v, secondi);
                } else if constexpr (V::registri < 32) {
                    altre += consonantiRimasteFuori<V>(q, r, finestra);
                } else {
                    altre += consonantiRimaste<V>(q, r, finestra);
                }
            }
            if (quattro != 0) altre += consonantiDaQuattroByte<V>(q, finestraQuattro);
        }
        i += byteBlocco;
        if (ascii) break;
    }
    return {{vocali, lettere, oltreAscii}, i};
}

// Whether the block at p is all ASCII.
template <class V>
[[gnu::always_inline]] inline bool bloccoAscii(const unsigned char* p) {
    Bit alti = 0;
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) alti |= Bit{!V::ascii(V::carica(p + k))} << k;
    return alti == 0;
}

// Counts the ASCII blocks from p + i on, up to the first other one or fine,
// and says where it stopped: a loop of its own, with no call in it, keeps
// its constants and counters in registers.
template <class V>
[[gnu::noinline]] Misti<V> contaAscii(const unsigned char* p, std::size_t i, std::size_t fine, Contatori<V> conta) {
    auto vocali = conta.vocali;  // locals, which GCC keeps in registers where it would not the members
    auto lettere = conta.lettere;
    for (; i < fine && bloccoAscii<V>(p + i); i += byteBlocco) {
        for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
            classifica<V>(V::carica(p + i + k), vocali, lettere);
        }
    }
    return {{vocali, lettere, conta.altre}, i};
}

// ASCII blocks in contaAscii, the others in contaMisti; see scalare.hpp for
// why positions suffice.
template <class V>
Conteggio contaVettoriale(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its block
    std::int64_t vocali = 0;
    std::int64_t lettere = 0;
    std::int64_t altre = 0;  // consonants beyond ASCII
    Finestra<V> finestra;
    Finestra<V> finestraQuattro;  // of four-byte sequences, kept apart: text mixes them with others
    std::size_t i = 0;
    // A block adds at most byteBlocco / larghezza to a lane of the byte
    // counters, which are emptied before they could overflow.
    constexpr std::size_t bloccoMassimo = 255 / (byteBlocco / V::larghezza);
    while (i + byteBlocco + oltre <= n) {
        Contatori<V> c{V::zero(), V::zero(), V::contatore()};
        const std::size_t fine = i + minimo(bloccoMassimo, (n - oltre - i) / byteBlocco) * byteBlocco;
        while (i < fine) {
            // Counters in and out by value: with their address taken, the loops would keep them in memory.
            const Misti<V> ascii = contaAscii<V>(p, i, fine, c);
            c = ascii.conta;
            i = ascii.fine;
            if (i == fine) break;
            const Misti<V> misti = contaMisti<V>(p, i, fine, c, finestra, finestraQuattro, altre);
            c = misti.conta;
            i = misti.fine;
        }
        vocali += V::somma(c.vocali);
        lettere += V::somma(c.lettere);
        altre += V::somma(c.altre);
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + coda.vocali, lettere - vocali + altre + coda.consonanti};
}

}  // namespace
}  // namespace lettrino
