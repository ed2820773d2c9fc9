// The SSE2 kernels, the x86-64 baseline: 16 bytes at a time.

#if defined(__x86_64__)

#include <emmintrin.h>

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

struct Sse2 {
    using Vettore = __m128i;
    using Confronto = __m128i;
    using Maschera = std::uint32_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);
    static constexpr int registri = 16;

    static Vettore carica(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const Vettore*>(p)); }
    static Vettore ripeti(unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static Maschera maschera(Vettore v) { return static_cast<Maschera>(_mm_movemask_epi8(v)); }

    // Bytes in [minimo, minimo + quanti): shifted so that the range starts
    // at the lowest signed byte, then one signed compare.
    static Vettore nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm_cmplt_epi8(spostato, ripeti(static_cast<unsigned char>(0x80 + quanti)));
    }
    static Vettore e(Vettore a, Vettore b) { return _mm_and_si128(a, b); }
    static Vettore o(Vettore a, Vettore b) { return _mm_or_si128(a, b); }
    static Vettore eNon(Vettore a, Vettore b) { return _mm_andnot_si128(b, a); }
    static Vettore uguale(Vettore v, unsigned char b) { return _mm_cmpeq_epi8(v, ripeti(b)); }
    static Vettore ugualiSotto(Vettore v, unsigned char m, Vettore w) {
        return _mm_cmpeq_epi8(_mm_and_si128(v, ripeti(m)), w);
    }
    static constexpr bool tuttiDue = false;
    static constexpr bool righe = false;  // no byte shuffles before SSSE3
    struct Riga {};

    static Vettore zero() { return _mm_setzero_si128(); }
    using Contatore = Vettore;
    static Contatore contatore() { return zero(); }
    static std::int64_t somma(Vettore contatori) {
        const Vettore parziali = _mm_sad_epu8(contatori, zero());
        return _mm_cvtsi128_si64(parziali) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(parziali, parziali));
    }

    // The compares give 0xFF, that is -1, for each member: subtracting counts.
    static Vettore conta(Vettore contatori, Confronto c) { return _mm_sub_epi8(contatori, c); }
    static bool ascii(Vettore v) { return maschera(v) == 0; }
    static constexpr bool eccezioniMai = false;
    // No lead is taken for one of letters always (see classifica): none to overturn.
    static Confronto eccezioni(Vettore /*v*/, Vettore /*uno*/) { return zero(); }
    static Teste<Sse2> classifica(Vettore v, Vettore& vocali, Vettore& lettere) {
        const Vettore vocale = _mm_or_si128(_mm_or_si128(uguale(v, 'a'), uguale(v, 'e')),
                                            _mm_or_si128(_mm_or_si128(uguale(v, 'i'), uguale(v, 'o')), uguale(v, 'u')));
        vocali = conta(vocali, vocale);
        lettere = conta(lettere, nellIntervallo(_mm_or_si128(v, ripeti(0x20)), 'a', 26));
        return testeDaIntervalli<Sse2>(v, zero());
    }
};

}  // namespace

Conteggio contaSse2(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Sse2>(p, n); }

std::size_t contaCaratteriSse2(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Sse2>(p, n);
}

std::size_t primoForseSpazioSse2(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Sse2>(p, n);
}

}  // namespace lettrino::nucleo

#endif
