// The NEON kernels, AArch64's baseline (Advanced SIMD is part of every such
// CPU, so nothing is checked at run time): 16 bytes at a time.

#if defined(__aarch64__)

#include <arm_neon.h>

#include <bit>

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

// The lookups below read lettereBmp as bytes in the order x86 reads them.
static_assert(std::endian::native == std::endian::little);

struct Neon {
    using Vettore = uint8x16_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);

    static Vettore carica(const unsigned char* p) { return vld1q_u8(p); }
    static Vettore ripeti(unsigned char b) { return vdupq_n_u8(b); }

    // NEON has no movemask: each byte's high bit, spread to the whole byte,
    // keeps its own bit weight, and each half adds its weights up.
    static std::uint32_t maschera(Vettore v) {
        static constexpr std::uint8_t pesi[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const Vettore bit = vandq_u8(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7)), vld1q_u8(pesi));
        return static_cast<std::uint32_t>(vaddv_u8(vget_low_u8(bit))) |
               (static_cast<std::uint32_t>(vaddv_u8(vget_high_u8(bit))) << 8U);
    }

    // Bytes in [minimo, minimo + quanti): NEON compares unsigned bytes.
    static Vettore nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        return vcltq_u8(vsubq_u8(v, ripeti(minimo)), ripeti(quanti));
    }
    static Vettore o(Vettore a, Vettore b) { return vorrq_u8(a, b); }
    static Vettore uguale(Vettore v, unsigned char b) { return vceqq_u8(v, ripeti(b)); }

    static Vettore zero() { return vdupq_n_u8(0); }
    static std::int64_t somma(Vettore contatori) { return vaddlvq_u8(contatori); }

    // The compares give 0xFF, that is -1, for each member: subtracting counts.
    // Lead bytes whose sequences are all letters by two lookups: the entry
    // of testeSempreLettere for the low nibble, and the bit that entry keeps
    // for the high one (none below C0).
    static Classi classifica(const unsigned char* p, Vettore& vocali, Vettore& lettere) {
        static constexpr std::uint8_t bitAlto[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8};
        const Vettore v = carica(p);
        const Vettore vocale =
            o(o(uguale(v, 'a'), uguale(v, 'e')), o(o(uguale(v, 'i'), uguale(v, 'o')), uguale(v, 'u')));
        vocali = vsubq_u8(vocali, vocale);
        lettere = vsubq_u8(lettere, nellIntervallo(vorrq_u8(v, ripeti(0x20)), 'a', 26));
        if (vmaxvq_u8(v) < 0x80) return {0, 0};  // ASCII: the common case, and the cheap one
        const Vettore basso = vqtbl1q_u8(vld1q_u8(testeSempreLettere.data()), vandq_u8(v, ripeti(0x0F)));
        const Vettore alto = vqtbl1q_u8(vld1q_u8(bitAlto), vshrq_n_u8(v, 4));
        const std::uint32_t teste = maschera(nellIntervallo(v, 0xC2, 0x3E));
        return {teste, maschera(vtstq_u8(basso, alto)) & teste};
    }

    // E3 80-83 xx: the second byte's low two bits and the third's bits 3-5
    // pick one of the 32 bytes of lettereBmp for U+3000-30FF, and the
    // third's low three bits the bit in it.
    static Calde calde(const unsigned char* p) {
        const Vettore secondo = carica(p + 1);
        const std::uint32_t gestite = maschera(vandq_u8(uguale(carica(p), 0xE3), nellIntervallo(secondo, 0x80, 4)));
        if (gestite == 0) return {0, 0};
        const Vettore terzo = carica(p + 2);
        const auto* byte = reinterpret_cast<const unsigned char*>(&lettereBmp[0x3000 / 64]);
        const uint8x16x2_t tabella = {{vld1q_u8(byte), vld1q_u8(byte + 16)}};
        const Vettore indice =
            vorrq_u8(vshlq_n_u8(vandq_u8(secondo, ripeti(0x03)), 3), vshrq_n_u8(vandq_u8(terzo, ripeti(0x38)), 3));
        const Vettore bit = vshlq_u8(ripeti(1), vreinterpretq_s8_u8(vandq_u8(terzo, ripeti(0x07))));
        return {gestite, maschera(vtstq_u8(vqtbl2q_u8(tabella, indice), bit)) & gestite};
    }
};

}  // namespace

Conteggio contaNeon(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Neon>(p, n); }

std::size_t contaCaratteriNeon(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Neon>(p, n);
}

std::size_t primoForseSpazioNeon(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Neon>(p, n);
}

}  // namespace lettrino::nucleo

#endif
