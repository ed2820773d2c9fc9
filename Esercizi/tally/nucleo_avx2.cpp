
// The AVX2 kernels, chosen at run time where the CPU has AVX2: 32 bytes at a
// time. This file alone is compiled with -mavx2.

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <bit>

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

// Byte classes by two 16-byte lookups, one on each nibble: a class of
// bytes gets a bit and the high nibbles it spans; a byte is in the class if
// both lookups have the bit. Classes that share a bit must agree on their
// low nibbles, which the static_assert below holds to.
struct TabelleNibble {
    std::array<std::uint8_t, 16> basso{};
    std::array<std::uint8_t, 16> alto{};
};

constexpr std::uint8_t bitVocali = 0x03;
constexpr std::uint8_t bitLettere = 0x0C;
constexpr std::uint8_t bitSempre = 0x70;

constexpr bool sempreLettera(unsigned b) {
    return b >= 0xC0 && ((testeSempreLettere[b & 0x0FU] >> ((b - 0xC0) >> 4)) & 1U) != 0;
}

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
constexpr TabelleNibble tabelle = calcolaTabelle();

constexpr bool tabelleEsatte() {
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned classi = tabelle.basso[b & 0x0FU] & tabelle.alto[b >> 4];
        if (((classi & bitVocali) != 0) != eVocale(b)) return false;
        if (((classi & bitLettere) != 0) != (b < 0x80 && eLettera(b))) return false;
        if (((classi & bitSempre) != 0) != sempreLettera(b)) return false;
    }
    return true;
}
static_assert(tabelleEsatte());

// The letters of U+3000-30FF, 32 bytes of lettereBmp: byte 8 w + j holds
// the code points 64 w + 8 j to 64 w + 8 j + 7.
constexpr std::array<std::uint8_t, 32> calcolaLettereCalde() {
    std::array<std::uint8_t, 32> byte{};
    for (std::size_t k = 0; k < byte.size(); ++k) {
        byte[k] = static_cast<std::uint8_t>(lettereBmp[0x3000 / 64 + k / 8] >> (8 * (k % 8)));
    }
    return byte;
}
constexpr std::array<std::uint8_t, 32> lettereCalde = calcolaLettereCalde();

constexpr std::array<std::uint8_t, 16> bitNelByte = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};

struct Avx2 {
    using Vettore = __m256i;
    static constexpr std::size_t larghezza = sizeof(Vettore);

    static Vettore carica(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const Vettore*>(p)); }
    static Vettore ripeti(unsigned char b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static std::uint32_t maschera(Vettore v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }

    // Bytes in [minimo, minimo + quanti), by one signed compare (see Sse2).
    static Vettore nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm256_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm256_cmpgt_epi8(ripeti(static_cast<unsigned char>(0x80 + quanti)), spostato);
    }
    static Vettore o(Vettore a, Vettore b) { return _mm256_or_si256(a, b); }
    static Vettore uguale(Vettore v, unsigned char b) { return _mm256_cmpeq_epi8(v, ripeti(b)); }
    // vpshufb looks up within each 128-bit half, hence the table in both.
    static Vettore tabella16(const std::uint8_t* byte) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(byte)));
    }
    static Vettore cerca(Vettore tabella, Vettore indici) { return _mm256_shuffle_epi8(tabella, indici); }

    static Vettore zero() { return _mm256_setzero_si256(); }
    static std::int64_t somma(Vettore contatori) {
        const Vettore parziali = _mm256_sad_epu8(contatori, zero());
        const __m128i meta = _mm_add_epi64(_mm256_castsi256_si128(parziali), _mm256_extracti128_si256(parziali, 1));
        return _mm_cvtsi128_si64(meta) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(meta, meta));
    }

    static Classi classifica(const unsigned char* p, Vettore& vocali, Vettore& lettere) {
        const Vettore v = carica(p);
        const Vettore nibble = ripeti(0x0F);
        const Vettore classi =
            _mm256_and_si256(cerca(tabella16(tabelle.basso.data()), _mm256_and_si256(v, nibble)),
                             cerca(tabella16(tabelle.alto.data()), _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
        // A class's bits, whichever is set, as 1.
        const auto uno = [&classi](std::uint8_t bit) {
            return _mm256_min_epu8(_mm256_and_si256(classi, ripeti(bit)), ripeti(1));
        };
        vocali = _mm256_add_epi8(vocali, uno(bitVocali));
        lettere = _mm256_add_epi8(lettere, uno(bitLettere));
        if (maschera(v) == 0) return {0, 0};  // ASCII: the common case, and the cheap one
        const std::uint32_t teste = maschera(nellIntervallo(v, 0xC2, 0x3E));
        const std::uint32_t sempre = ~maschera(_mm256_cmpeq_epi8(_mm256_and_si256(classi, ripeti(bitSempre)), zero()));
        return {teste, sempre & teste};
    }
    static Calde calde(const unsigned char* p) {
        const Vettore secondo = carica(p + 1);
        const std::uint32_t gestite = maschera(uguale(carica(p), 0xE3)) & maschera(nellIntervallo(secondo, 0x80, 4));
        if (gestite == 0) return {0, 0};
        const Vettore terzo = carica(p + 2);
        // Bytes of at most 5 bits, so the 16-bit shifts spill nothing into
        // their neighbours.
        const Vettore indice = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(secondo, ripeti(0x03)), 3),
                                               _mm256_srli_epi16(_mm256_and_si256(terzo, ripeti(0x38)), 3));
        const Vettore meta = _mm256_cmpeq_epi8(_mm256_and_si256(secondo, ripeti(0x02)), ripeti(0x02));
        const Vettore byte = _mm256_blendv_epi8(cerca(tabella16(lettereCalde.data()), indice),
                                                cerca(tabella16(lettereCalde.data() + 16), indice), meta);
        const Vettore bit = cerca(tabella16(bitNelByte.data()), _mm256_and_si256(terzo, ripeti(0x07)));
        const std::uint32_t lettere = ~maschera(_mm256_cmpeq_epi8(_mm256_and_si256(byte, bit), _mm256_setzero_si256()));
        return {gestite, lettere & gestite};
    }
};

}  // namespace

Conteggio contaAvx2(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Avx2>(p, n); }

std::size_t contaCaratteriAvx2(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Avx2>(p, n);
}

std::size_t primoForseSpazioAvx2(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Avx2>(p, n);
}

}  // namespace lettrino::nucleo

#endif
