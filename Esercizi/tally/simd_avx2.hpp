#pragma once

// The vector operations of AVX2 (see vettori.hpp): 32 bytes at a time,
// lookups of 16 bytes within each 128-bit half (vpshufb), and a Tabella of
// 8 rows of code points in four of them, one for each quarter of a row.

#include <immintrin.h>

#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

struct Avx2 {
    using Vettore = __m256i;
    using Confronto = __m256i;
    using Maschera = std::uint32_t;
    using Contatore = Vettore;
    static constexpr std::size_t larghezza = sizeof(Vettore);
    static constexpr bool cercaByte = true;
    static constexpr bool permutaByte = false;
    static constexpr unsigned quanteFile = 8;
    using Tabella = TabellaInQuarti<Avx2>;
    struct Tabella32 {
        Vettore basso;
        Vettore alto;
    };

    static Vettore carica(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const Vettore*>(p)); }
    static Vettore ripeti(unsigned char b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static Vettore zero() { return _mm256_setzero_si256(); }
    static Confronto nessuno() { return zero(); }
    static Maschera maschera(Vettore v) { return static_cast<Maschera>(_mm256_movemask_epi8(v)); }

    static Vettore uguale(Vettore v, unsigned char b) { return _mm256_cmpeq_epi8(v, ripeti(b)); }
    static Vettore uguali(Vettore a, Vettore b) { return _mm256_cmpeq_epi8(a, b); }
    static Vettore ugualiSotto(Vettore v, unsigned char m, Vettore w) {
        return _mm256_cmpeq_epi8(_mm256_and_si256(v, ripeti(m)), w);
    }
    // One signed compare, as in Sse2.
    static Vettore nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm256_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm256_cmpgt_epi8(ripeti(static_cast<unsigned char>(0x80 + quanti)), spostato);
    }
    // Continuation bytes are the only ones below 0xC0 as signed bytes.
    static Confronto continuazioni(Vettore v) { return _mm256_cmpgt_epi8(ripeti(0xC0), v); }
    static Confronto almenoAlti(Vettore v, unsigned char b) { return _mm256_cmpgt_epi8(v, ripeti(static_cast<unsigned char>(b - 1))); }
    static Vettore e(Vettore a, Vettore b) { return _mm256_and_si256(a, b); }
    static Vettore o(Vettore a, Vettore b) { return _mm256_or_si256(a, b); }
    static Vettore eNon(Vettore a, Vettore b) { return _mm256_andnot_si256(b, a); }
    static bool ascii(Vettore v) { return maschera(v) == 0; }
    static bool dentro(Confronto a, Confronto b) { return _mm256_testc_si256(b, a) != 0; }

    static Contatore contatore() { return zero(); }
    static Vettore conta(Vettore contatori, Confronto c) { return _mm256_sub_epi8(contatori, c); }
    static std::int64_t somma(Vettore contatori) {
        const Vettore parziali = _mm256_sad_epu8(contatori, zero());
        const __m128i meta = _mm_add_epi64(_mm256_castsi256_si128(parziali), _mm256_extracti128_si256(parziali, 1));
        return _mm_cvtsi128_si64(meta) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(meta, meta));
    }

    // vpshufb looks up within each 128-bit half, hence the table in both.
    static Vettore tabella16(const std::uint8_t* p) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static Vettore cerca16(Vettore t, Vettore i) { return _mm256_shuffle_epi8(t, i); }
    // The 16-bit shifts move bits across bytes only where the masks drop them.
    static Vettore nibbleAlto(Vettore v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), ripeti(0x0F)); }
    static Vettore nibbleBasso(Vettore v) { return _mm256_and_si256(v, ripeti(0x0F)); }
    // A class's bits, whichever is set, as 1.
    static Vettore contaBit(Vettore contatori, Vettore v, std::uint8_t bit) {
        return _mm256_add_epi8(contatori, _mm256_min_epu8(_mm256_and_si256(v, ripeti(bit)), ripeti(1)));
    }
    // bit is below the sign bit: one signed compare with 0 tells it.
    static Confronto conBit(Vettore v, std::uint8_t bit) {
        return _mm256_cmpgt_epi8(_mm256_and_si256(v, ripeti(bit)), zero());
    }
    static Confronto conBitDi(Vettore v, Vettore bit) { return _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit); }
    // Byte by byte, x <= y as unsigned bytes.
    static Confronto nonOltre(Vettore x, Vettore y) { return _mm256_cmpeq_epi8(_mm256_min_epu8(x, y), x); }
    static Vettore meno(Vettore a, Vettore b) { return _mm256_sub_epi8(a, b); }
    static Confronto conBitAlto(Vettore v) { return _mm256_cmpgt_epi8(zero(), v); }
    static Confronto sotto80(Vettore v) { return _mm256_cmpgt_epi8(v, ripeti(0xFF)); }
    static Confronto diversi(Confronto a, Confronto b) { return _mm256_xor_si256(a, b); }
    static Confronto comeConfronto(Vettore v) { return v; }
    static Vettore soloDove(Confronto c, Vettore v) { return _mm256_and_si256(c, v); }

    static Tabella32 tabella32(const std::uint8_t* p) { return {tabella16(p), tabella16(p + 16)}; }
    // blendv reads the high bit of each byte of its mask: bit, shifted there.
    static Vettore scegliPerBit(Vettore y, std::uint8_t bit, Vettore a, Vettore b) {
        return _mm256_blendv_epi8(a, b, _mm256_slli_epi16(y, 7 - __builtin_ctz(bit)));
    }
    // Entry i & 31, from the low nibble and bit 4 of i.
    static Vettore cerca32(const Tabella32& t, Vettore i, Vettore nibbleBassoI) {
        return scegliPerBit(i, 0x10, cerca16(t.basso, nibbleBassoI), cerca16(t.alto, nibbleBassoI));
    }
    static Tabella tabella(const std::uint64_t* file) { return tabellaInQuarti<Avx2>(file); }
    static Confronto inFila(const Tabella& t, Vettore fila, Vettore y) { return inFilaPerQuarti<Avx2>(t, fila, y); }
};
static_assert(CercaByte<Avx2> && !Avx2::permutaByte);

}  // namespace
}  // namespace lettrino
