#pragma once

// Windows of code points: an aligned run of lettereBmp that a Tabella of V
// holds, so that one lookup tells the letters among the sequences of a
// vector that fall in it. Text seldom leaves a window or two for long, so
// the letter count keeps the last one from vector to vector and opens
// others only for what it leaves. For V with cercaByte.

#include <cstddef>
#include <cstdint>

#include "passi.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// Whether the letter count looks sequences up by windows.
template <class V>
constexpr bool conFinestre = V::cercaByte;

// The code points of a window: 8 for each byte of a Tabella.
template <class V>
constexpr unsigned puntiFinestra = 8 * V::byteTabella;

// The bits that a window of V fixes in the last byte it looks at, the lead
// of two-byte sequences and the second or third byte of longer ones.
template <class V>
constexpr auto primiFinestra = [] {
    constexpr unsigned valori = puntiFinestra<V> / 64;  // the values of that byte it spans
    static_assert(valori >= 2 && valori <= 16 && (valori & (valori - 1)) == 0);
    return static_cast<unsigned char>(~(valori - 1));
}();

// A window: the sequences of one length whose lead byte, and for three
// bytes the second, put them in its run.
template <class V>
struct Finestra {
    int lunghezza = 0;           // of its sequences; 0: none yet
    bool punteggiatura = false;  // the two rows of tabellaPunteggiatura, not a run of them
    // Repeated in every byte, ready for the compares: its first lead byte (of
    // two-byte sequences, it spans several), and of three-byte sequences its
    // first second byte.
    typename V::Vettore testa{};
    typename V::Vettore secondo{};
    typename V::Vettore terzo{};  // of four-byte sequences, which fix their lead and second byte
    typename V::Tabella tabella{};
};

// The window of the four-byte sequence at q: its bitmap copied from the
// table's blocks, none past the last letter.
template <class V>
Finestra<V> apriFinestraQuattro(const unsigned char* q) {
    constexpr char32_t perBlocco = tabella::puntiPerBlocco;
    static_assert(puntiFinestra<V> % perBlocco == 0);
    const unsigned terzo = q[2] & primiFinestra<V>;
    const char32_t base = codiceQuattro(q[0], q[1], terzo, 0);
    std::uint8_t bit[puntiFinestra<V> / 8] = {};
    for (char32_t c = base; c < base + puntiFinestra<V> && c < tabella::fineLettere; c += perBlocco) {
        const std::uint64_t* blocco = &bitBlocchi[std::size_t{indiceBlocchi[c / perBlocco]} * (perBlocco / 64)];
        for (unsigned k = 0; k < perBlocco / 8; ++k) {
            bit[(c - base) / 8 + k] = static_cast<std::uint8_t>(blocco[k / 8] >> (8 * (k % 8)));
        }
    }
    return {.lunghezza = 4,
            .testa = V::ripeti(q[0]),
            .secondo = V::ripeti(q[1]),
            .terzo = V::ripeti(static_cast<unsigned char>(terzo)),
            .tabella = V::tabella(bit)};
}

// The window of the sequence of two or three bytes at q.
template <class V>
Finestra<V> apriFinestra(const unsigned char* q) {
    static constexpr std::uint8_t vuota[puntiFinestra<V> / 8] = {};
    const auto* bmp = reinterpret_cast<const std::uint8_t*>(lettereBmp.data());
    const unsigned b0 = q[0];
    const unsigned b1 = q[1];
    if (b0 < 0xE0) {
        const unsigned testa = b0 & primiFinestra<V>;
        return {.lunghezza = 2,
                .testa = V::ripeti(static_cast<unsigned char>(testa)),
                .tabella = V::tabella(bmp + ((testa & 0x1FU) << 6) / 8)};
    }
    const unsigned secondo = b1 & primiFinestra<V>;
    // E0 80-9F would be overlong: a window with no letters
    const std::uint8_t* bit =
        b0 == 0xE0 && b1 < 0xA0 ? vuota : bmp + (((b0 & 0x0FU) << 12) | ((secondo & 0x3FU) << 6)) / 8;
    return {.lunghezza = 3,
            .testa = V::ripeti(static_cast<unsigned char>(b0)),
            .secondo = V::ripeti(static_cast<unsigned char>(secondo)),
            .tabella = V::tabella(bit)};
}

// The sequences of a vector in a window, and which of them are letters;
// right only for leads followed by the continuation bytes of their length,
// the only ones asked about.
template <class V>
struct Trovate {
    typename V::Confronto dentro;
    typename V::Confronto lettere;
};

// ---- The punctuation window of Chinese text
//
// The punctuation of Chinese text, E3 80 (U+3000-303F: 、。「」) and EF BC
// (U+FF00-FF3F: ，：！？（）), comes a few to a vector among ideographs,
// which need no window, and from two windows, so it would go one sequence
// at a time. A window of its own holds both rows, each where its second
// byte puts it in a Tabella: for V whose Tabella holds 8 rows or more, where
// the two do not meet.

constexpr unsigned char testaPunteggiaturaCjk = 0xE3;
constexpr unsigned char secondoPunteggiaturaCjk = 0x80;
constexpr unsigned char testaFormeAmpie = 0xEF;
constexpr unsigned char secondoFormeAmpie = 0xBC;

template <class V>
constexpr bool calcolaFinestraPunteggiatura() {
    if constexpr (conFinestre<V>) {
        constexpr auto fila = [](unsigned char secondo) { return secondo & ~primiFinestra<V>; };
        return puntiFinestra<V> >= 512 && fila(secondoPunteggiaturaCjk) != fila(secondoFormeAmpie);
    }
    return false;
}
template <class V>
constexpr bool finestraPunteggiatura = calcolaFinestraPunteggiatura<V>();

template <class V>
constexpr auto tabellaPunteggiatura = [] {
    Tavola<std::uint8_t, puntiFinestra<V> / 8> t;
    const auto metti = [&t](unsigned char testa, unsigned char secondo) {
        const std::uint64_t lettere = lettereDiTre(testa, secondo);
        for (unsigned k = 0; k < 8; ++k) {
            t[(secondo & ~primiFinestra<V>)*8 + k] = static_cast<std::uint8_t>(lettere >> (8 * k));
        }
    };
    metti(testaPunteggiaturaCjk, secondoPunteggiaturaCjk);
    metti(testaFormeAmpie, secondoFormeAmpie);
    return t;
}();

// The sequences of the vector v (secondi and terzi the vectors after it) in the
// punctuation window, whose Tabella is tabella.
template <class V>
[[gnu::always_inline]] inline Trovate<V> inPunteggiatura(const typename V::Tabella& tabella, typename V::Vettore v,
                                                         typename V::Vettore secondi, typename V::Vettore terzi) {
    const auto dentro = V::o(V::e(V::uguale(v, testaPunteggiaturaCjk), V::uguale(secondi, secondoPunteggiaturaCjk)),
                             V::e(V::uguale(v, testaFormeAmpie), V::uguale(secondi, secondoFormeAmpie)));
    return {dentro, V::e(dentro, inTabella<V>(tabella, secondi, terzi))};
}

// Where no window is open, the few sequences of quali in the vector v at q
// (secondi at q + 1) open the punctuation window if it holds any of them. Adds
// the consonants it holds to altre, and gives the rest.
template <class V>
[[gnu::always_inline]] inline Bit dopoPunteggiatura(const unsigned char* q, Bit quali, Finestra<V>& f,
                                                    typename V::Vettore v, typename V::Vettore secondi,
                                                    std::int64_t& altre) {
    if constexpr (finestraPunteggiatura<V>) {
        if (f.lunghezza != 0) return quali;
        const Bit testeCjk = V::maschera(V::o(V::uguale(v, testaPunteggiaturaCjk), V::uguale(v, testaFormeAmpie)));
        if ((testeCjk & quali) == 0) return quali;
        const auto tabella = V::tabella(tabellaPunteggiatura<V>.data());
        const Trovate<V> t = inPunteggiatura<V>(tabella, v, secondi, V::carica(q + 2));
        const Bit dentro = Bit{V::maschera(t.dentro)} & quali;
        if (dentro == 0) return quali;
        f = {.lunghezza = 3, .punteggiatura = true, .tabella = tabella};
        altre += quantiBit(Bit{V::maschera(t.lettere)} & dentro);
        return quali & ~dentro;
    }
    return quali;
}

// ---- Lookups in a window

// The sequences of the vector v (secondi and terzi the vectors after it) in the
// window f.
template <class V>
[[gnu::always_inline]] inline Trovate<V> inFinestra(const Finestra<V>& f, typename V::Vettore v,
                                                    typename V::Vettore secondi, typename V::Vettore terzi) {
    if (f.lunghezza == 2) {
        const auto dentro = V::ugualiSotto(v, primiFinestra<V>, f.testa);
        return {dentro, V::e(dentro, inTabella<V>(f.tabella, v, secondi))};
    }
    if constexpr (finestraPunteggiatura<V>) {
        if (f.punteggiatura) return inPunteggiatura<V>(f.tabella, v, secondi, terzi);
    }
    const auto dentro = V::e(V::ugualiSotto(v, 0xFF, f.testa), V::ugualiSotto(secondi, primiFinestra<V>, f.secondo));
    return {dentro, V::e(dentro, inTabella<V>(f.tabella, secondi, terzi))};
}

// The same for a four-byte window, quarti the vector after terzi, of sequences
// known to be well formed.
template <class V>
[[gnu::always_inline]] inline Trovate<V> inFinestraQuattro(const Finestra<V>& f, typename V::Vettore v,
                                                           typename V::Vettore secondi, typename V::Vettore terzi,
                                                           typename V::Vettore quarti) {
    const auto dentro = V::e(V::e(V::ugualiSotto(v, 0xFF, f.testa), V::ugualiSotto(secondi, 0xFF, f.secondo)),
                             V::ugualiSotto(terzi, primiFinestra<V>, f.terzo));
    return {dentro, V::e(dentro, inTabella<V>(f.tabella, terzi, quarti))};
}

}  // namespace
}  // namespace lettrino
