#pragma once

// Windows of code points, for the CPUs that look bytes up (cercaByte): the
// rows of lettereBmp (64 code points each, those of the sequences that share
// all their bytes but the last) that a Tabella holds, so that one lookup
// tells the letters among the sequences of a vector that fall in them.
//
// A window of three or four bytes holds two regions, each a run of
// V::quanteFile / 2 rows of sequences that share their bytes but the last
// two, the last but one within a run: text in one script keeps to a region
// or two (a script's own letters and its punctuation), and seldom leaves them
// for long. Two-byte sequences have a window of slots instead, on the CPUs
// that cannot look them all up at once: up to V::quanteFile leads, any of
// them, each its own row.

#include <cstddef>
#include <cstdint>

#include "passi.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The rows of a region.
template <class V>
constexpr unsigned fileRegione = V::quanteFile / 2;
// A region's row of a sequence, from the byte before its last.
template <class V>
constexpr unsigned mascheraFila = V::quanteFile / 2 - 1;

// The sequences of a region: of lunghezza bytes, with lead testa, and for
// four bytes second byte secondo, and a byte before the last (the second of
// three bytes, the third of four) from primo to primo + fileRegione - 1.
struct Regione {
    std::uint8_t lunghezza = 0;  // 0: none
    std::uint8_t testa = 0;
    std::uint8_t secondo = 0;
    std::uint8_t primo = 0;
    constexpr bool operator==(const Regione&) const = default;
};

// The region of the sequence of three or four bytes at q.
template <class V>
constexpr Regione regioneDi(const unsigned char* q) {
    constexpr auto tronca = static_cast<std::uint8_t>(~mascheraFila<V>);
    if (q[0] < 0xF0) return {3, q[0], 0, static_cast<std::uint8_t>(q[1] & tronca)};
    return {4, q[0], q[1], static_cast<std::uint8_t>(q[2] & tronca)};
}

// Row k of region r: no letters where its sequences would be overlong.
inline std::uint64_t filaDi(const Regione& r, unsigned k) {
    if (r.lunghezza == 3) {
        const unsigned secondo = r.primo + k;
        return r.testa == 0xE0 && secondo < 0xA0 ? 0 : lettereDiTre(r.testa, secondo);
    }
    const char32_t inizio = codiceQuattro(r.testa, r.secondo, r.primo + k, 0);
    if (inizio < 0x10000 || inizio >= tabella::fineLettere) return 0;
    return bitFasce[std::size_t{indiceFasce[inizio / tabella::puntiPerFascia]} * (tabella::puntiPerFascia / 64) +
                      inizio % tabella::puntiPerFascia / 64];
}

// A window of two regions of three or four bytes, their rows in the first
// and the second half of its Tabella; b.lunghezza is 0 where it has one.
template <class V>
struct Finestra {
    Regione a;
    Regione b;
    Regione candidata;  // asked for once, and left out
    // Repeated in every byte, ready for the compares: the bytes of each
    // region but the last.
    typename V::Vettore testaA{};
    typename V::Vettore secondoA{};
    typename V::Vettore primoA{};
    typename V::Vettore testaB{};
    typename V::Vettore secondoB{};
    typename V::Vettore primoB{};
    typename V::Tabella tabella{};
};

template <class V>
Finestra<V> finestra(const Regione& a, const Regione& b = {}) {
    std::uint64_t file[V::quanteFile] = {};
    for (unsigned k = 0; k < fileRegione<V>; ++k) {
        if (a.lunghezza != 0) file[k] = filaDi(a, k);
        if (b.lunghezza != 0) file[fileRegione<V> + k] = filaDi(b, k);
    }
    // A region that is not there has a lead no byte equals in its place.
    const auto ripeti = [](const Regione& r, std::uint8_t byte) { return V::ripeti(r.lunghezza != 0 ? byte : 0); };
    return {.a = a,
            .b = b,
            .candidata = {},
            .testaA = ripeti(a, a.testa),
            .secondoA = ripeti(a, a.secondo),
            .primoA = ripeti(a, a.primo),
            .testaB = ripeti(b, b.testa),
            .secondoB = ripeti(b, b.secondo),
            .primoB = ripeti(b, b.primo),
            .tabella = V::tabella(file)};
}

// The leads of the vector v (secondi and terzi the vectors after it) in
// each region of f, of sequences of L bytes.
template <class V, int L>
[[gnu::always_inline]] inline typename V::Confronto inRegione(typename V::Vettore testa, typename V::Vettore secondo,
                                                              typename V::Vettore primo, typename V::Vettore v,
                                                              typename V::Vettore secondi, typename V::Vettore terzi) {
    constexpr auto tronca = static_cast<unsigned char>(~mascheraFila<V>);
    auto dentro = V::e(V::uguali(v, testa), V::ugualiSotto(L == 3 ? secondi : terzi, tronca, primo));
    if constexpr (L == 4) dentro = V::e(dentro, V::uguali(secondi, secondo));
    return dentro;
}

// The sequences of L bytes of the vector v (secondi, terzi and quarti the
// vectors after it) in the window f; with dueRegioni, in both its regions.
template <class V, int L, bool dueRegioni>
[[gnu::always_inline]] inline Trovate<V> inFinestra(const Finestra<V>& f, typename V::Vettore v,
                                                    typename V::Vettore secondi, typename V::Vettore terzi,
                                                    typename V::Vettore quarti) {
    static_assert(L == 3 || L == 4);
    const auto penultimi = L == 3 ? secondi : terzi;
    const auto ultimi = L == 3 ? terzi : quarti;
    const auto dentroA = inRegione<V, L>(f.testaA, f.secondoA, f.primoA, v, secondi, terzi);
    if constexpr (!dueRegioni) {
        const auto fila = V::e(penultimi, V::ripeti(mascheraFila<V>));
        return {dentroA, V::e(dentroA, V::inFila(f.tabella, fila, ultimi))};
    } else {
        const auto dentroB = inRegione<V, L>(f.testaB, f.secondoB, f.primoB, v, secondi, terzi);
        const auto fila = V::o(V::e(penultimi, V::ripeti(mascheraFila<V>)),
                               V::soloDove(dentroB, V::ripeti(fileRegione<V>)));
        const auto dentro = V::o(dentroA, dentroB);
        return {dentro, V::e(dentro, V::inFila(f.tabella, fila, ultimi))};
    }
}

// ---- The window of two-byte slots

// Up to V::quanteFile two-byte leads, each in the row of its slot; the
// least recently wanted gives its slot up to a new one.
template <class V>
struct FinestraDue {
    std::uint8_t teste[V::quanteFile] = {};
    unsigned voluta[V::quanteFile] = {};  // when each slot was last wanted
    unsigned orologio = 0;
    unsigned quante = 0;
    // Entry lead & 31: its slot, or fuori.
    std::uint8_t posti[32];
    std::uint64_t file[V::quanteFile] = {};
    typename V::Tabella32 tabellaPosti{};
    typename V::Tabella tabella{};
};

constexpr std::uint8_t fuori = 0x80;  // no slot; looked up by cerca16, gives 0

template <class V>
void costruisci(FinestraDue<V>& f) {
    f.tabellaPosti = V::tabella32(f.posti);
    f.tabella = V::tabella(f.file);
}

template <class V>
FinestraDue<V> finestraDue() {
    FinestraDue<V> f;
    // No std::fill: its copy compiled for this CPU could be the one the linker keeps (see vettori.hpp).
    // cppcheck-suppress useStlAlgorithm
    for (auto& posto : f.posti) posto = fuori;
    costruisci(f);
    return f;
}

// Gives the lead testa (C0-DF) a slot if it has none; true if it had none.
template <class V>
bool accogli(FinestraDue<V>& f, unsigned char testa) {
    ++f.orologio;
    // Its entry of posti tells its slot: the general step asks for every
    // lead of a vector, and a search of the slots, branch after branch,
    // was most of its time over text of two-byte letters.
    const std::uint8_t suo = f.posti[testa & 0x1FU];
    if (suo != fuori) {
        f.voluta[suo] = f.orologio;
        return false;
    }
    unsigned posto = 0;
    if (f.quante < V::quanteFile) {
        posto = f.quante++;
    } else {
        for (unsigned k = 1; k < V::quanteFile; ++k) {
            if (f.voluta[k] < f.voluta[posto]) posto = k;
        }
        f.posti[f.teste[posto] & 0x1FU] = fuori;
    }
    f.teste[posto] = testa;
    f.voluta[posto] = f.orologio;
    f.posti[testa & 0x1FU] = static_cast<std::uint8_t>(posto);
    f.file[posto] = lettereBmp[testa & 0x1FU];
    return true;
}

// The two-byte leads of v (C0-DF: testeDue; secondi the vector after it)
// that have slots, and which of them start letters.
template <class V>
[[gnu::always_inline]] inline Trovate<V> inFinestraDue(const FinestraDue<V>& f, typename V::Vettore v,
                                                       typename V::Vettore nibbleBassoV, typename V::Vettore secondi,
                                                       typename V::Confronto testeDue) {
    const auto posto = V::cerca32(f.tabellaPosti, v, nibbleBassoV);
    const auto dentro = V::e(testeDue, V::sotto80(posto));
    return {dentro, V::e(dentro, V::inFila(f.tabella, posto, secondi))};
}

}  // namespace
}  // namespace lettrino
