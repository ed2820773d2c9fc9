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

// Out of line: inlined into the loop of masks, the byte loop gets fewer
// registers and runs slower.
[[gnu::noinline]] Conteggio contaByte(const unsigned char* p, std::size_t da, std::size_t a, std::size_t n) {
    return contaScalare(p, da, a, n);
}

}  // namespace

// ASCII is counted a 64-byte block at a time, by masks. Blocks with other
// bytes are counted byte by byte: in text of other scripts the loop's
// branches follow the pattern of the sequences, and cost less than masks and
// lookups of the lead bytes would.
Conteggio contaPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t parolePerBlocco = 8;
    constexpr std::size_t byteBlocco = parolePerBlocco * byteParola;
    constexpr std::size_t bloccoLento = 4;
    std::int64_t vocali = 0;
    std::int64_t lettere = 0;
    Conteggio altri;  // the blocks counted byte by byte
    std::size_t i = 0;
    while (i + byteBlocco <= n) {
        // A block adds at most parolePerBlocco to each byte counter, emptied
        // before it could overflow.
        Parola contaVocali = 0;
        Parola contaLettere = 0;
        constexpr std::size_t bloccoMassimo = 255 / parolePerBlocco;
        const std::size_t blocchi = (n - i) / byteBlocco < bloccoMassimo ? (n - i) / byteBlocco : bloccoMassimo;
        for (std::size_t b = 0; b < blocchi; ++b, i += byteBlocco) {
            Parola w[parolePerBlocco];
            Parola alto = 0;
            for (std::size_t k = 0; k < parolePerBlocco; ++k) {
                w[k] = carica64(p + i + k * byteParola);
                alto |= w[k];
            }
            if ((alto & alti) != 0) {
                // Text seldom changes script within a few blocks: they go
                // byte by byte too, in one run.
                const std::size_t quanti = blocchi - b < bloccoLento ? blocchi - b : bloccoLento;
                const Conteggio c = contaByte(p, i, i + quanti * byteBlocco, n);
                altri.vocali += c.vocali;
                altri.consonanti += c.consonanti;
                b += quanti - 1;
                i += (quanti - 1) * byteBlocco;
                continue;
            }
            for (const Parola parola : w) {
                contaVocali += unoPerByte(vocaliAscii(parola));
                contaLettere += unoPerByte(lettereAscii(parola));
            }
        }
        vocali += somma(contaVocali);
        lettere += somma(contaLettere);
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + altri.vocali + coda.vocali, lettere - vocali + altri.consonanti + coda.consonanti};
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
