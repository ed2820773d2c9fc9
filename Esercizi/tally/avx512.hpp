#pragma once

// The vector operations of the AVX-512 kernels (F and BW), for the files
// compiled for them: 64 bytes at a time, a block a vector, compares into
// mask registers. With VBMI a window is 1024 code points, one vpermi2b over
// 128 bytes, and the byte classes one vpermi2b too; without, a window is 256
// code points in two vpshufb tables (see nucleo_avx2.cpp), and the classes
// come from the nibbles, as in the other kernels.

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

#include <bit>

#include "vettoriale.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettoriale.hpp

// For VBMI, the byte classes of tabelleNibble, and the kinds of Teste, by
// one lookup of a byte's low seven bits: entry j holds whether j is a vowel
// and a letter, and which kinds of lead 0x80 | j is; the byte's high bit
// tells which of the two holds.
constexpr std::uint8_t bitVocale = 0x01;
constexpr std::uint8_t bitLettera = 0x02;
constexpr std::uint8_t bitCorta = 0x04;
constexpr std::uint8_t bitTre = 0x08;
constexpr std::uint8_t bitQuattro = 0x10;
constexpr std::uint8_t bitSempreLettera = 0x80;

constexpr Tavola<std::uint8_t, 128> calcolaClassiSette() {
    Tavola<std::uint8_t, 128> t;
    for (unsigned j = 0; j < 128; ++j) {
        const unsigned testa = 0x80U | j;
        t[j] = static_cast<std::uint8_t>((eVocale(j) ? bitVocale : 0U) | (eLettera(j) ? bitLettera : 0U) |
                                         (testa >= 0xC2 && testa < 0xF0 ? bitCorta : 0U) |
                                         (testa >= 0xE0 && testa < 0xF0 ? bitTre : 0U) |
                                         (testa >= 0xF0 && testa < 0xF5 ? bitQuattro : 0U) |
                                         (sempreLettera(testa) ? bitSempreLettera : 0U));
    }
    return t;
}
alignas(64) constexpr Tavola<std::uint8_t, 128> classiSette = calcolaClassiSette();

// For VBMI, entry j: the second byte that overturns the kind of lead
// 0xC0 | j (see eccezioni), or 0.
constexpr Tavola<std::uint8_t, 64> calcolaSecondiEccezionali() {
    Tavola<std::uint8_t, 64> t;
    t[testaIdeogrammi & 0x3FU] = secondoEsagrammi;
    t[testaPunteggiatura & 0x3FU] = secondoPunteggiatura;
    return t;
}
alignas(64) constexpr Tavola<std::uint8_t, 64> secondiEccezionali = calcolaSecondiEccezionali();

alignas(64) constexpr Tavola<std::uint8_t, 64> bitNelByte64 = calcolaBitNelByte<64>();  // for vpermb

template <bool vbmi>
struct Avx512 {
    using Vettore = __m512i;
    using Confronto = __mmask64;
    using Maschera = std::uint64_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);
    static constexpr int registri = 32;

    static Vettore carica(const unsigned char* p) { return _mm512_loadu_si512(p); }
    static Vettore ripeti(unsigned char b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    static Maschera maschera(Confronto c) { return c; }

    // One signed compare after a shift (see Sse2), which the continuation
    // bytes, at 0x80, do without.
    static Confronto nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm512_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm512_cmplt_epi8_mask(spostato, ripeti(static_cast<unsigned char>(0x80 + quanti)));
    }
    static Confronto e(Confronto a, Confronto b) { return a & b; }
    static Confronto o(Confronto a, Confronto b) { return a | b; }
    static Confronto eNon(Confronto a, Confronto b) { return a & ~b; }
    static Confronto uguale(Vettore v, unsigned char b) { return _mm512_cmpeq_epi8_mask(v, ripeti(b)); }
    static Confronto ugualiSotto(Vettore v, unsigned char m, Vettore w) {
        return _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, ripeti(m)), w);
    }

    // With VBMI, where bit y & 7 of row x & 15 of 128 bytes is: the index
    // of its byte, and the bit. vpermb and vpermi2b read the low six and
    // seven bits of their indices: the bits above need no mask.
    struct Posto {
        Vettore indici;
        Vettore bit;
    };
    static Posto postoNellaRiga(Vettore x, Vettore y)
        requires vbmi
    {
        return {_mm512_ternarylogic_epi32(_mm512_slli_epi16(x, 3), _mm512_srli_epi16(y, 3), ripeti(0x78),
                                          0xE4),  // x << 3 where 0x78, y >> 3 elsewhere
                _mm512_permutexvar_epi8(y, _mm512_load_si512(bitNelByte64.data()))};
    }

    // With VBMI, the 256 bytes of the letters of U+0000-U+07FF, 32 rows of
    // 64, and so of every two-byte sequence, in two pairs of vpermi2b
    // tables: random bytes, whose sequences no window holds, need no lookups
    // one at a time for those.
    static constexpr bool tuttiDue = vbmi;
    static Confronto lettereDue(Vettore v, Vettore uno)
        requires vbmi
    {
        const auto* bmp = reinterpret_cast<const std::uint8_t*>(lettereBmp.data());
        static_assert(std::endian::native == std::endian::little);  // a row's bytes, the first lowest
        const Posto posto = postoNellaRiga(v, uno);
        const Vettore primi =
            _mm512_permutex2var_epi8(_mm512_load_si512(bmp), posto.indici, _mm512_load_si512(bmp + 64));
        const Vettore ultimi =
            _mm512_permutex2var_epi8(_mm512_load_si512(bmp + 128), posto.indici, _mm512_load_si512(bmp + 192));
        const Confronto daD0 = _mm512_test_epi8_mask(v, ripeti(0x10));  // rows 16-31
        return _mm512_test_epi8_mask(_mm512_mask_blend_epi8(daD0, primi, ultimi), posto.bit);
    }

    static constexpr bool righe = true;
    static constexpr unsigned puntiRiga = vbmi ? 1024 : 256;
    struct Riga {
        Vettore basso;
        Vettore alto;
    };
    static Vettore tabella16(const std::uint8_t* r) {
        return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)));
    }
    static Riga riga(const std::uint8_t* r) {
        if constexpr (vbmi) {
            return {_mm512_loadu_si512(r), _mm512_loadu_si512(r + 64)};
        } else {
            return {tabella16(r), tabella16(r + 16)};
        }
    }
    // The 16-bit shifts move bits across bytes only where the masks drop
    // them. Without VBMI, an index of 0-31 is moved to 0x70-0x8F for the
    // first table (0x80 and up give 0) and less 16 for the second.
    static Confronto inRiga(const Riga& r, Vettore x, Vettore y) {
        if constexpr (vbmi) {
            const Posto posto = postoNellaRiga(x, y);
            return _mm512_test_epi8_mask(_mm512_permutex2var_epi8(r.basso, posto.indici, r.alto), posto.bit);
        } else {
            const Vettore bit = _mm512_shuffle_epi8(tabella16(bitNelByte.data()), _mm512_and_si512(y, ripeti(7)));
            const Vettore basso = _mm512_and_si512(_mm512_srli_epi16(y, 3), ripeti(7));
            const Vettore indici = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(x, ripeti(3)), 3), basso);
            const Vettore byte = _mm512_or_si512(_mm512_shuffle_epi8(r.basso, _mm512_adds_epu8(indici, ripeti(0x70))),
                                                 _mm512_shuffle_epi8(r.alto, _mm512_sub_epi8(indici, ripeti(16))));
            return _mm512_test_epi8_mask(byte, bit);
        }
    }

    static Vettore zero() { return _mm512_setzero_si512(); }
    // The consonants beyond ASCII in an integer, by the bits of the masks:
    // the vector units, which set the pace, do one operation less per count,
    // and the integer units, seldom busy, take it. (ASCII counted so too
    // came out no faster, and random bytes, whose lookups keep the integer
    // units busy, slower.)
    using Contatore = std::int64_t;
    static Contatore contatore() { return 0; }
    static std::int64_t somma(Contatore contatore) { return contatore; }
    static std::int64_t somma(Vettore contatori) { return _mm512_reduce_add_epi64(_mm512_sad_epu8(contatori, zero())); }
    static Contatore conta(Contatore contatore, Confronto c) { return contatore + uni(c); }
    static bool ascii(Vettore v) { return _mm512_movepi8_mask(v) == 0; }
    // With VBMI, the second byte each lead would need, by vpermb: other
    // bytes, and leads with none, get garbage or 0, which the lead kinds
    // that eccezioni is used with, or a second byte that is no continuation,
    // make harmless.
    static constexpr bool eccezioniMai = vbmi;
    static Confronto eccezioni(Vettore v, Vettore uno) {
        if constexpr (vbmi) {
            return _mm512_cmpeq_epi8_mask(uno, _mm512_permutexvar_epi8(v, _mm512_load_si512(secondiEccezionali.data())));
        } else {
            return esagrammi<Avx512>(v, uno);
        }
    }
    // Byte classes by classiSette with VBMI, else by their nibbles, as in the
    // AVX2 kernel.
    static Teste<Avx512> classifica(Vettore v, Vettore& vocali, Vettore& lettere) {
        if constexpr (vbmi) {
            const Vettore classi = _mm512_permutex2var_epi8(_mm512_load_si512(classiSette.data()), v,
                                                            _mm512_load_si512(classiSette.data() + 64));
            const Confronto alti = _mm512_movepi8_mask(v);
            const Vettore uno = ripeti(1);
            static_assert(bitVocale == 1 && bitLettera == 2);
            vocali = _mm512_mask_add_epi8(vocali, ~alti, vocali, _mm512_and_si512(classi, uno));
            lettere = _mm512_mask_add_epi8(lettere, ~alti, lettere, _mm512_and_si512(_mm512_srli_epi16(classi, 1), uno));
            const auto teste = [&](std::uint8_t bit) { return _mm512_mask_test_epi8_mask(alti, classi, ripeti(bit)); };
            return {teste(bitSempreLettera), teste(bitCorta), teste(bitTre), teste(bitQuattro)};
        }
        const Vettore nibble = ripeti(0x0F);
        const Vettore classi =
            _mm512_and_si512(_mm512_shuffle_epi8(tabella16(tabelleNibble.basso.data()), _mm512_and_si512(v, nibble)),
                             _mm512_shuffle_epi8(tabella16(tabelleNibble.alto.data()),
                                                 _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble)));
        // A class's bits, whichever is set, as 1: no mask register on the ASCII path.
        const auto uno = [&classi](std::uint8_t bit) {
            return _mm512_min_epu8(_mm512_and_si512(classi, ripeti(bit)), ripeti(1));
        };
        vocali = _mm512_add_epi8(vocali, uno(bitVocali));
        lettere = _mm512_add_epi8(lettere, uno(bitLettere));
        return testeDaIntervalli<Avx512>(v, _mm512_test_epi8_mask(classi, ripeti(bitSempre)));
    }
};

}  // namespace
}  // namespace lettrino
