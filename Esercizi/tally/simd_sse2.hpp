#pragma once

// The vector operations of SSE2, the x86-64 baseline (see vettori.hpp):
// 16 bytes at a time, no byte lookups (they came with SSSE3).

#include <emmintrin.h>

#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

struct Sse2 {
    using Vettore = __m128i;
    using Confronto = __m128i;
    using Maschera = std::uint32_t;
    using Contatore = Vettore;
    static constexpr std::size_t larghezza = sizeof(Vettore);
    static constexpr bool cercaByte = false;
    struct Tabella {};
    static constexpr bool permutaByte = false;

    static Vettore carica(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const Vettore*>(p)); }
    static Vettore ripeti(unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static Vettore zero() { return _mm_setzero_si128(); }
    static Confronto nessuno() { return zero(); }
    static Maschera maschera(Vettore v) { return static_cast<Maschera>(_mm_movemask_epi8(v)); }

    static Vettore uguale(Vettore v, unsigned char b) { return _mm_cmpeq_epi8(v, ripeti(b)); }
    static Vettore uguali(Vettore a, Vettore b) { return _mm_cmpeq_epi8(a, b); }
    static Vettore ugualiSotto(Vettore v, unsigned char m, Vettore w) {
        return _mm_cmpeq_epi8(_mm_and_si128(v, ripeti(m)), w);
    }
    // Shifted so that the range starts at the lowest signed byte, then one
    // signed compare.
    static Vettore nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm_cmplt_epi8(spostato, ripeti(static_cast<unsigned char>(0x80 + quanti)));
    }
    static Vettore e(Vettore a, Vettore b) { return _mm_and_si128(a, b); }
    static Vettore o(Vettore a, Vettore b) { return _mm_or_si128(a, b); }
    static Vettore eNon(Vettore a, Vettore b) { return _mm_andnot_si128(b, a); }
    // Continuation bytes are the only ones below 0xC0 as signed bytes.
    static Confronto continuazioni(Vettore v) { return _mm_cmplt_epi8(v, ripeti(0xC0)); }
    static Confronto almenoAlti(Vettore v, unsigned char b) { return _mm_cmpgt_epi8(v, ripeti(static_cast<unsigned char>(b - 1))); }
    static bool ascii(Vettore v) { return maschera(v) == 0; }
    static bool dentro(Confronto a, Confronto b) { return maschera(_mm_andnot_si128(b, a)) == 0; }

    static Contatore contatore() { return zero(); }
    // The compares give 0xFF, that is -1, for each member: subtracting counts.
    static Vettore conta(Vettore contatori, Confronto c) { return _mm_sub_epi8(contatori, c); }
    static std::int64_t somma(Vettore contatori) {
        const Vettore parziali = _mm_sad_epu8(contatori, zero());
        return _mm_cvtsi128_si64(parziali) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(parziali, parziali));
    }
};
static_assert(Vettoriale<Sse2> && !Sse2::cercaByte);

}  // namespace
}  // namespace lettrino
