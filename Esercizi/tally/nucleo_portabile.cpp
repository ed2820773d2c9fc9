// The portable kernels, for any CPU: eight bytes at a time in 64-bit words
// (parole64.hpp), where ASCII and the lead bytes whose sequences are all
// letters need no byte-by-byte work; other lead bytes are looked at one by
// one, as scalare.hpp does.

#include "nucleo.hpp"
#include "parole64.hpp"
#include "scalare.hpp"
#include "spazi.hpp"

namespace lettrino::nucleo {

namespace {

constexpr std::size_t byteParola = sizeof(Parola);

// Lead bytes C2-FF, from a word and its low seven bits.
constexpr Parola teste(Parola w, Parola bassi) { return almeno7(bassi, 0x42) & w; }

// The vowels and the letters among the bytes of bassi, all ASCII. a and e
// differ in one bit only.
constexpr Parola vocaliAscii(Parola bassi) {
    return uguali7(bassi | ogniByte(0x04), 'e') | uguali7(bassi, 'i') | uguali7(bassi, 'o') | uguali7(bassi, 'u');
}
constexpr Parola lettereAscii(Parola bassi) { return tra7(bassi | ogniByte(0x20), 'a', 26); }

// The consonants that start at the lead bytes t of the word w at p, bassi
// being its low seven bits. Well-formed sequences of the common leads of
// testeSempreLettere, C4-CA and D0-D1 (Latin extensions, Cyrillic), E5-E9
// and EB-EC (CJK ideographs, Hangul), are letters: a mask, counted with the
// ASCII letters. Other well-formed sequences of two bytes, and of three
// whose lead puts no limit on the second byte, are one lookup each in
// lettereBmp; the leads left (E0, ED, F0-FF) are decoded.
struct ConsonantiDaTeste {
    Parola sempre;
    std::int64_t altre;
};

inline ConsonantiDaTeste consonantiDaTeste(const unsigned char* p, Parola bassi, Parola t) {
    const Parola seguito = continuazioni(carica64(p + 1));
    const Parola testeDue = tra7(bassi, 0x42, 0x1E) & t;
    const Parola testeTre = (tra7(bassi, 0x61, 0x0C) | tra7(bassi, 0x6E, 2)) & t;
    const Parola due = testeDue & seguito;
    const Parola tre = testeTre == 0 ? 0 : testeTre & seguito & continuazioni(carica64(p + 2));
    ConsonantiDaTeste c{
        ((tra7(bassi, 0x44, 7) | tra7(bassi, 0x50, 2)) & due) | ((tra7(bassi, 0x65, 5) | tra7(bassi, 0x6B, 2)) & tre),
        0};
    for (Parola quali = due & ~c.sempre; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + primoByte(quali);
        c.altre += static_cast<std::int64_t>((lettereBmp[q[0] & 0x1FU] >> (q[1] & 0x3FU)) & 1U);
    }
    for (Parola quali = tre & ~c.sempre; quali != 0; quali &= quali - 1) {
        const unsigned char* q = p + primoByte(quali);
        const unsigned parola = ((q[0] & 0x0FU) << 6) | (q[1] & 0x3FU);
        c.altre += static_cast<std::int64_t>((lettereBmp[parola] >> (q[2] & 0x3FU)) & 1U);
    }
    for (Parola altri = t & ~(testeDue | testeTre); altri != 0; altri &= altri - 1) {
        c.altre += consonanteDaTesta4(p + primoByte(altri)) ? 1 : 0;
    }
    return c;
}

}  // namespace

Conteggio contaPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its word
    std::int64_t vocali = 0;
    std::int64_t lettere = 0;  // ASCII letters, and the consonants of ConsonantiDaTeste::sempre
    std::int64_t altre = 0;    // the other consonants beyond ASCII
    std::size_t i = 0;
    // Each word adds at most 1 to a byte counter, emptied before it overflows.
    while (i + byteParola + oltre <= n) {
        Parola contaVocali = 0;
        Parola contaLettere = 0;
        for (std::size_t k = 0; k < 255 && i + byteParola + oltre <= n; ++k, i += byteParola) {
            const Parola w = carica64(p + i);
            if ((w & alti) == 0) {  // ASCII: the common case, and the cheap one
                contaVocali += unoPerByte(vocaliAscii(w));
                contaLettere += unoPerByte(lettereAscii(w));
                continue;
            }
            const Parola bassi = w & ~alti;
            const Parola ascii = ~w & alti;
            Parola lettera = lettereAscii(bassi) & ascii;
            if (const Parola t = teste(w, bassi); t != 0) {
                const ConsonantiDaTeste c = consonantiDaTeste(p + i, bassi, t);
                lettera |= c.sempre;
                altre += c.altre;
            }
            contaVocali += unoPerByte(vocaliAscii(bassi) & ascii);
            contaLettere += unoPerByte(lettera);
        }
        vocali += somma(contaVocali);
        lettere += somma(contaLettere);
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + coda.vocali, lettere - vocali + altre + coda.consonanti};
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
