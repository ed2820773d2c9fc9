#pragma once

// The tables of the vector kernels, all made at compile time from the
// letter table: the byte classes that V's operations and the steps read,
// the rows whose letters are all or none, and the forms the CPUs look rows
// up in. Each table comes with the check that it says what it should.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scalare.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The letters of the 64 code points whose three-byte sequences have lead
// testa and second byte secondo.
constexpr std::uint64_t lettereDiTre(unsigned testa, unsigned secondo) {
    return lettereBmp[((testa & 0x0FU) << 6) | (secondo & 0x3FU)];
}

// ---- Byte classes

// By two 16-byte lookups, one on each nibble, for the CPUs with cercaByte: a
// class of bytes gets a bit and the high nibbles it spans; a byte is in the
// class if both lookups have the bit. Classes that share a bit must agree on
// their low nibbles, which tabelleEsatte holds them to: each class has a bit
// for each of its high nibbles.
struct TabelleNibble {
    Tavola<std::uint8_t, 16> basso;
    Tavola<std::uint8_t, 16> alto;
};

// Two-byte leads all of whose sequences are letters, or none (C0 and C1,
// which start none, among them).
constexpr bool tutteLettereDue(unsigned b) { return b >= 0xC2 && b < 0xE0 && lettereBmp[b & 0x1FU] == ~std::uint64_t{0}; }
constexpr bool nessunaLetteraDue(unsigned b) { return b >= 0xC0 && b < 0xE0 && (b < 0xC2 || lettereBmp[b & 0x1FU] == 0); }

// The lead E4 starts most of the ideographs of Chinese and Japanese text:
// the classes take it for a lead of letters only, and the kernels take back
// the one row where it is not, the hexagrams at E4 B7.
constexpr unsigned char testaIdeogrammi = 0xE4;
constexpr unsigned char secondoEsagrammi = 0xB7;

// Three-byte leads all of whose rows are letters (the ideographs, Hangul),
// E4 but for the hexagrams.
constexpr bool tutteLettereTre(unsigned b) {
    if (b < 0xE0 || b >= 0xF0) return false;
    for (unsigned secondo = 0x80; secondo < 0xC0; ++secondo) {
        const bool esagrammi = b == testaIdeogrammi && secondo == secondoEsagrammi;
        if ((lettereDiTre(b, secondo) == ~std::uint64_t{0}) == esagrammi) return false;
    }
    return true;
}
static_assert(tutteLettereTre(testaIdeogrammi) && lettereDiTre(testaIdeogrammi, secondoEsagrammi) == 0);

constexpr std::uint8_t bitVocali6 = 0x01;     // a e i o
constexpr std::uint8_t bitVocali7 = 0x02;     // u
constexpr std::uint8_t bitLettere46 = 0x04;   // A-O, a-o
constexpr std::uint8_t bitLettere57 = 0x08;   // P-Z, p-z
constexpr std::uint8_t bitTutteC = 0x10;      // tutteLettereDue, C0-CF
constexpr std::uint8_t bitTutteD = 0x20;      // D0-DF
constexpr std::uint8_t bitNessunaC = 0x40;    // nessunaLetteraDue: C0-CF only
constexpr std::uint8_t bitTutteE = 0x80;      // tutteLettereTre: the sign bit
constexpr std::uint8_t bitVocali = bitVocali6 | bitVocali7;
constexpr std::uint8_t bitLettere = bitLettere46 | bitLettere57;
constexpr std::uint8_t bitTutteDue = bitTutteC | bitTutteD;
constexpr std::uint8_t bitNessunaDue = bitNessunaC;
// Below the sign bit, so that one signed compare with 0 tells each class.
static_assert(((bitVocali | bitLettere | bitTutteDue | bitNessunaDue) & 0x80) == 0 && bitTutteE == 0x80);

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
    const auto tutte = [](unsigned b) { return tutteLettereDue(b); };
    const auto nessuna = [](unsigned b) { return nessunaLetteraDue(b); };
    classe(bitVocali6, 0x6, vocale);
    classe(bitVocali7, 0x7, vocale);
    classe(bitLettere46, 0x4, lettera);
    classe(bitLettere46, 0x6, lettera);
    classe(bitLettere57, 0x5, lettera);
    classe(bitLettere57, 0x7, lettera);
    classe(bitTutteC, 0xC, tutte);
    classe(bitTutteD, 0xD, tutte);
    classe(bitNessunaC, 0xC, nessuna);
    classe(bitTutteE, 0xE, [](unsigned b) { return tutteLettereTre(b); });
    return t;
}
constexpr TabelleNibble tabelleNibble = calcolaTabelle();

constexpr bool tabelleEsatte() {
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned classi = tabelleNibble.basso[b & 0x0FU] & tabelleNibble.alto[b >> 4];
        if (((classi & bitVocali) != 0) != eVocale(b)) return false;
        if (((classi & bitLettere) != 0) != (b < 0x80 && eLettera(b))) return false;
        if (((classi & bitTutteDue) != 0) != tutteLettereDue(b)) return false;
        if (((classi & bitNessunaDue) != 0) != nessunaLetteraDue(b)) return false;
        if (((classi & bitTutteE) != 0) != tutteLettereTre(b)) return false;
    }
    return true;
}
static_assert(tabelleEsatte());

// For the kernels without byte lookups: a class of bytes as the runs of
// bytes it spans, each told by one compare of a range.
struct Intervallo {
    unsigned char minimo;
    unsigned char quanti;
};

using ClasseDiByte = bool (*)(unsigned);

constexpr std::size_t quantiIntervalli(ClasseDiByte membro) {
    std::size_t quanti = 0;
    for (unsigned b = 0; b < 256; ++b) quanti += membro(b) && (b == 0 || !membro(b - 1)) ? 1 : 0;
    return quanti;
}

template <std::size_t N>
constexpr Tavola<Intervallo, N> intervalliDi(ClasseDiByte membro) {
    Tavola<Intervallo, N> t;
    std::size_t k = 0;
    for (unsigned b = 0; b < 256; ++b) {
        if (!membro(b)) continue;
        if (b == 0 || !membro(b - 1)) t[k++] = {static_cast<unsigned char>(b), 0};
        ++t[k - 1].quanti;
    }
    return t;
}

template <std::size_t N>
constexpr bool intervalliEsatti(const Tavola<Intervallo, N>& t, ClasseDiByte membro) {
    for (unsigned b = 0; b < 256; ++b) {
        bool dentro = false;
        for (const Intervallo& r : t.voci) dentro = dentro || (b >= r.minimo && b < r.minimo + r.quanti);
        if (dentro != membro(b)) return false;
    }
    return true;
}

constexpr auto intervalliTutteTre = intervalliDi<quantiIntervalli(tutteLettereTre)>(tutteLettereTre);
static_assert(intervalliEsatti(intervalliTutteTre, tutteLettereTre));

// For permutaByte, by one lookup of a byte's low seven bits: entry j holds
// whether j is a vowel and a letter, and which kind of lead 0x80 | j is;
// the byte's high bit tells which of the two holds. Its bits:
constexpr std::uint8_t setteVocale = 0x01;
constexpr std::uint8_t setteLettera = 0x02;
constexpr std::uint8_t setteDue = 0x04;      // C2-DF
constexpr std::uint8_t setteTre = 0x08;      // E0-EF
constexpr std::uint8_t setteQuattro = 0x10;  // F0-F4
constexpr std::uint8_t setteTutte = 0x20;    // tutteLettereDue, tutteLettereTre
constexpr std::uint8_t setteNessuna = 0x40;  // nessunaLetteraDue

constexpr Tavola<std::uint8_t, 128> calcolaClassiSette() {
    Tavola<std::uint8_t, 128> t;
    for (unsigned j = 0; j < 128; ++j) {
        const unsigned testa = 0x80U | j;
        t[j] = static_cast<std::uint8_t>(
            (eVocale(j) ? setteVocale : 0U) | (eLettera(j) ? setteLettera : 0U) |
            (testa >= 0xC2 && testa < 0xE0 ? setteDue : 0U) | (testa >= 0xE0 && testa < 0xF0 ? setteTre : 0U) |
            (testa >= 0xF0 && testa < 0xF5 ? setteQuattro : 0U) | (tutteLettereDue(testa) || tutteLettereTre(testa) ? setteTutte : 0U) |
            (nessunaLetteraDue(testa) ? setteNessuna : 0U));
    }
    return t;
}
alignas(64) constexpr Tavola<std::uint8_t, 128> classiSette = calcolaClassiSette();

// Entry j: bit j & 7, for lookups of N entries (vpshufb 16, vpermb 64).
template <std::size_t N>
constexpr Tavola<std::uint8_t, N> calcolaBitNelByte() {
    Tavola<std::uint8_t, N> t;
    for (unsigned j = 0; j < N; ++j) t[j] = static_cast<std::uint8_t>(1U << (j & 7U));
    return t;
}
constexpr Tavola<std::uint8_t, 16> bitNelByte = calcolaBitNelByte<16>();
alignas(64) constexpr Tavola<std::uint8_t, 64> bitNelByte64 = calcolaBitNelByte<64>();

// ---- Rows whose letters are all or none
//
// Most rows of three-byte sequences are all letters (the ideographs, Hangul,
// Yi) or none (punctuation, symbols, private use, and the overlong forms and
// surrogates, which are no characters): a lead's class and its second byte
// tell those, with no window.

// Whether every code point of the three-byte row of testa and secondo is a
// letter (tutte) or none is.
struct ClasseFila {
    bool tutte;
    bool nessuna;
};
constexpr ClasseFila classeFilaTre(unsigned testa, unsigned secondo) {
    const std::uint64_t lettere = testa == 0xE0 && secondo < 0xA0 ? 0 : lettereDiTre(testa, secondo);
    return {lettere == ~std::uint64_t{0}, lettere == 0};
}

// For cercaByte without permutaByte: for each three-byte lead, by its low
// nibble, one stretch of second bytes [inizio, inizio + ampiezza], or all
// but that stretch (fuori), whose rows are all letters (tutte) or all none. Chosen
// for text: the stretch each lead's scripts use most.
struct TrattiUniformi {
    Tavola<std::uint8_t, 16> inizio;
    Tavola<std::uint8_t, 16> ampiezza;
    Tavola<std::uint8_t, 16> fuori;  // 0xFF: the stretch is the rest
    Tavola<std::uint8_t, 16> tutte;  // 0xFF: letters
};

struct TrattoUniforme {
    unsigned char testa;
    unsigned char inizio;
    unsigned char fine;  // the stretch is [inizio, fine)
    bool fuori;
};
constexpr TrattoUniforme trattiUniformi[] = {
    {0xE0, 0x80, 0xA0, false},  // overlong
    {0xE1, 0x91, 0x99, false},  // Unified Canadian Aboriginal Syllabics
    {0xE2, 0x80, 0x81, false},  // General Punctuation
    {0xE3, 0x90, 0xC0, false},  // CJK Extension A
    {0xE4, 0xB7, 0xB8, true},   // ideographs, but the hexagrams
    {0xE5, 0x80, 0xC0, false},  // ideographs
    {0xE6, 0x80, 0xC0, false},
    {0xE7, 0x80, 0xC0, false},
    {0xE8, 0x80, 0xC0, false},
    {0xE9, 0x80, 0xC0, false},
    {0xEA, 0x92, 0xB0, true},   // Yi syllables and Hangul
    {0xEB, 0x80, 0xC0, false},  // Hangul
    {0xEC, 0x80, 0xC0, false},
    {0xED, 0x80, 0x9E, false},
    {0xEE, 0x80, 0xC0, false},  // private use
    {0xEF, 0xA4, 0xA9, false},  // CJK Compatibility Ideographs
};

constexpr bool nelTratto(const TrattoUniforme& c, unsigned secondo) {
    return (secondo >= c.inizio && secondo < c.fine) != c.fuori;
}

constexpr unsigned primoNelTratto(const TrattoUniforme& c) {
    unsigned secondo = 0x80;
    while (!nelTratto(c, secondo)) ++secondo;
    return secondo;
}

constexpr TrattiUniformi calcolaTrattiUniformi() {
    TrattiUniformi t;
    for (const TrattoUniforme& c : trattiUniformi) {
        const unsigned k = c.testa & 0x0FU;
        t.inizio[k] = c.inizio;
        t.ampiezza[k] = static_cast<std::uint8_t>(c.fine - 1 - c.inizio);
        t.fuori[k] = c.fuori ? 0xFF : 0;
        t.tutte[k] = classeFilaTre(c.testa, primoNelTratto(c)).tutte ? 0xFF : 0;
    }
    return t;
}
constexpr TrattiUniformi tratti = calcolaTrattiUniformi();

// Every row of a stretch is what its entry says, and every lead has one.
constexpr bool trattiEsatti() {
    unsigned teste = 0;
    for (const TrattoUniforme& c : trattiUniformi) {
        teste |= 1U << (c.testa & 0x0FU);
        const bool tutte = tratti.tutte[c.testa & 0x0FU] != 0;
        for (unsigned secondo = 0x80; secondo < 0xC0; ++secondo) {
            if (!nelTratto(c, secondo)) continue;
            const ClasseFila f = classeFilaTre(c.testa, secondo);
            if (tutte ? !f.tutte : !f.nessuna) return false;
        }
    }
    return teste == 0xFFFF;
}
static_assert(trattiEsatti());

// For permutaByte: the classes of all 1024 rows of three-byte sequences,
// row (lead & 15) << 6 | (second byte & 63), as 16 rows of 64 bits (one for
// each lead, bit k for second byte 0x80 + k), the form of a Tabella.
struct ClassiFileTre {
    Tavola<std::uint64_t, 16> tutte;
    Tavola<std::uint64_t, 16> nessuna;
};
constexpr ClassiFileTre calcolaClassiFileTre() {
    ClassiFileTre c;
    for (unsigned testa = 0xE0; testa < 0xF0; ++testa) {
        for (unsigned k = 0; k < 64; ++k) {
            const ClasseFila f = classeFilaTre(testa, 0x80 + k);
            if (f.tutte) c.tutte[testa & 0x0FU] |= std::uint64_t{1} << k;
            if (f.nessuna) c.nessuna[testa & 0x0FU] |= std::uint64_t{1} << k;
        }
    }
    return c;
}
alignas(64) constexpr ClassiFileTre classiFileTre = calcolaClassiFileTre();

// Four-byte sequences: no letters beyond plane 3, nor in the upper half of
// plane 1 (U+1F000-U+1FFFF: symbols, emoji), nor in the overlong F0 80-8F
// or above U+10FFFF; all letters in U+20000-U+29FFF (CJK Extension B).
constexpr unsigned char testaQuattro = 0xF0;
constexpr unsigned char secondoSimboli = 0x9F;
constexpr unsigned char secondoIdeogrammi = 0xA0;
constexpr unsigned char secondiIdeogrammi = 10;
constexpr bool quattroEsatti() {
    for (char32_t c = 0x1F000; c < 0x20000; ++c) {
        if (eLettera(c)) return false;
    }
    for (char32_t c = 0x20000; c < 0x2A000; ++c) {
        if (!eLettera(c)) return false;
    }
    return tabella::fineLettere <= 0x40000;
}
static_assert(quattroEsatti());

// ---- Tables built at run time

// Entry b: the bits of b, each in a byte of its own (0 or 1), bit 0 first.
constexpr Tavola<std::uint64_t, 256> calcolaSparsi() {
    Tavola<std::uint64_t, 256> t;
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < 8; ++k) t[b] |= std::uint64_t{(b >> k) & 1U} << (8 * k);
    }
    return t;
}
constexpr Tavola<std::uint64_t, 256> sparsi = calcolaSparsi();

// Rows turned into the four quarters of a Tabella of cercaByte without
// permutaByte: entry l of quarti[h] gets bit f where row f has a letter at
// place 16 h + l.
inline void quartiDiFile(const std::uint64_t* file, unsigned quante, std::uint8_t (&quarti)[4][16]) {
    static_assert(std::endian::native == std::endian::little);  // byte k of sparsi, place k
    for (unsigned f = 0; f < quante; ++f) {
        for (std::size_t k = 0; k < 8; ++k) {
            std::uint64_t otto;
            std::memcpy(&otto, &quarti[k / 2][(k % 2) * 8], sizeof otto);
            otto |= sparsi[(file[f] >> (8 * k)) & 0xFFU] << f;
            std::memcpy(&quarti[k / 2][(k % 2) * 8], &otto, sizeof otto);
        }
    }
}

}  // namespace
}  // namespace lettrino
