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

// Byte counters for the ASCII words of a block (at most 255 words between
// two calls of somma). Every byte of such a word is below 0x80, so adding a
// constant below 0x80 carries into no other byte, and a byte plus 0x7F has
// its high bit clear exactly when the byte is 0: the tests below need no
// masking before the last step.
struct ContatoriAscii {
    Parola nonVocali = 0;
    Parola lettere = 0;

    void aggiungi(Parola w) {
        // a and i differ in one bit only, as do e and u: three tests.
        const Parola diversi = (((w | ogniByte('a' ^ 'i')) ^ ogniByte('i')) + ogniByte(0x7F)) &
                               (((w | ogniByte('e' ^ 'u')) ^ ogniByte('u')) + ogniByte(0x7F)) &
                               ((w ^ ogniByte('o')) + ogniByte(0x7F));
        const Parola minuscole = w | ogniByte(0x20);
        const Parola daA = minuscole + ogniByte(0x80 - 'a');
        const Parola oltreZ = minuscole + ogniByte(0x80 - 'z' - 1);
        nonVocali += unoPerByte(diversi & alti);
        lettere += unoPerByte(daA & ~oltreZ & alti);
    }
};

// The counts of the characters that start in p[da, a), the text being p[0,
// n), added to c; returns a. Out of line: inlined into the loop of masks,
// the byte loop gets fewer registers and runs slower. Hot: so laid out, the
// loop runs text beyond ASCII a quarter faster.
[[gnu::noinline, gnu::hot]] std::size_t contaByte(const unsigned char* p, std::size_t da, std::size_t a, std::size_t n,
                                        Conteggio& c) {
    const Conteggio parte = contaScalare(p, da, a, n);
    c.vocali += parte.vocali;
    c.consonanti += parte.consonanti;
    return a;
}

}  // namespace

// ASCII is counted a 64-byte block at a time, by masks. Blocks with other
// bytes are counted byte by byte: in text of other scripts the loop's
// branches follow the pattern of the sequences, and cost less than masks and
// lookups of the lead bytes would.
Conteggio contaPortabile(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t byteBlocco = 8 * byteParola;
    constexpr std::size_t byteLenti = 4 * byteBlocco;
    std::int64_t nonVocali = 0;
    std::int64_t lettere = 0;
    std::int64_t ascii = 0;  // bytes counted by masks, the vowels among them not in the counters
    Conteggio altri;         // the bytes counted one by one
    std::size_t i = 0;
    while (i + byteBlocco <= n) {
        // Each word adds at most 1 to each byte counter, emptied before it
        // could overflow.
        ContatoriAscii contatori;
        std::size_t parole = 0;
        while (parole + byteBlocco / byteParola <= 255 && i + byteBlocco <= n) {
            // Each word is counted as it is loaded: held for a test of the
            // whole block, the words would take the registers the masks'
            // constants need.
            std::size_t k = 0;
            for (; k < byteBlocco; k += byteParola) {
                const Parola w = carica64(p + i + k);
                if ((w & alti) != 0) break;
                contatori.aggiungi(w);
            }
            parole += k / byteParola;
            i += k;
            if (k < byteBlocco) {
                // Text seldom changes script within a few blocks: they go
                // byte by byte, in one run.
                i = contaByte(p, i, i + byteLenti < n ? i + byteLenti : n, n, altri);
            }
        }
        ascii += static_cast<std::int64_t>(parole * byteParola);
        nonVocali += somma(contatori.nonVocali);
        lettere += somma(contatori.lettere);
    }
    const std::int64_t vocali = ascii - nonVocali;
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
