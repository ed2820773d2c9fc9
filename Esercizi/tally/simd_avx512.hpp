#pragma once

// The vector operations of AVX-512 F and BW, and with VBMI (see
// vettori.hpp): 64 bytes at a time, a block a vector, compares into mask
// registers. Without VBMI the lookups are those of AVX2, 16 bytes within
// each 128-bit lane, and a Tabella 8 rows in four of them; with VBMI any
// byte of 64 in one register (vpermb) or of 128 in two (vpermi2b), and a
// Tabella 16 rows in two.

// GCC 12 warns that its own headers read an uninitialized vector, the
// undefined one (__Y = __Y) they start some intrinsics from: "may be" with
// -O2, "is used" with -Os and -Og.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <type_traits>

#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

template <bool vbmi>
struct Avx512 {
    using Vettore = __m512i;
    using Confronto = __mmask64;
    using Maschera = std::uint64_t;
    // The consonants beyond ASCII in an integer, by the bits of the masks:
    // the vector units, which set the pace, do one operation less per count,
    // and the integer units, seldom busy, take it. (ASCII counted so too
    // came out no faster, and random bytes, whose lookups keep the integer
    // units busy, slower.)
    using Contatore = std::int64_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);
    static constexpr bool cercaByte = true;
    static constexpr bool permutaByte = vbmi;
    static constexpr unsigned quanteFile = vbmi ? 16 : 8;
    // With VBMI the rows' bytes as they are, 8 a row; without, four quarters
    // as in Avx2.
    struct TabellaInFile {
        Vettore parti[2];
    };
    using Tabella = std::conditional_t<vbmi, TabellaInFile, TabellaInQuarti<Avx512>>;
    // With VBMI one register, the table twice over, for vpermb; without,
    // two, as in Avx2.
    struct Tabella32 {
        Vettore parti[vbmi ? 1 : 2];
    };

    static Vettore carica(const unsigned char* p) { return _mm512_loadu_si512(p); }
    static Vettore ripeti(unsigned char b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    static Vettore zero() { return _mm512_setzero_si512(); }
    static Confronto nessuno() { return 0; }
    static Maschera maschera(Confronto c) { return c; }

    static Confronto uguale(Vettore v, unsigned char b) { return _mm512_cmpeq_epi8_mask(v, ripeti(b)); }
    static Confronto uguali(Vettore a, Vettore b) { return _mm512_cmpeq_epi8_mask(a, b); }
    static Confronto ugualiSotto(Vettore v, unsigned char m, Vettore w) {
        return _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, ripeti(m)), w);
    }
    // One signed compare after a shift (see Sse2), which the continuation
    // bytes, at 0x80, do without.
    static Confronto nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm512_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm512_cmplt_epi8_mask(spostato, ripeti(static_cast<unsigned char>(0x80 + quanti)));
    }
    // Continuation bytes are the only ones below 0xC0 as signed bytes.
    static Confronto continuazioni(Vettore v) { return _mm512_cmplt_epi8_mask(v, ripeti(0xC0)); }
    static Confronto almenoAlti(Vettore v, unsigned char b) { return _mm512_cmpgt_epi8_mask(v, ripeti(static_cast<unsigned char>(b - 1))); }
    static Confronto e(Confronto a, Confronto b) { return a & b; }
    static Confronto o(Confronto a, Confronto b) { return a | b; }
    static Confronto eNon(Confronto a, Confronto b) { return a & ~b; }
    static Confronto diversi(Confronto a, Confronto b) { return a ^ b; }
    static Vettore e(Vettore a, Vettore b) { return _mm512_and_si512(a, b); }
    static Vettore o(Vettore a, Vettore b) { return _mm512_or_si512(a, b); }
    static bool ascii(Vettore v) { return _mm512_movepi8_mask(v) == 0; }
    static bool dentro(Confronto a, Confronto b) { return (a & ~b) == 0; }

    static Contatore contatore() { return 0; }
    static Contatore conta(Contatore contatore, Confronto c) { return contatore + quantiBit(c); }
    static std::int64_t somma(Contatore contatore) { return contatore; }
    static std::int64_t somma(Vettore contatori) { return _mm512_reduce_add_epi64(_mm512_sad_epu8(contatori, zero())); }

    static Vettore tabella16(const std::uint8_t* p) {
        return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static Vettore cerca16(Vettore t, Vettore i) { return _mm512_shuffle_epi8(t, i); }
    // The 16-bit shifts move bits across bytes only where the masks drop
    // them.
    static Vettore nibbleAlto(Vettore v) { return _mm512_and_si512(_mm512_srli_epi16(v, 4), ripeti(0x0F)); }
    static Vettore nibbleBasso(Vettore v) { return _mm512_and_si512(v, ripeti(0x0F)); }
    // A class's bits, whichever is set, as 1: no mask register on the ASCII path.
    static Vettore contaBit(Vettore contatori, Vettore v, std::uint8_t bit) {
        return _mm512_add_epi8(contatori, _mm512_min_epu8(_mm512_and_si512(v, ripeti(bit)), ripeti(1)));
    }
    static Confronto conBit(Vettore v, std::uint8_t bit) { return _mm512_test_epi8_mask(v, ripeti(bit)); }
    static Confronto conBitDi(Vettore v, Vettore bit) { return _mm512_test_epi8_mask(v, bit); }
    static Confronto conBitAlto(Vettore v) { return _mm512_movepi8_mask(v); }
    static Confronto sotto80(Vettore v) { return ~_mm512_movepi8_mask(v); }
    static Confronto nonOltre(Vettore x, Vettore y) { return _mm512_cmple_epu8_mask(x, y); }
    static Vettore meno(Vettore a, Vettore b) { return _mm512_sub_epi8(a, b); }
    static Confronto comeConfronto(Vettore v) { return _mm512_movepi8_mask(v); }
    static Vettore soloDove(Confronto c, Vettore v) { return _mm512_maskz_mov_epi8(c, v); }

    static Tabella32 tabella32(const std::uint8_t* p) {
        if constexpr (vbmi) {
            return {{_mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)))}};
        } else {
            return {{tabella16(p), tabella16(p + 16)}};
        }
    }
    static Vettore scegliPerBit(Vettore y, std::uint8_t bit, Vettore a, Vettore b) {
        return _mm512_mask_blend_epi8(conBit(y, bit), a, b);
    }
    static Vettore cerca32(const Tabella32& t, Vettore i, Vettore nibbleBassoI) {
        if constexpr (vbmi) {
            return _mm512_permutexvar_epi8(i, t.parti[0]);
        } else {
            return scegliPerBit(i, 0x10, cerca16(t.parti[0], nibbleBassoI), cerca16(t.parti[1], nibbleBassoI));
        }
    }

    static Tabella tabella(const std::uint64_t* file) {
        if constexpr (vbmi) {
            return {{_mm512_loadu_si512(file), _mm512_loadu_si512(file + 8)}};
        } else {
            return tabellaInQuarti<Avx512>(file);
        }
    }
    // With VBMI, the byte of the place in the row, by vpermi2b, which reads
    // the low seven bits of its indices (fila << 3 where 0x78, y >> 3
    // elsewhere, by one ternary-logic select), and its bit by vpermb, which
    // reads the low six; without, as in Avx2.
    static Vettore byteFila(const Tabella& t, Vettore fila, Vettore y) requires vbmi {
        const Vettore indici =
            _mm512_ternarylogic_epi32(_mm512_slli_epi16(fila, 3), _mm512_srli_epi16(y, 3), ripeti(0x78), 0xE4);
        return _mm512_permutex2var_epi8(t.parti[0], indici, t.parti[1]);
    }
    static Vettore bitFila(Vettore y) requires vbmi {
        return _mm512_permutexvar_epi8(y, _mm512_load_si512(bitNelByte64.data()));
    }
    static Confronto inFila(const Tabella& t, Vettore fila, Vettore y) {
        if constexpr (vbmi) {
            return _mm512_test_epi8_mask(byteFila(t, fila, y), bitFila(y));
        } else {
            return inFilaPerQuarti<Avx512>(t, fila, y);
        }
    }

    static Tabella tabella128(const std::uint8_t* p) requires vbmi {
        return {{_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64)}};
    }
    static Vettore cerca128(const Tabella& t, Vettore i) requires vbmi {
        return _mm512_permutex2var_epi8(t.parti[0], i, t.parti[1]);
    }
    static Confronto alti(Vettore v) { return _mm512_movepi8_mask(v); }
    static Confronto non(Confronto c) { return ~c; }
    static Vettore sommaDove(Vettore contatori, Confronto c, Vettore v) {
        return _mm512_mask_add_epi8(contatori, c, contatori, v);
    }
    static Confronto conBitDove(Confronto c, Vettore v, std::uint8_t bit) {
        return _mm512_mask_test_epi8_mask(c, v, ripeti(bit));
    }
    static Vettore destra16(Vettore v, int n) { return _mm512_srli_epi16(v, n); }
    static Vettore scegli(Confronto c, Vettore a, Vettore b) { return _mm512_mask_blend_epi8(c, a, b); }
};
static_assert(CercaByte<Avx512<false>> && !Avx512<false>::permutaByte);
static_assert(PermutaByte<Avx512<true>>);

}  // namespace
}  // namespace lettrino
