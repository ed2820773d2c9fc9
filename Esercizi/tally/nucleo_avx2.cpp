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
    static constexpr int registri = 16;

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
    static Vettore ugualiSotto(Vettore v, unsigned char m, Vettore w) {
        return _mm256_cmpeq_epi8(_mm256_and_si256(v, ripeti(m)), w);
    }
    // vpshufb looks up within each 128-bit half, hence the table in both.
    static Vettore tabella16(const std::uint8_t* byte) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(byte)));
    }
    static Vettore cerca(Vettore tabella, Vettore indici) { return _mm256_shuffle_epi8(tabella, indici); }

    // Rows of 256 code points, two vpshufb tables: an index of 0-31, moved
    // to 0x70-0x8F for the first (0x80 and up give 0) and less 16 for the
    // second (the same below 0).
    static constexpr bool tuttiDue = false;
    static constexpr bool righe = true;
    static constexpr unsigned puntiRiga = 256;
    struct Riga {
        Vettore basso;
        Vettore alto;
    };
    static Riga riga(const std::uint8_t* r) { return {tabella16(r), tabella16(r + 16)}; }
    // The 16-bit shifts move bits across bytes only where the masks drop them.
    static Confronto inRiga(const Riga& r, Vettore x, Vettore y) {
        const Vettore indici = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(x, ripeti(3)), 3),
                                               _mm256_and_si256(_mm256_srli_epi16(y, 3), ripeti(7)));
        const Vettore byte = _mm256_or_si256(cerca(r.basso, _mm256_adds_epu8(indici, ripeti(0x70))),
                                             cerca(r.alto, _mm256_sub_epi8(indici, ripeti(16))));
        const Vettore bit = cerca(tabella16(bitNelByte.data()), _mm256_and_si256(y, ripeti(7)));
        return _mm256_cmpeq_epi8(_mm256_and_si256(byte, bit), bit);
    }

    static Vettore zero() { return _mm256_setzero_si256(); }
    using Contatore = Vettore;
    static Contatore contatore() { return zero(); }
    static std::int64_t somma(Vettore contatori) {
        const Vettore parziali = _mm256_sad_epu8(contatori, zero());
        const __m128i meta = _mm_add_epi64(_mm256_castsi256_si128(parziali), _mm256_extracti128_si256(parziali, 1));
        return _mm_cvtsi128_si64(meta) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(meta, meta));
    }

    static Vettore conta(Vettore contatori, Confronto c) { return _mm256_sub_epi8(contatori, c); }
    static bool ascii(Vettore v) { return maschera(v) == 0; }
    static constexpr bool eccezioniMai = false;
    static Confronto eccezioni(Vettore v, Vettore uno) { return esagrammi<Avx2>(v, uno); }
    static Teste<Avx2> classifica(Vettore v, Vettore& vocali, Vettore& lettere) {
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
        // Its bits are below the sign bit: one signed compare tells them.
        static_assert(bitSempre < 0x80);
        return testeDaIntervalli<Avx2>(v, _mm256_cmpgt_epi8(_mm256_and_si256(classi, ripeti(bitSempre)), zero()));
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
