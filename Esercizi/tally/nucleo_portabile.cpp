// The portable kernels, for any CPU: eight bytes at a time in 64-bit words
// (parole64.hpp), where ASCII and the commonest lead bytes whose sequences
// are all letters need no byte-by-byte work; other lead bytes are looked at
// one by one, as scalare.hpp does.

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

// What the ASCII bytes of a word are, from its low seven bits (each below
// 0x80, so that adding a constant below 0x80 carries into no other byte,
// and a byte plus 0x7F has its high bit clear exactly when the byte is 0).
struct MaschereAscii {
    Parola diversi;  // no vowel
    Parola lettere;
};

constexpr MaschereAscii maschereAscii(Parola bassi) {
    // a and i differ in one bit only, as do e and u: three tests.
    const Parola diversi = (((bassi | ogniByte('a' ^ 'i')) ^ ogniByte('i')) + ogniByte(0x7F)) &
                           (((bassi | ogniByte('e' ^ 'u')) ^ ogniByte('u')) + ogniByte(0x7F)) &
                           ((bassi ^ ogniByte('o')) + ogniByte(0x7F));
    const Parola minuscole = bassi | ogniByte(0x20);
    const Parola daA = minuscole + ogniByte(0x80 - 'a');
    const Parola oltreZ = minuscole + ogniByte(0x80 - 'z' - 1);
    return {diversi, daA & ~oltreZ};
}

// Byte counters for the words of a block (at most 255 words between two
// calls of somma): every byte but the ASCII vowels, and the letters that
// start in them. What is not a vowel is counted rather than what is, as the
// vowel tests give it.
struct Contatori {
    Parola nonVocali = 0;
    Parola lettere = 0;

    void aggiungiAscii(Parola w) {
        const MaschereAscii m = maschereAscii(w);
        nonVocali += unoPerByte(m.diversi & alti);
        lettere += unoPerByte(m.lettere & alti);
    }

    // Any word, and the word one byte further on, which holds the second
    // byte of each of its sequences. Returns the leads it leaves, to be
    // looked at one by one.
    Parola aggiungi(Parola w, Parola seguente) {
        const Parola bassi = w & ~alti;
        const MaschereAscii m = maschereAscii(bassi);
        const Parola t = teste(w, bassi);
        const Parola sempre = testeLettere(bassi) & t;
        nonVocali += unoPerByte((m.diversi | w) & alti);
        lettere += unoPerByte(((m.lettere & ~w) | (sempre & continuazioni(seguente))) & alti);
        return t & ~sempre;
    }
};

}  // namespace

// A 64-byte block at a time: ASCII, and the leads of two-byte sequences
// that are all letters, by masks; other leads one by one, with no walk over
// the bytes between them. Words of ASCII alone, as most of the text in many
// languages, take fewer masks until the block has another.
Conteggio contaPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t byteBlocco = 8 * byteParola;
    constexpr std::size_t oltre = 3;  // what a sequence starting in a block may read after it
    std::int64_t nonVocali = 0;
    std::int64_t lettere = 0;
    std::int64_t consonanti = 0;  // those of the leads looked at one by one
    std::size_t i = 0;
    while (i + byteBlocco + oltre <= n) {
        // Each word adds at most 1 to each byte counter, emptied before it
        // could overflow.
        Contatori contatori;
        for (std::size_t parole = 0; parole + byteBlocco / byteParola <= 255 && i + byteBlocco + oltre <= n;
             parole += byteBlocco / byteParola, i += byteBlocco) {
            // ASCII words as they are loaded, up to the first other one:
            // held for a test of the whole block, the words would take the
            // registers the masks' constants need.
            std::size_t k = 0;
            for (; k < byteBlocco; k += byteParola) {
                const Parola w = carica64(p + i + k);
                if ((w & alti) != 0) break;
                contatori.aggiungiAscii(w);
            }
            for (; k < byteBlocco; k += byteParola) {
                Parola altre = contatori.aggiungi(carica64(p + i + k), carica64(p + i + k + 1));
                for (; altre != 0; altre &= altre - 1) {
                    consonanti += consonanteDaTesta4(p + i + k + primoByte(altre)) ? 1 : 0;
                }
            }
        }
        nonVocali += somma(contatori.nonVocali);
        lettere += somma(contatori.lettere);
    }
    const std::int64_t vocali = static_cast<std::int64_t>(i) - nonVocali;
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + coda.vocali, lettere - vocali + consonanti + coda.consonanti};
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
