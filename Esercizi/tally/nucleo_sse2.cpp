// The SSE2 kernels, the x86-64 baseline: 16 bytes at a time.

#include <emmintrin.h>

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

struct Sse2 {
    using Vettore = __m128i;
    static constexpr std::size_t larghezza = sizeof(Vettore);

    static Vettore carica(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const Vettore*>(p)); }
    static Vettore ripeti(unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static std::uint32_t maschera(Vettore v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }

    // Bytes in [minimo, minimo + quanti): shifted so that the range starts
    // at the lowest signed byte, then one signed compare.
    static Vettore nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        const Vettore spostato = _mm_sub_epi8(v, ripeti(static_cast<unsigned char>(minimo + 0x80)));
        return _mm_cmplt_epi8(spostato, ripeti(static_cast<unsigned char>(0x80 + quanti)));
    }
    static Vettore uguale(Vettore v, unsigned char b) { return _mm_cmpeq_epi8(v, ripeti(b)); }

    static Classi classifica(const unsigned char* p) {
        const Vettore v = carica(p);
        const Vettore vocali = _mm_or_si128(_mm_or_si128(uguale(v, 'a'), uguale(v, 'e')),
                                            _mm_or_si128(_mm_or_si128(uguale(v, 'i'), uguale(v, 'o')), uguale(v, 'u')));
        const Vettore lettere = nellIntervallo(_mm_or_si128(v, ripeti(0x20)), 'a', 26);
        return {maschera(vocali), maschera(lettere), maschera(nellIntervallo(v, 0xC2, 0x3E)), 0};
    }
    static Sequenze sequenze(const unsigned char* p) {
        const Vettore v = carica(p);
        const Vettore secondo = carica(p + 1);
        const auto continuazioni = [](Vettore x) { return maschera(nellIntervallo(x, 0x80, 0x40)); };
        const std::uint32_t seguito = continuazioni(secondo);
        const std::uint32_t seguitoDue = seguito & continuazioni(carica(p + 2));
        const std::uint32_t seguitoTre = seguitoDue & continuazioni(carica(p + 3));
        // Where the second byte rules a lead out: E0 80-9F and F0 80-8F
        // would be overlong, ED A0-BF a surrogate, F4 90-BF above U+10FFFF.
        const auto con = [&](unsigned char testa, unsigned char minimo, unsigned char quanti) {
            return maschera(uguale(v, testa)) & maschera(nellIntervallo(secondo, minimo, quanti));
        };
        const std::uint32_t esclusi = con(0xE0, 0x80, 0x20) | con(0xED, 0xA0, 0x20) | con(0xF0, 0x80, 0x10) | con(0xF4, 0x90, 0x30);
        return {maschera(nellIntervallo(v, 0xC2, 0x1E)) & seguito,
                maschera(nellIntervallo(v, 0xE0, 0x10)) & seguitoDue & ~esclusi,
                maschera(nellIntervallo(v, 0xF0, 0x05)) & seguitoTre & ~esclusi};
    }
    static Calde calde(const unsigned char*) { return {0, 0}; }  // no byte shuffles before SSSE3
    static std::uint32_t forseSpazi(const unsigned char* p) {
        const Vettore v = carica(p);
        return maschera(_mm_or_si128(_mm_or_si128(nellIntervallo(v, 0x09, 5), uguale(v, 0x20)),
                                     _mm_or_si128(uguale(v, 0xC2), nellIntervallo(v, 0xE1, 3))));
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
