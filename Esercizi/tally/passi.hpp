#pragma once

// The steps of the kernels that each CPU takes its own way, over the
// operations of V (see vettori.hpp): each step's form follows from what V
// can do.

#include <bit>
#include <cstdint>

#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// classifica(v, vocali, lettere) adds 1 to the byte counters vocali and
// lettere for each vowel and ASCII letter of v, lane by lane, and gives its
// lead bytes by kind.

// Without lookups: compares, and no lead taken for one of letters always.
template <class V>
[[gnu::always_inline]] inline Teste<V> classificaPerConfronti(typename V::Vettore v, typename V::Vettore& vocali,
                                                              typename V::Vettore& lettere) {
    const auto vocale = V::o(V::o(V::uguale(v, 'a'), V::uguale(v, 'e')),
                             V::o(V::o(V::uguale(v, 'i'), V::uguale(v, 'o')), V::uguale(v, 'u')));
    vocali = V::conta(vocali, vocale);
    lettere = V::conta(lettere, V::nellIntervallo(V::o(v, V::ripeti(0x20)), 'a', 26));
    return testeDaIntervalli<V>(v, V::nessuno());
}

// With lookups of 16 bytes: the classes of tabelleNibble, by each nibble.
template <class V>
[[gnu::always_inline]] inline Teste<V> classificaPerNibble(typename V::Vettore v, typename V::Vettore& vocali,
                                                           typename V::Vettore& lettere) {
    const auto classi = V::e(V::cerca16(V::tabella16(tabelleNibble.basso.data()), V::e(v, V::ripeti(0x0F))),
                             V::cerca16(V::tabella16(tabelleNibble.alto.data()), V::nibbleAlto(v)));
    vocali = V::contaBit(vocali, classi, bitVocali);
    lettere = V::contaBit(lettere, classi, bitLettere);
    return testeDaIntervalli<V>(v, V::conBit(classi, bitSempre));
}

// With permutaByte: the classes of classiSette, by one lookup of a byte's
// low seven bits.
template <class V>
[[gnu::always_inline]] inline Teste<V> classificaPerSetteBit(typename V::Vettore v, typename V::Vettore& vocali,
                                                             typename V::Vettore& lettere) {
    const auto classi = V::cercaTabella(V::tabella(classiSette.data()), v);
    const auto alti = V::alti(v);
    const auto uno = V::ripeti(1);
    static_assert(setteVocale == 1 && setteLettera == 2);
    vocali = V::sommaDove(vocali, V::non(alti), V::e(classi, uno));
    lettere = V::sommaDove(lettere, V::non(alti), V::e(V::destra16(classi, 1), uno));
    const auto teste = [&](std::uint8_t bit) { return V::conBitDove(alti, classi, bit); };
    return {teste(setteSempre), teste(setteCorta), teste(setteTre), teste(setteQuattro)};
}

template <class V>
[[gnu::always_inline]] inline Teste<V> classifica(typename V::Vettore v, typename V::Vettore& vocali,
                                                  typename V::Vettore& lettere) {
    if constexpr (V::permutaByte) {
        return classificaPerSetteBit<V>(v, vocali, lettere);
    } else if constexpr (V::cercaByte) {
        return classificaPerNibble<V>(v, vocali, lettere);
    } else {
        return classificaPerConfronti<V>(v, vocali, lettere);
    }
}

// Whether eccezioni also gives the leads that their second byte makes no
// letter ever, though other sequences of the lead are: with permutaByte,
// which looks each lead's second byte up.
template <class V>
constexpr bool eccezioniDiMai = V::permutaByte;

// The leads of v whose kind in Teste the bytes after them, at secondi, overturn:
// where classifica takes a lead for one of letters always, the hexagrams,
// which are not (see esagrammi); with eccezioniDiMai, also E2 80, never a
// letter (see testaPunteggiatura), by the second byte each lead would need
// (secondiEccezionali, looked up by vpermb: other bytes, and leads with none,
// get garbage or 0, which the lead kinds eccezioni is used with, or a second
// byte that is no continuation, make harmless).
template <class V>
[[gnu::always_inline]] inline typename V::Confronto eccezioni(typename V::Vettore v, typename V::Vettore secondi) {
    if constexpr (eccezioniDiMai<V>) {
        return V::uguali(secondi, V::cerca64(V::carica(secondiEccezionali.data()), v));
    } else if constexpr (V::cercaByte) {
        return esagrammi<V>(v, secondi);
    } else {
        return V::nessuno();  // classificaPerConfronti takes no lead for one of letters always
    }
}

// Byte by byte, bit y & 7 of row x of a Tabella whose rows are the 8 bytes
// of the letters of 64 code points: a lookup of the byte, a test of the bit.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto inTabella(const typename V::Tabella& t, typename V::Vettore x,
                                                              typename V::Vettore y) {
    return V::conBitDi(V::cercaTabella(t, V::indiceTabella(x, y)), V::bitDi(y));
}

// With permutaByte, byte by byte, whether a two-byte sequence of lead v and
// second byte secondi is a letter, by a lookup of all of them: the 256 bytes of
// the letters of U+0000-U+07FF, 32 rows of 64 code points, in two Tabelle.
// Random bytes, whose sequences no window holds, need no lookups one at a
// time for those.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto lettereDue(typename V::Vettore v, typename V::Vettore secondi) {
    static_assert(V::byteTabella == 128 &&
                  std::endian::native == std::endian::little);  // a row's bytes, the first lowest
    const auto* bmp = reinterpret_cast<const std::uint8_t*>(lettereBmp.data());
    const auto indici = V::indiceTabella(v, secondi);
    const auto primi = V::cercaTabella(V::tabella(bmp), indici);
    const auto ultimi = V::cercaTabella(V::tabella(bmp + 128), indici);
    const auto daD0 = V::conBit(v, 0x10);  // rows 16-31
    return V::conBitDi(V::scegli(daD0, primi, ultimi), V::bitDi(secondi));
}

}  // namespace
}  // namespace lettrino
