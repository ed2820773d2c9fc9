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
//   registri             the vector registers the CPU has, 16 or 32
//   ripeti(b)            the vector of bytes b
//   ugualiSotto(v, m, w) byte by byte, (v & m) == w            -> Confronto
//   e(a, b), o(a, b), eNon(a, b)
//                        a & b, a | b, a & ~b on Confronto
//   maschera(c)          one bit per byte of c, the lowest for the first
//   righe                whether V has the three below; without them (an
//                        empty Riga) the kernels look each sequence up on
//                        its own
//   puntiRiga            code points of a Riga, 128 to 1024: P in the next
//   Riga, riga(r)        what holds the P / 8 bytes at r (vectors, tables)
//   inRiga(riga, x, y)   byte by byte, bit y & 7 of byte
//                        (x & (P / 64 - 1)) << 3 | (y >> 3) & 7 of riga:
//                        a lookup of P / 8 bytes (vpshufb, vpermi2b, tbl)
//                                                              -> Confronto
//   tuttiDue             whether V has the one below
//   lettereDue(v, uno)   byte by byte, whether a two-byte sequence of lead v
//                        and second byte uno is a letter, by a lookup of all
//                        of them                            -> Confronto
//   ascii(v)             whether every byte of v is below 0x80
//   classifica(v, vocali, lettere)
//                        adds 1 to the byte counters vocali and lettere for
//                        each vowel and ASCII letter of v, lane by lane, and
//                        gives its lead bytes by kind       -> Teste<V>
//   eccezioni(v, uno)    the leads of v whose kind in Teste the bytes after
//                        them, at uno, overturn: esagrammi where sempre has
//                        E4, and where eccezioniMai, E2 80 too, which V can
//                        tell by looking each lead's second byte up
//                                                              -> Confronto
//   Contatore, contatore()
//                        what counts the consonants beyond ASCII, and one at
//                        0: byte counters in a vector, or an integer
//   conta(contatore, c)  adds to a Contatore the bytes where c is set
//   somma(contatori)     adds a byte counter's lanes up, or gives the count
//                        of a Contatore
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

// Where the multibyte sequences of a block start.
struct Sequenze {
    Bit due;      // well-formed two-byte sequences
    Bit tre;      // well-formed three-byte sequences
    Bit quattro;  // well-formed four-byte sequences
};

namespace {  // internal linkage: see above and utf8.hpp

// The lead bytes of a vector by kind, as classifica gives them.
template <class V>
struct Teste {
    typename V::Confronto sempre;   // those that sempreLettera holds (or none, if V cannot tell them cheaply)
    typename V::Confronto corte;    // C2-EF, of two and three bytes
    typename V::Confronto tre;      // E0-EF
    typename V::Confronto quattro;  // F0-F4
};

// The kinds by their ranges, for V with no table that holds them.
template <class V>
[[gnu::always_inline]] inline Teste<V> testeDaIntervalli(typename V::Vettore v, typename V::Confronto sempre) {
    return {sempre, V::nellIntervallo(v, 0xC2, 0x2E), V::nellIntervallo(v, 0xE0, 0x10),
            V::nellIntervallo(v, 0xF0, 0x05)};
}

constexpr int uni(std::uint64_t x) { return __builtin_popcountll(x); }

constexpr std::size_t minimo(std::size_t a, std::size_t b) { return a < b ? a : b; }

constexpr std::size_t byteBlocco = 64;

// The vectors of a 64-byte block, their bits side by side. Inlined by force,
// lest their results pass through memory.
template <class V>
[[gnu::always_inline]] inline Bit testeBlocco(const unsigned char* p) {
    Bit teste = 0;
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
        teste |= Bit{V::maschera(V::nellIntervallo(V::carica(p + k), 0xC2, 0x3E))} << k;
    }
    return teste;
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

// The bits that a window of V fixes in the last byte it looks at, the lead
// of two-byte sequences and the second or third byte of longer ones.
template <class V>
constexpr auto primiFinestra = [] {
    constexpr unsigned parole = V::puntiRiga / 64;  // the values of that byte it spans
    static_assert(parole >= 2 && parole <= 16 && (parole & (parole - 1)) == 0);
    return static_cast<unsigned char>(~(parole - 1));
}();

// A window of V::puntiRiga code points (an aligned run of lettereBmp)
// whose letters a vector looks up at once: the sequences of one length whose
// lead byte, and for three bytes the second, put them there. Text seldom
// leaves a window or two for long, so the kernels keep the last one from
// vector to vector and open others only for what it leaves.
template <class V>
struct Finestra {
    int lunghezza = 0;           // of its sequences; 0: none yet
    bool punteggiatura = false;  // the two rows of rigaPunteggiatura, not a run of them
    // Repeated in every byte, ready for the compares: its first lead byte (of
    // two-byte sequences, it spans several), and of three-byte sequences its
    // first second byte.
    typename V::Vettore testa{};
    typename V::Vettore secondo{};
    typename V::Vettore terzo{};  // of four-byte sequences, which fix their lead and second byte
    typename V::Riga riga{};
};

// The window of the four-byte sequence at q: its bitmap copied from the
// table's blocks, none past the last letter.
template <class V>
Finestra<V> apriFinestraQuattro(const unsigned char* q) {
    constexpr char32_t perBlocco = tabella::puntiPerBlocco;
    static_assert(V::puntiRiga % perBlocco == 0);
    const unsigned terzo = q[2] & primiFinestra<V>;
    const char32_t base = codiceQuattro(q[0], q[1], terzo, 0);
    std::uint8_t riga[V::puntiRiga / 8] = {};
    for (char32_t c = base; c < base + V::puntiRiga && c < tabella::fineLettere; c += perBlocco) {
        const std::uint64_t* parola = &bitBlocchi[std::size_t{indiceBlocchi[c / perBlocco]} * (perBlocco / 64)];
        for (unsigned k = 0; k < perBlocco / 8; ++k) {
            riga[(c - base) / 8 + k] = static_cast<std::uint8_t>(parola[k / 8] >> (8 * (k % 8)));
        }
    }
    return {4, false, V::ripeti(q[0]), V::ripeti(q[1]), V::ripeti(static_cast<unsigned char>(terzo)), V::riga(riga)};
}

// The window of the sequence at q.
template <class V>
Finestra<V> apriFinestra(const unsigned char* q) {
    static constexpr std::uint8_t vuota[V::puntiRiga / 8] = {};
    const auto* bmp = reinterpret_cast<const std::uint8_t*>(lettereBmp.data());
    const unsigned b0 = q[0];
    const unsigned b1 = q[1];
    if (b0 < 0xE0) {
        const unsigned testa = b0 & primiFinestra<V>;
        return {2, false, V::ripeti(static_cast<unsigned char>(testa)), V::zero(), V::zero(),
                V::riga(bmp + ((testa & 0x1FU) << 6) / 8)};
    }
    const unsigned secondo = b1 & primiFinestra<V>;
    // E0 80-9F would be overlong: a window with no letters
    const std::uint8_t* riga =
        b0 == 0xE0 && b1 < 0xA0 ? vuota : bmp + (((b0 & 0x0FU) << 12) | ((secondo & 0x3FU) << 6)) / 8;
    return {3, false, V::ripeti(static_cast<unsigned char>(b0)), V::ripeti(static_cast<unsigned char>(secondo)), V::zero(),
            V::riga(riga)};
}

// The sequences of the vector at q (uno and due at q + 1 and q + 2) in the
// window f, and which of them are letters; right only for leads followed
// by the continuation bytes of their length, the only ones asked about.
template <class V>
struct Trovate {
    typename V::Confronto dentro;
    typename V::Confronto lettere;
};

// The letters of the 64 code points whose three-byte sequences have lead
// testa and second byte secondo.
constexpr std::uint64_t rigaDiTre(unsigned testa, unsigned secondo) {
    return lettereBmp[((testa & 0x0FU) << 6) | (secondo & 0x3FU)];
}

// The punctuation of Chinese text, E3 80 (U+3000-303F: 、。「」) and EF BC
// (U+FF00-FF3F: ，：！？（）), comes a few to a vector among ideographs,
// which need no window, and from two windows, so it would go one sequence
// at a time. A window of its own holds both rows, each where its second
// byte puts it in a Riga: for V whose Riga holds 8 rows or more, where the
// two do not meet.
constexpr unsigned char testaPunteggiaturaCjk = 0xE3;
constexpr unsigned char secondoPunteggiaturaCjk = 0x80;
constexpr unsigned char testaFormeAmpie = 0xEF;
constexpr unsigned char secondoFormeAmpie = 0xBC;

template <class V>
constexpr bool calcolaRighePunteggiatura() {
    if constexpr (V::righe) {
        constexpr auto riga = [](unsigned char secondo) { return secondo & ~primiFinestra<V>; };
        return V::puntiRiga >= 512 && riga(secondoPunteggiaturaCjk) != riga(secondoFormeAmpie);
    }
    return false;
}
template <class V>
constexpr bool righePunteggiatura = calcolaRighePunteggiatura<V>();

template <class V>
constexpr auto rigaPunteggiatura = [] {
    Tavola<std::uint8_t, V::puntiRiga / 8> t;
    const auto metti = [&t](unsigned char testa, unsigned char secondo) {
        const std::uint64_t lettere = rigaDiTre(testa, secondo);
        for (unsigned k = 0; k < 8; ++k) {
            t[(secondo & ~primiFinestra<V>) * 8 + k] = static_cast<std::uint8_t>(lettere >> (8 * k));
        }
    };
    metti(testaPunteggiaturaCjk, secondoPunteggiaturaCjk);
    metti(testaFormeAmpie, secondoFormeAmpie);
    return t;
}();

template <class V>
[[gnu::always_inline]] inline Trovate<V> inPunteggiatura(const typename V::Riga& riga, typename V::Vettore v,
                                                         typename V::Vettore uno, typename V::Vettore due) {
    const auto dentro = V::o(V::e(V::uguale(v, testaPunteggiaturaCjk), V::uguale(uno, secondoPunteggiaturaCjk)),
                             V::e(V::uguale(v, testaFormeAmpie), V::uguale(uno, secondoFormeAmpie)));
    return {dentro, V::e(dentro, V::inRiga(riga, uno, due))};
}

// Where no window is open, the few sequences of quali in the vector v at q
// (uno at q + 1) open that window if it holds any of them. Adds the
// consonants it holds to altre, and gives the rest.
template <class V>
[[gnu::always_inline]] inline Bit dopoPunteggiatura(const unsigned char* q, Bit quali, Finestra<V>& f,
                                                    typename V::Vettore v, typename V::Vettore uno,
                                                    std::int64_t& altre) {
    if constexpr (righePunteggiatura<V>) {
        if (f.lunghezza != 0) return quali;
        const Bit testeCjk = V::maschera(V::o(V::uguale(v, testaPunteggiaturaCjk), V::uguale(v, testaFormeAmpie)));
        if ((testeCjk & quali) == 0) return quali;
        const auto riga = V::riga(rigaPunteggiatura<V>.data());
        const Trovate<V> t = inPunteggiatura<V>(riga, v, uno, V::carica(q + 2));
        const Bit dentro = Bit{V::maschera(t.dentro)} & quali;
        if (dentro == 0) return quali;
        f = {3, true, V::zero(), V::zero(), V::zero(), riga};
        altre += uni(Bit{V::maschera(t.lettere)} & dentro);
        return quali & ~dentro;
    }
    return quali;
}

// Those in the window f.
template <class V>
[[gnu::always_inline]] inline Trovate<V> inFinestra(const Finestra<V>& f, typename V::Vettore v,
                                                    typename V::Vettore uno, typename V::Vettore due) {
    if (f.lunghezza == 2) {
        const auto dentro = V::ugualiSotto(v, primiFinestra<V>, f.testa);
        return {dentro, V::e(dentro, V::inRiga(f.riga, v, uno))};
    }
    if constexpr (righePunteggiatura<V>) {
        if (f.punteggiatura) return inPunteggiatura<V>(f.riga, v, uno, due);
    }
    const auto dentro = V::e(V::ugualiSotto(v, 0xFF, f.testa), V::ugualiSotto(uno, primiFinestra<V>, f.secondo));
    return {dentro, V::e(dentro, V::inRiga(f.riga, uno, due))};
}

// The same for a four-byte window, tre at q + 3, of sequences known to be
// well formed.
template <class V>
[[gnu::always_inline]] inline Trovate<V> inFinestraQuattro(const Finestra<V>& f, typename V::Vettore v,
                                                           typename V::Vettore uno, typename V::Vettore due,
                                                           typename V::Vettore tre) {
    const auto dentro = V::e(V::e(V::ugualiSotto(v, 0xFF, f.testa), V::ugualiSotto(uno, 0xFF, f.secondo)),
                             V::ugualiSotto(due, primiFinestra<V>, f.terzo));
    return {dentro, V::e(dentro, V::inRiga(f.riga, due, tre))};
}

// The consonants among the sequences of quali (see consonantiUnaAUna) that
// the last window left: by windows, more than a few of them, where V has
// windows, the last opened kept in f; else one at a time.
template <class V>
[[gnu::always_inline]] inline int consonantiRimaste(const unsigned char* q, Bit quali, Finestra<V>& f) {
    int consonanti = 0;
    if constexpr (V::righe) {
        const auto v = V::carica(q);
        const auto uno = V::carica(q + 1);
        const auto due = V::carica(q + 2);
        for (Bit resto = quali; resto != 0;) {
            f = apriFinestra<V>(q + __builtin_ctzll(resto));
            const Trovate<V> t = inFinestra(f, v, uno, due);
            consonanti += uni(V::maschera(t.lettere) & resto);
            resto &= ~Bit{V::maschera(t.dentro)};
        }
    } else {
        // Vectors of 16 bytes: a loop over what they have, a branch missed at its end.
        auto resto = static_cast<typename V::Maschera>(quali);
        while (resto != 0) consonanti += consonantiUnaAUna<V, 1>(q, resto);
    }
    return consonanti;
}

// The consonants among at most pochi sequences of quali that the last window
// left, in the vector v at q (uno at q + 1; tre its three-byte leads): one
// at a time, in scalar registers, and with V::tuttiDue those of two bytes
// by the table of them all.
template <class V>
[[gnu::always_inline]] inline int consonantiPocheRimaste(const unsigned char* q, Bit quali, typename V::Confronto tre,
                                                        typename V::Vettore v, typename V::Vettore uno) {
    static_assert(!V::tuttiDue || V::registri >= 32, "the table of all two-byte sequences takes four vector registers");
    int consonanti = 0;
    auto restanti = static_cast<typename V::Maschera>(quali);
    if constexpr (V::tuttiDue) {
        const Bit diDue = quali & ~Bit{V::maschera(tre)};
        if (diDue != 0) consonanti += uni(Bit{V::maschera(V::lettereDue(v, uno))} & diDue);
        restanti = static_cast<typename V::Maschera>(quali & ~diDue);
        if (restanti == 0) return consonanti;
    }
    return consonanti + consonantiPoche<V>(q, restanti);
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
    if constexpr (V::righe) {
        const auto v = V::carica(q);
        const auto uno = V::carica(q + 1);
        const auto due = V::carica(q + 2);
        const auto tre = V::carica(q + 3);
        for (bool aperta = f.lunghezza != 0; quali != 0; aperta = false) {
            if (!aperta) {
                if (uni(quali) <= pochi) break;
                f = apriFinestraQuattro<V>(q + __builtin_ctzll(quali));
            }
            const Trovate<V> t = inFinestraQuattro(f, v, uno, due, tre);
            consonanti += uni(Bit{V::maschera(t.lettere)} & quali);
            quali &= ~Bit{V::maschera(t.dentro)};
        }
    }
    for (; quali != 0; quali &= quali - 1) {
        const unsigned char* s = q + __builtin_ctzll(quali);
        consonanti += eLettera(codiceQuattro(s[0], s[1], s[2], s[3])) ? 1 : 0;
    }
    return consonanti;
}

// Byte counters, emptied before they could overflow.
template <class V>
struct Contatori {
    typename V::Vettore vocali;
    typename V::Vettore lettere;
    typename V::Contatore altre;  // consonants beyond ASCII
};

// Whether the block at p is all ASCII.
template <class V>
[[gnu::always_inline]] inline bool bloccoAscii(const unsigned char* p) {
    Bit alti = 0;
    for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) alti |= Bit{!V::ascii(V::carica(p + k))} << k;
    return alti == 0;
}

// The counters after a run of blocks, and where it ends.
template <class V>
struct Misti {
    Contatori<V> conta;
    std::size_t fine;  // of the blocks counted
};

// Whether all of them are letters for every second byte in [minimo, minimo + quanti).
constexpr bool tuttiLettere(unsigned testa, unsigned minimo, unsigned quanti) {
    for (unsigned secondo = minimo; secondo < minimo + quanti; ++secondo) {
        if (rigaDiTre(testa, secondo) != ~std::uint64_t{0}) return false;
    }
    return true;
}

// The lead E4 starts most of the ideographs of Chinese and Japanese text:
// the byte classes take it for a lead that always starts a letter, and the
// kernels take back the one run where it does not, the hexagrams at E4 B7.
constexpr unsigned char testaIdeogrammi = 0xE4;
constexpr unsigned char secondoEsagrammi = 0xB7;
static_assert(tuttiLettere(testaIdeogrammi, 0x80, secondoEsagrammi - 0x80) &&
              tuttiLettere(testaIdeogrammi, secondoEsagrammi + 1, 0xC0 - secondoEsagrammi - 1) &&
              !tuttiLettere(testaIdeogrammi, secondoEsagrammi, 1));

template <class V>
[[gnu::always_inline]] inline typename V::Confronto esagrammi(typename V::Vettore v, typename V::Vettore uno) {
    return V::e(V::uguale(v, testaIdeogrammi), V::uguale(uno, secondoEsagrammi));
}

// E2 80 starts the general punctuation (dashes, quotes, the joiners of the
// scripts of South Asia), never a letter, though other sequences of E2 are:
// the kernels that look each lead's second byte up drop it.
constexpr unsigned char testaPunteggiatura = 0xE2;
constexpr unsigned char secondoPunteggiatura = 0x80;
static_assert(rigaDiTre(testaPunteggiatura, secondoPunteggiatura) == 0 && !testaSempreLettere(testaPunteggiatura));

// Counts the blocks from p + i on, the first not all ASCII, vector by vector
// in byte counters: ASCII; the lead bytes that start a letter whenever their
// sequence is well formed; and the other sequences of two and three bytes by
// the window of the vector before, which takes in most of them. What it
// leaves, and the sequences of four bytes, which have a window of their own,
// take the branches. Stops after an ASCII block, which it counts too, or at
// fine, and says where: telling the block from its vectors costs less than
// a look at it before.
template <class V>
[[gnu::noinline]] Misti<V> contaMisti(const unsigned char* p, std::size_t i, std::size_t fine, Contatori<V> conta,
                                      Finestra<V>& finestra, Finestra<V>& finestraQuattro, std::int64_t& altre) {
    auto vocali = conta.vocali;  // locals: see contaAscii
    auto lettere = conta.lettere;
    auto oltreAscii = conta.altre;
    while (i < fine) {
        bool ascii = true;  // the block: back to contaAscii after it
        for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
            const unsigned char* q = p + i + k;
            const auto v = V::carica(q);
            const Teste<V> teste = V::classifica(v, vocali, lettere);
            if (V::ascii(v)) continue;
            ascii = false;
            const auto uno = V::carica(q + 1);
            const auto due = V::carica(q + 2);
            const auto seguito = V::nellIntervallo(uno, 0x80, 0x40);
            const auto seguitoDue = V::e(seguito, V::nellIntervallo(due, 0x80, 0x40));
            // Leads the next byte overturns: of letters always, letters no more; of letters at times, never.
            const auto eccezioni = V::eccezioni(v, uno);
            const auto sempre = V::eNon(teste.sempre, eccezioni);
            // Leads followed by the continuation bytes of their length, as far as one vector tells it.
            const auto seguite = V::o(seguitoDue, V::eNon(seguito, teste.tre));
            oltreAscii = V::conta(oltreAscii, V::e(sempre, seguite));
            auto escluse = sempre;  // from the lookups
            if constexpr (V::eccezioniMai) escluse = V::o(sempre, V::eNon(eccezioni, teste.sempre));
            const auto quali = V::eNon(V::e(teste.corte, seguite), escluse);
            const Bit qualiBit = V::maschera(quali);
            const Bit quattro = V::maschera(V::e(teste.quattro, seguitoDue));
            auto resto = quali;
            if constexpr (V::righe) {
                if (finestra.lunghezza != 0) {  // even with no sequence to look up: a branch text would miss
                    const Trovate<V> t = inFinestra(finestra, v, uno, due);
                    oltreAscii = V::conta(oltreAscii, V::e(t.lettere, quali));
                    resto = V::eNon(quali, t.dentro);
                }
            }
            const Bit r = V::maschera(resto);
            if ((r | quattro) == 0) continue;
            if (r != 0) {
                // A window that took nothing is dropped: text without one (random bytes) skips the look.
                if (r == qualiBit) finestra.lunghezza = 0;
                if (V::righe && uni(r) <= pochi) {
                    // A few, with no window to open, as random bytes have them: looked up here, they
                    // leave the vectors where a call on CPUs with 16 vector registers would spill them.
                    const Bit poche = dopoPunteggiatura<V>(q, r, finestra, v, uno, altre);
                    if (poche != 0) altre += consonantiPocheRimaste<V>(q, poche, teste.tre, v, uno);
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

// Counts the ASCII blocks from p + i on, up to the first other one or fine,
// and says where it stopped: a loop of its own, with no call in it, keeps
// its constants and counters in registers.
template <class V>
[[gnu::noinline]] Misti<V> contaAscii(const unsigned char* p, std::size_t i, std::size_t fine, Contatori<V> conta) {
    auto vocali = conta.vocali;  // locals, which GCC keeps in registers where it would not the members
    auto lettere = conta.lettere;
    for (; i < fine && bloccoAscii<V>(p + i); i += byteBlocco) {
        for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
            V::classifica(V::carica(p + i + k), vocali, lettere);
        }
    }
    return {{vocali, lettere, conta.altre}, i};
}

// ASCII blocks in contaAscii, the others in contaMisti; see scalare.hpp for
// why positions suffice.
template <class V>
Conteggio contaVettoriale(const unsigned char* p, std::size_t n) {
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

constexpr bool sempreLettera(unsigned b) { return b == testaIdeogrammi || testaSempreLettere(b); }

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

// Entry j: bit j & 7, the bit that inRiga tests, for lookups of N entries
// (vpshufb 16, vpermb 64).
template <std::size_t N>
constexpr Tavola<std::uint8_t, N> calcolaBitNelByte() {
    Tavola<std::uint8_t, N> t;
    for (unsigned j = 0; j < N; ++j) t[j] = static_cast<std::uint8_t>(1U << (j & 7U));
    return t;
}
constexpr Tavola<std::uint8_t, 16> bitNelByte = calcolaBitNelByte<16>();

}  // namespace
}  // namespace lettrino
