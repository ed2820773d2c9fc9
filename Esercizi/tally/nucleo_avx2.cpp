// The AVX2 kernels, chosen at run time where the CPU has AVX2: 32 bytes at a
// time. This file alone is compiled with -mavx2.

#if defined(__x86_64__)

#include <immintrin.h>

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

struct Avx2 {
    using Vettore = __m256i;
    using Confronto = __m256i;
    using Maschera = std::uint32_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);

    static Vettore carica(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const Vettore*>(p)); }
    static Vettore ripeti(unsigned char b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static Maschera maschera(Vettore v) { return static_cast<Maschera>(_mm256_movemask_epi8(v)); }

    // Bytes in [minimo, minimo + quanti), by one signed compare (see Sse2).
    static Vettore nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm256_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm256_cmpgt_epi8(ripeti(static_cast<unsigned char>(0x80 + quanti)), spostato);
    }
    static Vettore e(Vettore a, Vettore b) { return _mm256_and_si256(a, b); }
    static Vettore o(Vettore a, Vettore b) { return _mm256_or_si256(a, b); }
    static Vettore eNon(Vettore a, Vettore b) { return _mm256_andnot_si256(b, a); }
    static Vettore uguale(Vettore v, unsigned char b) { return _mm256_cmpeq_epi8(v, ripeti(b)); }
    // Not vpblendvb, which GCC 12 expands wrongly under -funsigned-char.
    static Vettore scegli(Confronto c, Vettore a, Vettore b) { return o(e(c, a), eNon(b, c)); }
    static Confronto dispariInCoppia(Confronto c) { return _mm256_srai_epi16(c, 15); }

    static Vettore codici(Vettore a, Vettore b, Vettore c) {
        const Vettore sei = _mm256_set1_epi16(0x3F);
        return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(a, _mm256_set1_epi16(0x0F)), 12),
                                               _mm256_slli_epi16(_mm256_and_si256(b, sei), 6)),
                               _mm256_and_si256(c, sei));
    }
    // Two gathers of eight 32-bit words of the bitmap, word c >> 5 for the
    // code point c; the bit is shifted to the top of its lane, where
    // vmovmskps takes it.
    static Maschera lettere(Vettore codici, Confronto valide) {
        const auto* parole = reinterpret_cast<const int*>(lettereBmp.data());
        const Vettore segni = _mm256_slli_epi16(valide, 8);  // a lane's sign: its first byte's
        Maschera trovate = 0;
        for (int meta = 0; meta < 2; ++meta) {
            const __m128i c = meta == 0 ? _mm256_castsi256_si128(codici) : _mm256_extracti128_si256(codici, 1);
            const __m128i s = meta == 0 ? _mm256_castsi256_si128(segni) : _mm256_extracti128_si256(segni, 1);
            const Vettore punti = _mm256_cvtepu16_epi32(c);
            const Vettore ok = _mm256_cvtepi16_epi32(s);
            const Vettore parola =
                _mm256_mask_i32gather_epi32(zero(), parole, _mm256_srli_epi32(punti, 5), ok, sizeof(int));
            const Vettore bit = _mm256_sllv_epi32(parola, _mm256_andnot_si256(punti, _mm256_set1_epi32(31)));
            trovate |= static_cast<Maschera>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(bit, ok))))
                       << (8 * meta);
        }
        return trovate;
    }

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
        const Vettore classi = _mm256_and_si256(
            cerca(tabella16(tabelleNibble.basso.data()), _mm256_and_si256(v, nibble)),
            cerca(tabella16(tabelleNibble.alto.data()), _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
        // A class's bits, whichever is set, as 1.
        const auto uno = [&classi](std::uint8_t bit) {
            return _mm256_min_epu8(_mm256_and_si256(classi, ripeti(bit)), ripeti(1));
        };
        vocali = _mm256_add_epi8(vocali, uno(bitVocali));
        lettere = _mm256_add_epi8(lettere, uno(bitLettere));
        if (maschera(v) == 0) return {0, 0};  // ASCII: the common case, and the cheap one
        const Maschera teste = maschera(nellIntervallo(v, 0xC2, 0x3E));
        const Maschera sempre = ~maschera(_mm256_cmpeq_epi8(_mm256_and_si256(classi, ripeti(bitSempre)), zero()));
        return {teste, sempre & teste};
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
