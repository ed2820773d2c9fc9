// The AVX-512 kernels (F and BW), chosen at run time where the CPU has them
// and the system saves their registers: 64 bytes at a time, a block a
// vector, compares into mask registers. This file alone is compiled for them.

#if defined(__x86_64__)

// GCC 12 warns that its own headers read an uninitialized vector, the
// undefined one they start some intrinsics from.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

struct Avx512 {
    using Vettore = __m512i;
    using Confronto = __mmask64;
    using Maschera = std::uint64_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);

    static Vettore carica(const unsigned char* p) { return _mm512_loadu_si512(p); }
    static Vettore ripeti(unsigned char b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    static Maschera maschera(Confronto c) { return c; }

    static Confronto nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, ripeti(minimo)), ripeti(quanti));
    }
    static Confronto e(Confronto a, Confronto b) { return a & b; }
    static Confronto o(Confronto a, Confronto b) { return a | b; }
    static Confronto eNon(Confronto a, Confronto b) { return a & ~b; }
    static Confronto uguale(Vettore v, unsigned char b) { return _mm512_cmpeq_epi8_mask(v, ripeti(b)); }
    static Vettore scegli(Confronto c, Vettore a, Vettore b) { return _mm512_mask_blend_epi8(c, b, a); }
    static Confronto dispariInCoppia(Confronto c) {
        const Confronto dispari = c & 0xAAAAAAAAAAAAAAAAULL;
        return dispari | (dispari >> 1U);
    }

    static Vettore codici(Vettore a, Vettore b, Vettore c) {
        const Vettore sei = _mm512_set1_epi16(0x3F);
        return _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(a, _mm512_set1_epi16(0x0F)), 12),
                                               _mm512_slli_epi16(_mm512_and_si512(b, sei), 6)),
                               _mm512_and_si512(c, sei));
    }
    // Two gathers of sixteen 32-bit words of the bitmap, word c >> 5 for the
    // code point c, each lane then tested for its bit.
    static Maschera lettere(Vettore codici, Confronto valide) {
        const auto* parole = reinterpret_cast<const int*>(lettereBmp.data());
        const __mmask32 ok = _mm512_test_epi16_mask(_mm512_movm_epi8(valide), _mm512_set1_epi16(0xFF));
        const Vettore bassi = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(codici));
        const Vettore alti = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(codici, 1));
        const auto cerca = [parole](Vettore punti, __mmask16 quali) {
            const Vettore parola = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), quali,
                                                               _mm512_srli_epi32(punti, 5), parole, sizeof(int));
            const Vettore bit = _mm512_sllv_epi32(_mm512_set1_epi32(1), _mm512_and_si512(punti, _mm512_set1_epi32(31)));
            return static_cast<Maschera>(_mm512_mask_test_epi32_mask(quali, parola, bit));
        };
        return cerca(bassi, static_cast<__mmask16>(ok)) | cerca(alti, static_cast<__mmask16>(ok >> 16U)) << 16U;
    }

    static Vettore zero() { return _mm512_setzero_si512(); }
    static std::int64_t somma(Vettore contatori) { return _mm512_reduce_add_epi64(_mm512_sad_epu8(contatori, zero())); }

    // Byte classes by their nibbles, as in the AVX2 kernel.
    static Classi classifica(const unsigned char* p, Vettore& vocali, Vettore& lettere) {
        const Vettore v = carica(p);
        const Vettore nibble = ripeti(0x0F);
        const auto tabella16 = [](const std::uint8_t* byte) {
            return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(byte)));
        };
        const Vettore classi =
            _mm512_and_si512(_mm512_shuffle_epi8(tabella16(tabelleNibble.basso.data()), _mm512_and_si512(v, nibble)),
                             _mm512_shuffle_epi8(tabella16(tabelleNibble.alto.data()),
                                                 _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble)));
        const Vettore uno = ripeti(1);
        vocali = _mm512_mask_add_epi8(vocali, _mm512_test_epi8_mask(classi, ripeti(bitVocali)), vocali, uno);
        lettere = _mm512_mask_add_epi8(lettere, _mm512_test_epi8_mask(classi, ripeti(bitLettere)), lettere, uno);
        const Maschera teste = nellIntervallo(v, 0xC2, 0x3E);
        if (teste == 0) return {0, 0};
        return {teste, _mm512_mask_test_epi8_mask(teste, classi, ripeti(bitSempre))};
    }
};

}  // namespace

Conteggio contaAvx512(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Avx512>(p, n); }

std::size_t contaCaratteriAvx512(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Avx512>(p, n);
}

std::size_t primoForseSpazioAvx512(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Avx512>(p, n);
}

}  // namespace lettrino::nucleo

#endif
