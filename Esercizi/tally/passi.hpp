#pragma once

// The steps of the kernels that each CPU takes its own way, over the
// operations of V (see vettori.hpp): each step's form follows from what V
// can do.

#include <bit>
#include <cstdint>

#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The leads of a vector that some step tells the letters of (dentro), and
// which of them start a letter if their sequence is well formed (lettere).
template <class V>
struct Trovate {
    typename V::Confronto dentro;
    typename V::Confronto lettere;
};

// ---- Byte classes and lead kinds

// classifica(v, vocali, lettere) adds 1 to the byte counters vocali and
// lettere for each vowel and ASCII letter of v, lane by lane, and gives the
// classes the steps below read: of tabelleNibble, of classiSette, or none.

// Without lookups: compares.
template <class V>
[[gnu::always_inline]] inline typename V::Vettore classificaPerConfronti(typename V::Vettore v,
                                                                         typename V::Vettore& vocali,
                                                                         typename V::Vettore& lettere) {
    const auto vocale = V::o(V::o(V::uguale(v, 'a'), V::uguale(v, 'e')),
                             V::o(V::o(V::uguale(v, 'i'), V::uguale(v, 'o')), V::uguale(v, 'u')));
    vocali = V::conta(vocali, vocale);
    lettere = V::conta(lettere, V::nellIntervallo(V::o(v, V::ripeti(0x20)), 'a', 26));
    return v;
}

// With lookups of 16 bytes: the classes of tabelleNibble, by each nibble.
template <class V>
[[gnu::always_inline]] inline typename V::Vettore classificaPerNibble(typename V::Vettore v,
                                                                      typename V::Vettore& vocali,
                                                                      typename V::Vettore& lettere) {
    const auto classi = V::e(V::cerca16(V::tabella16(tabelleNibble.basso.data()), V::nibbleBasso(v)),
                             V::cerca16(V::tabella16(tabelleNibble.alto.data()), V::nibbleAlto(v)));
    vocali = V::contaBit(vocali, classi, bitVocali);
    lettere = V::contaBit(lettere, classi, bitLettere);
    return classi;
}

// With permutaByte: the classes of classiSette, by one lookup of a byte's
// low seven bits, ASCII's counted where the high bit is clear.
template <class V>
[[gnu::always_inline]] inline typename V::Vettore classificaPerSetteBit(typename V::Vettore v,
                                                                        typename V::Vettore& vocali,
                                                                        typename V::Vettore& lettere) {
    const auto classi = V::cerca128(V::tabella128(classiSette.data()), v);
    const auto ascii = V::non(V::alti(v));
    const auto uno = V::ripeti(1);
    static_assert(setteVocale == 1 && setteLettera == 2);
    vocali = V::sommaDove(vocali, ascii, V::e(classi, uno));
    lettere = V::sommaDove(lettere, ascii, V::e(V::destra16(classi, 1), uno));
    return classi;
}

template <class V>
[[gnu::always_inline]] inline typename V::Vettore classifica(typename V::Vettore v, typename V::Vettore& vocali,
                                                             typename V::Vettore& lettere) {
    if constexpr (V::permutaByte) {
        return classificaPerSetteBit<V>(v, vocali, lettere);
    } else if constexpr (V::cercaByte) {
        return classificaPerNibble<V>(v, vocali, lettere);
    } else {
        return classificaPerConfronti<V>(v, vocali, lettere);
    }
}

// The leads of v by kind: with permutaByte from classiSette, else by ranges.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto testeDi(typename V::Vettore v, typename V::Vettore classi,
                                                            std::uint8_t bitSette, unsigned char minimo,
                                                            unsigned char quanti) {
    if constexpr (V::permutaByte) {
        return V::conBitDove(V::alti(v), classi, bitSette);
    } else {
        return V::nellIntervallo(v, minimo, quanti);
    }
}
template <class V>
[[gnu::always_inline]] inline typename V::Confronto testeDue(typename V::Vettore v, typename V::Vettore classi) {
    return testeDi<V>(v, classi, setteDue, 0xC2, 0x1E);
}
template <class V>
[[gnu::always_inline]] inline typename V::Confronto testeTre(typename V::Vettore v, typename V::Vettore classi) {
    return testeDi<V>(v, classi, setteTre, 0xE0, 0x10);
}
template <class V>
[[gnu::always_inline]] inline typename V::Confronto testeQuattro(typename V::Vettore v, typename V::Vettore classi) {
    return testeDi<V>(v, classi, setteQuattro, 0xF0, 0x05);
}
// All of them, C2-F4.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto teste(typename V::Vettore v, typename V::Vettore classi) {
    return testeDi<V>(v, classi, setteDue | setteTre | setteQuattro, 0xC2, 0x33);
}

// ---- Leads told without windows

// Without lookups (where classifica gives v itself), a class by the ranges
// of bytes it spans (see Intervallo).
template <class V, std::size_t N>
[[gnu::always_inline]] inline typename V::Confronto inIntervalli(typename V::Vettore v,
                                                                 const Tavola<Intervallo, N>& intervalli) {
    auto dentro = V::nessuno();
    for (const Intervallo& r : intervalli.voci) dentro = V::o(dentro, V::nellIntervallo(v, r.minimo, r.quanti));
    return dentro;
}

// The two-byte leads whose class tells their letters (tabelleNibble,
// classiSette): all of them, or none.
template <class V>
[[gnu::always_inline]] inline Trovate<V> classeDue(typename V::Vettore v, typename V::Vettore classi) {
    if constexpr (V::permutaByte) {
        const auto due = V::conBitDove(V::alti(v), classi, setteDue);
        return {V::conBitDove(due, classi, setteTutte | setteNessuna), V::conBitDove(due, classi, setteTutte)};
    } else {
        return {V::conBit(classi, bitTutteDue | bitNessunaDue), V::conBit(classi, bitTutteDue)};
    }
}

// With permutaByte, by lookups of whole tables: whether each two-byte
// sequence of lead v and second byte secondi is a letter (the 32 rows of
// U+0000-U+07FF in two Tabelle). Random bytes, whose sequences no window
// holds, need no lookups one at a time for those.
template <class V>
[[gnu::always_inline]] inline typename V::Vettore byteDue(typename V::Vettore v, typename V::Vettore secondi) {
    static_assert(V::quanteFile == 16);
    const auto primi = V::byteFila(V::tabella(lettereBmp.data()), v, secondi);
    const auto ultimi = V::byteFila(V::tabella(lettereBmp.data() + 16), v, secondi);  // from D0
    return V::scegli(V::conBit(v, 0x10), primi, ultimi);
}
template <class V>
[[gnu::always_inline]] inline typename V::Confronto lettereDue(typename V::Vettore v, typename V::Vettore secondi) {
    return V::conBitDi(byteDue<V>(v, secondi), V::bitFila(secondi));
}

// With permutaByte, by lookups of whole tables too: the sequences of E0
// A0-BF (U+0800-U+0FFF, the scripts of South Asia and Thai, Lao and
// Tibetan), which lead E0 and second byte secondi start, the third byte
// terzi; the 32 rows in two Tabelle.
constexpr unsigned char testaIndiana = 0xE0;

template <class V>
[[gnu::always_inline]] inline Trovate<V> indianeTre(typename V::Vettore v, typename V::Vettore secondi,
                                                    typename V::Vettore terzi) {
    static_assert(V::quanteFile == 16);
    const auto primi = V::byteFila(V::tabella(lettereBmp.data() + 32), secondi, terzi);   // E0 A0-AF
    const auto ultimi = V::byteFila(V::tabella(lettereBmp.data() + 48), secondi, terzi);  // E0 B0-BF
    const auto dentro = V::e(V::uguale(v, testaIndiana), V::nellIntervallo(secondi, 0xA0, 0x20));
    return {dentro, V::e(dentro, V::conBitDi(V::scegli(V::conBit(secondi, 0x10), primi, ultimi), V::bitFila(terzi)))};
}

// The three-byte leads whose class says all their rows are letters
// (tabelleNibble, classiSette, or the ranges), less those of the hexagrams.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto classeTre(typename V::Vettore v, typename V::Vettore classi,
                                                              typename V::Vettore secondi) {
    const auto esagrammi = V::e(V::uguale(v, testaIdeogrammi), V::uguale(secondi, secondoEsagrammi));
    if constexpr (V::permutaByte) {
        return V::eNon(V::conBitDove(testeTre<V>(v, classi), classi, setteTutte), esagrammi);
    } else if constexpr (V::cercaByte) {
        return V::eNon(V::conBitAlto(classi), esagrammi);
    } else {
        return V::eNon(inIntervalli<V>(v, intervalliTutteTre), esagrammi);
    }
}

// The three-byte leads of v (testeTre; secondi the vector after it) whose
// row is all letters or none, and which are letters: with permutaByte by
// the classes of every row, else by the stretches of tratti.
template <class V>
[[gnu::always_inline]] inline Trovate<V> uniformiTre(typename V::Vettore v, typename V::Vettore nibbleBassoV,
                                                     typename V::Vettore secondi, typename V::Confronto testeTre) {
    if constexpr (V::permutaByte) {
        // Rows of no letters take a second lookup, and are few but for the
        // punctuation every set-up tells: windows take them.
        const auto tutte = V::e(testeTre, V::inFila(V::tabella(classiFileTre.tutte.data()), v, secondi));
        return {tutte, tutte};
    } else {
        const auto cerca = [&](const Tavola<std::uint8_t, 16>& t) {
            return V::cerca16(V::tabella16(t.data()), nibbleBassoV);
        };
        const auto nelTratto = V::nonOltre(V::meno(secondi, cerca(tratti.inizio)), cerca(tratti.ampiezza));
        // In the run, or out of it where fuori.
        const auto dentro = V::e(testeTre, V::diversi(nelTratto, V::comeConfronto(cerca(tratti.fuori))));
        return {dentro, V::e(dentro, V::comeConfronto(cerca(tratti.tutte)))};
    }
}

// The four-byte leads of v (testeQuattro) told by their first two bytes
// (see testaQuattro): F1-F4, F0 80-8F and F0 9F start no letter, F0 A0-A9
// only letters.
template <class V>
[[gnu::always_inline]] inline Trovate<V> uniformiQuattro(typename V::Vettore v, typename V::Vettore secondi,
                                                         typename V::Confronto testeQuattro) {
    const auto prima = V::uguale(v, testaQuattro);
    const auto ideogrammi = V::e(prima, V::nellIntervallo(secondi, secondoIdeogrammi, secondiIdeogrammi));
    const auto nessuna = V::o(V::eNon(testeQuattro, prima),
                              V::e(prima, V::o(V::nellIntervallo(secondi, 0x80, 0x10), V::uguale(secondi, secondoSimboli))));
    return {V::e(testeQuattro, V::o(nessuna, ideogrammi)), V::e(testeQuattro, ideogrammi)};
}

}  // namespace
}  // namespace lettrino
