// The portable kernels, for any CPU: eight bytes at a time in 64-bit words
// (parole64.hpp), where ASCII and the commonest lead bytes whose sequences
// are all letters need no byte-by-byte work; other lead bytes are looked at
// one by one, as scalare.hpp does. The ASCII bytes of every word are
// classed two to a table lookup.

#include "nucleo.hpp"
#include "parole64.hpp"
#include "scalare.hpp"
#include "spazi.hpp"

namespace lettrino::nucleo {

namespace {

constexpr std::size_t byteParola = sizeof(Parola);

// Lead bytes C2-FF, from a word and its low seven bits.
constexpr Parola teste(Parola w, Parola bassi) { return almeno7(bassi, 0x42) & w; }

// The leads of two-byte sequences that are all letters, in ranges a word
// tests at once: C4-CA (Latin extensions, IPA) and D0-D1 (Cyrillic). The
// rarer others go one at a time, as do those of three bytes: tested here
// too, they cost more than they save.
constexpr bool tuttiSempreLettere(unsigned da, unsigned a) {
    for (unsigned testa = da; testa <= a; ++testa) {
        if (!testaSempreLettere(testa)) return false;
    }
    return true;
}
static_assert(tuttiSempreLettere(0xC4, 0xCA) && tuttiSempreLettere(0xD0, 0xD1));
constexpr Parola testeLettere(Parola bassi) {
    return tra7(bassi, 0x44, 7) | uguali7(bassi | ogniByte(1), 0x51);  // D0 and D1 differ in the low bit
}

// The ASCII classes of two bytes, indexed by the 16 bits that hold them in
// either byte order: the vowels in the low nibble, the letters in the high
// one; bytes from 0x80 up add nothing. Four lookups class a word in fewer
// operations than masks, and mostly on the load ports.
constexpr Tavola<std::uint8_t, 256> calcolaClassiByte() {
    Tavola<std::uint8_t, 256> t;
    for (unsigned b = 0; b < 128; ++b) {
        const unsigned vocale = classiAscii.vocale[b];
        t[b] = static_cast<std::uint8_t>(vocale + 16U * (vocale + classiAscii.consonante[b]));
    }
    return t;
}
constexpr Tavola<std::uint8_t, 65536> calcolaClassiCoppie() {
    constexpr Tavola<std::uint8_t, 256> byte = calcolaClassiByte();
    Tavola<std::uint8_t, 65536> t;
    for (unsigned x = 0; x < 65536; ++x) t[x] = static_cast<std::uint8_t>(byte[x & 0xFFU] + byte[x >> 8U]);
    return t;
}
constexpr Tavola<std::uint8_t, 65536> classiCoppie = calcolaClassiCoppie();

// The classes of the eight bytes at p, as classiCoppie has them (each
// nibble at most 8).
inline unsigned classiParola(const unsigned char* p) {
    unsigned classi = 0;
    for (std::size_t k = 0; k < byteParola; k += 2) {
        std::uint16_t coppia;
        std::memcpy(&coppia, p + k, sizeof coppia);
        classi += classiCoppie[coppia];
    }
    return classi;
}

// What classiCoppie gives for the words it classes.
struct ConteggioAscii {
    std::int64_t vocali = 0;
    std::int64_t pesate = 0;  // vowels and 16 times the letters
    void aggiungi(unsigned classi) {
        vocali += classi & 0x0FU;
        pesate += classi;
    }
    std::int64_t lettere() const { return (pesate - vocali) / 16; }
};

// Byte counters for the letters that start at the leads testeLettere takes,
// in the words of a block (at most 255 words between two calls of somma).
struct Contatori {
    Parola lettere = 0;

    // A word that is not all ASCII, and the word one byte further on, which
    // holds the second byte of each of its sequences. Returns the leads it
    // leaves, to be looked at one by one.
    Parola aggiungi(Parola w, Parola seguente) {
        const Parola bassi = w & ~alti;
        const Parola t = teste(w, bassi);
        const Parola sempre = testeLettere(bassi) & t;
        lettere += unoPerByte(sempre & continuazioni(seguente));
        return t & ~sempre;
    }
};

}  // namespace

// A 64-byte block at a time: ASCII by classiCoppie, the leads of two-byte
// sequences that are all letters by masks, other leads one by one, with no
// walk over the bytes between them. Words of ASCII alone, as most of the
// text in many languages, need no masks until the block has another.
Conteggio contaPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t byteBlocco = 8 * byteParola;
    constexpr std::size_t oltre = 3;  // what a sequence starting in a block may read after it
    std::int64_t lettere = 0;         // those of the leads testeLettere takes
    std::int64_t consonanti = 0;      // those of the leads looked at one by one
    ConteggioAscii ascii;
    std::size_t i = 0;
    while (i + byteBlocco + oltre <= n) {
        // Each word adds at most 1 to each byte counter, emptied before it
        // could overflow.
        Contatori contatori;
        for (std::size_t parole = 0; parole + byteBlocco / byteParola <= 255 && i + byteBlocco + oltre <= n;
             parole += byteBlocco / byteParola, i += byteBlocco) {
            // ASCII words as they are loaded, up to the first other one:
            // tested word by word, the rest of the block ran slower.
            std::size_t k = 0;
            for (; k < byteBlocco; k += byteParola) {
                if ((carica64(p + i + k) & alti) != 0) break;
                ascii.aggiungi(classiParola(p + i + k));
            }
            // The leads left to look at one by one, in a loop over the block
            // rather than over each word, whose end a branch would miss.
            std::uint64_t altre = 0;
            for (; k < byteBlocco; k += byteParola) {
                ascii.aggiungi(classiParola(p + i + k));
                altre |= std::uint64_t{bitDeiByte(contatori.aggiungi(carica64(p + i + k), carica64(p + i + k + 1)))}
                         << k;
            }
            for (; altre != 0; altre &= altre - 1) {
                consonanti += consonanteDaTesta4(p + i + static_cast<unsigned>(std::countr_zero(altre))) ? 1 : 0;
            }
        }
        lettere += somma(contatori.lettere);
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {ascii.vocali + coda.vocali, ascii.lettere() - ascii.vocali + lettere + consonanti + coda.consonanti};
}

// The bytes less, for each well-formed sequence, the bytes after its lead.
std::size_t contaCaratteriPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 2;
    std::size_t uniti = 0;  // bytes that are no character of their own
    std::size_t i = 0;
    for (; i + byteParola + oltre <= n; i += byteParola) {
        const Parola w = carica64(p + i);
        const Parola bassi = w & ~alti;
        const Parola t = teste(w, bassi);
        if (t == 0) continue;
        // Leads C2-DF, and E1-EC and EE-EF, need continuation bytes only;
        // E0, ED and F0-F4 also limit their second byte.
        const Parola due = tra7(bassi, 0x42, 0x1E) & t;
        const Parola tre = (tra7(bassi, 0x61, 0x0C) | tra7(bassi, 0x6E, 2)) & t;
        const Parola seguito = continuazioni(carica64(p + i + 1));
        uniti += static_cast<std::size_t>(std::popcount(due & seguito));
        if (tre != 0) {
            uniti += 2 * static_cast<std::size_t>(std::popcount(tre & seguito & continuazioni(carica64(p + i + 2))));
        }
        for (Parola altri = t & ~(due | tre); altri != 0; altri &= altri - 1) {
            const std::size_t j = i + primoByte(altri);
            uniti += decodifica(p + j, n - j).lunghezza - 1U;
        }
    }
    return i - uniti + caratteriScalare(p, i, n, n);
}

std::size_t primoForseSpazioPortabile(const unsigned char* p, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + byteParola <= n; i += byteParola) {
        const Parola w = carica64(p + i);
        const Parola bassi = w & ~alti;
        // 09-0D and 20; C2 and E1-E3
        const Parola forse = ((tra7(bassi, 0x09, 5) | uguali7(bassi, 0x20)) & ~w & alti) |
                             ((uguali7(bassi, 0x42) | tra7(bassi, 0x61, 3)) & w & alti);
        if (forse != 0) return i + primoByte(forse);
    }
    return i + primoForseSpazio(p + i, n - i);
}

}  // namespace lettrino::nucleo
