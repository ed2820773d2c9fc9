// The portable kernels, for any CPU: eight bytes at a time in 64-bit words
// (otto_byte.hpp). Tables of byte pairs class the ASCII bytes of every word
// and its two-byte sequences; the leads of longer ones are looked up one by
// one, with no walk over the bytes between.

#include "nucleo.hpp"
#include "otto_byte.hpp"
#include "scalare.hpp"
#include "spazi.hpp"

namespace lettrino::nucleo {

namespace {

constexpr std::size_t larghezza = sizeof(OttoByte);  // bytes at a time

// Lead bytes C2-FF, and E0-FF, from a word and its low seven bits.
constexpr OttoByte teste(OttoByte w, OttoByte bassi) { return almeno7(bassi, 0x42) & w; }
constexpr OttoByte testeLunghe(OttoByte w, OttoByte bassi) { return almeno7(bassi, 0x60) & w; }

// Tables indexed by two bytes b0 b1 as b0 | b1 << 8, holding the vowels in
// the low nibble and 16 for each letter. Four lookups class a word in fewer
// operations than masks, and mostly on the load ports.

// 16 if b0 b1 is the two-byte sequence of a letter: for a pair anywhere.
constexpr Tavola<std::uint8_t, 65536> calcolaLettereDiDue() {
    Tavola<std::uint8_t, 65536> t;
    for (unsigned x = 0; x < 65536; ++x) {
        const unsigned char due[] = {static_cast<unsigned char>(x & 0xFFU), static_cast<unsigned char>(x >> 8U)};
        const Carattere c = decodifica(due, sizeof due);
        t[x] = c.lunghezza == 2 && eLettera(c.valore) ? 16 : 0;
    }
    return t;
}
constexpr Tavola<std::uint8_t, 65536> lettereDiDue = calcolaLettereDiDue();

// Also the ASCII classes of both bytes: for a pair at even bytes, which
// holds each ASCII byte of a word once.
constexpr Tavola<std::uint8_t, 65536> calcolaClassiCoppie() {
    Tavola<std::uint8_t, 256> byte;
    for (unsigned b = 0; b < 128; ++b) {
        const unsigned vocale = classiAscii.vocale[b];
        byte[b] = static_cast<std::uint8_t>(vocale + 16U * (vocale + classiAscii.consonante[b]));
    }
    Tavola<std::uint8_t, 65536> t;
    for (unsigned x = 0; x < 65536; ++x) {
        t[x] = static_cast<std::uint8_t>(byte[x & 0xFFU] + byte[x >> 8U] + lettereDiDue[x]);
    }
    return t;
}
constexpr Tavola<std::uint8_t, 65536> classiCoppie = calcolaClassiCoppie();

// The index of the pair at p in the pair tables.
inline unsigned coppia(const unsigned char* p) { return p[0] | (p[1] << 8U); }

// The classes of the eight bytes at p that are ASCII or start a two-byte
// sequence at an even byte, as classiCoppie has them (each nibble at most
// 8: a byte adds at most one letter).
inline unsigned classiPari(const unsigned char* p) {
    unsigned classi = 0;
    for (std::size_t k = 0; k < larghezza; k += 2) classi += classiCoppie[coppia(p + k)];
    return classi;
}

// Those of all eight bytes: also the two-byte letters at odd bytes, the
// last of which ends in the next word.
inline unsigned classiOtto(const unsigned char* p) {
    unsigned classi = classiPari(p);
    for (std::size_t k = 1; k < larghezza; k += 2) classi += lettereDiDue[coppia(p + k)];
    return classi;
}

// What the pair tables give for the words they class.
struct ConteggioCoppie {
    std::int64_t vocali = 0;
    std::int64_t pesate = 0;  // vowels and 16 times the letters
    void aggiungi(unsigned classi) {
        vocali += classi & 0x0FU;
        pesate += classi;
    }
    std::int64_t lettere() const { return (pesate - vocali) / 16; }
};

// lettereBmp for three-byte sequences, indexed by their first two bytes as
// the low 16 bits of a little-endian load masked with chiaveTre (0x3F0F):
// the lead's low nibble, and the second byte's low six bits from bit 8.
// Sparse, so that the index costs one operation; the words of the overlong
// sequences (E0 80-9F) are empty.
static_assert(chiaveTre == 0x3F0F);
constexpr Tavola<std::uint64_t, chiaveTre + 1> calcolaLettereTre() {
    Tavola<std::uint64_t, chiaveTre + 1> t;
    for (unsigned testa = 0; testa < 16; ++testa) {
        for (unsigned secondo = 0; secondo < 64; ++secondo) {
            const unsigned indice = (testa << 6U) | secondo;
            t[testa | (secondo << 8U)] = indice < 0x800 / 64 ? 0 : lettereBmp[indice];
        }
    }
    return t;
}
alignas(64) constexpr Tavola<std::uint64_t, chiaveTre + 1> lettereTre = calcolaLettereTre();

// The bytes of w that may start white space, checked against forseSpazio.
constexpr OttoByte forseSpaziOtto(OttoByte w) {
    const OttoByte bassi = w & ~alti;
    return ((tra7(bassi, 0x09, 5) | uguali7(bassi, 0x20)) & ~w & alti) |
           ((uguali7(bassi, 0x42) | tra7(bassi, 0x61, 3)) & w & alti);
}

constexpr bool forseSpaziOttoEsatti() {
    for (unsigned b = 0; b < 256; ++b) {
        const OttoByte atteso = forseSpazio(static_cast<unsigned char>(b)) ? alti : 0;
        if (forseSpaziOtto(ogniByte(static_cast<unsigned char>(b))) != atteso) return false;
        if (forseSpaziOtto(OttoByte{b} | ogniByte(0x41) << 8U) != (atteso & 0x80U)) return false;  // one byte among others
    }
    return true;
}
static_assert(forseSpaziOttoEsatti());

// A consonant starts at p, whose first byte is at least 0xE0 and which has
// at least 4 bytes: a well-formed three-byte sequence in one test and one
// lookup, anything else as consonanteDaTesta4 has it.
inline bool consonanteDaTestaTre4(const unsigned char* p) {
    const std::uint32_t w = carica32(p);
    if ((w & 0xC0C0F0U) == 0x8080E0U) return ((lettereTre[w & chiaveTre] >> ((w >> 16U) & 63U)) & 1U) != 0;
    return consonanteDaTesta4(p);
}

static_assert(byteBlocco == 8 * larghezza);

// A 64-byte block at a time: the pair tables for each word, and the leads
// of three and four bytes looked up one by one. A block of ASCII alone, as
// most of the text in many languages, needs no masks.
Conteggio contaBlocchi(const unsigned char* p, std::size_t blocchi) {
    std::int64_t consonanti = 0;  // those of the leads looked up one by one
    ConteggioCoppie coppie;
    for (std::size_t i = 0; i < blocchi * byteBlocco; i += byteBlocco) {
        // One branch a block: one a word, or a loop up to the first word
        // that is not ASCII, missed more often.
        OttoByte unione = 0;
        for (std::size_t k = 0; k < byteBlocco; k += larghezza) unione |= carica64(p + i + k);
        if ((unione & alti) == 0) {
            for (std::size_t k = 0; k < byteBlocco; k += larghezza) coppie.aggiungi(classiPari(p + i + k));
            continue;
        }
        // The leads of three and four bytes in a loop over the block rather
        // than over each word, whose end a branch would miss.
        std::uint64_t altre = 0;
        for (std::size_t k = 0; k < byteBlocco; k += larghezza) {
            coppie.aggiungi(classiOtto(p + i + k));
            const OttoByte w = carica64(p + i + k);
            altre |= std::uint64_t{bitDeiByte(testeLunghe(w, w & ~alti))} << k;
        }
        for (; altre != 0; altre &= altre - 1) {
            consonanti += consonanteDaTestaTre4(p + i + static_cast<unsigned>(std::countr_zero(altre))) ? 1 : 0;
        }
    }
    return {coppie.vocali, coppie.lettere() - coppie.vocali + consonanti};
}

Conteggio contaPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 3;  // what a sequence starting in a block may read after it
    const std::size_t blocchi = n < oltre ? 0 : (n - oltre) / byteBlocco;
    Conteggio conteggio = contaBlocchi(p, blocchi);
    conteggio += contaScalare(p, blocchi * byteBlocco, n, n);
    return conteggio;
}

// The bytes less, for each well-formed sequence, the bytes after its lead.
std::size_t contaCaratteriPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 2;
    std::size_t uniti = 0;  // bytes that are no character of their own
    std::size_t i = 0;
    for (; i + larghezza + oltre <= n; i += larghezza) {
        const OttoByte w = carica64(p + i);
        const OttoByte bassi = w & ~alti;
        const OttoByte t = teste(w, bassi);
        if (t == 0) continue;
        // Leads C2-DF, and E1-EC and EE-EF, need continuation bytes only;
        // E0, ED and F0-F4 also limit their second byte.
        const OttoByte due = tra7(bassi, 0x42, 0x1E) & t;
        const OttoByte tre = (tra7(bassi, 0x61, 0x0C) | tra7(bassi, 0x6E, 2)) & t;
        const OttoByte seguito = continuazioni(carica64(p + i + 1));
        uniti += static_cast<std::size_t>(std::popcount(due & seguito));
        if (tre != 0) {
            uniti += 2 * static_cast<std::size_t>(std::popcount(tre & seguito & continuazioni(carica64(p + i + 2))));
        }
        for (OttoByte altri = t & ~(due | tre); altri != 0; altri &= altri - 1) {
            const std::size_t j = i + primoByte(altri);
            uniti += decodifica(p + j, n - j).lunghezza - 1U;
        }
    }
    return i - uniti + caratteriScalare(p, i, n, n);
}

// The bytes that may start white space by forseSpaziOtto, and their sequences
// by spazioIn.
std::size_t primoSpazioPortabile(const unsigned char* p, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + larghezza <= n; i += larghezza) {
        for (OttoByte forse = forseSpaziOtto(carica64(p + i)); forse != 0; forse &= forse - 1) {
            const std::size_t j = i + primoByte(forse);
            if (spazioIn(p + j, n - j, false) != Spazio::no) return j;
        }
    }
    return i + primoSpazio(p + i, n - i);
}

// The two loops one after the other: eight bytes at a time, either one
// keeps the integer units busy.
Tratto primoSpazioContatoPortabile(const unsigned char* p, std::size_t n) noexcept {
    const std::size_t spazio = primoSpazioPortabile(p, n);
    return {spazio, contaCaratteriPortabile(p, spazio)};
}

}  // namespace

constexpr Nucleo portabile = {"portabile",           contaPortabile,       contaPortabile, contaCaratteriPortabile,
                               primoSpazioPortabile, primoSpazioContatoPortabile};

Conteggio contaBlocchiPortabili(const unsigned char* p, std::size_t blocchi) noexcept { return contaBlocchi(p, blocchi); }

const std::uint64_t* const righeTre = lettereTre.data();

namespace {

constexpr Tavola<std::uint64_t, righeQuattroTutte> calcolaRigheQuattro() {
    Tavola<std::uint64_t, righeQuattroTutte> t;
    for (std::uint32_t fila = 0; fila < righeQuattroTutte; ++fila) {
        const char32_t inizio = fila * 64;
        if (inizio < 0x10000 || inizio >= tabella::fineLettere) continue;
        t[fila] = bitFasce[std::size_t{indiceFasce[inizio / tabella::puntiPerFascia]} * (tabella::puntiPerFascia / 64) +
                          inizio % tabella::puntiPerFascia / 64];
    }
    return t;
}
alignas(64) constexpr Tavola<std::uint64_t, righeQuattroTutte> lettereQuattro = calcolaRigheQuattro();

// Each four-byte sequence of lead F0 finds the row of its code point, which
// holds its letters (as the kernel tests check of every code point); none
// lies beyond plane 3.
constexpr bool righeQuattroEsatte() {
    for (char32_t fila = 0; fila < 0x40000 / 64; ++fila) {
        const char32_t c = fila * 64;
        const std::uint32_t w = 0xF0U | (0x80U | ((c >> 12U) & 0x3FU)) << 8U | (0x80U | ((c >> 6U) & 0x3FU)) << 16U;
        if (rigaQuattro(w) != fila) return false;
    }
    return tabella::fineLettere <= 0x40000;
}
static_assert(righeQuattroEsatte());

}  // namespace

const std::uint64_t* const righeQuattro = lettereQuattro.data();

}  // namespace lettrino::nucleo
