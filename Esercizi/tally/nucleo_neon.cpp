// The NEON kernels, AArch64's baseline (Advanced SIMD is part of every such
// CPU, so nothing is checked at run time): 16 bytes at a time.

#if defined(__aarch64__)

#include <arm_neon.h>

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

// A 16-bit lane's first byte is its low one (see vettoriale.hpp).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

struct Neon {
    using Vettore = uint8x16_t;
    using Confronto = uint8x16_t;
    using Maschera = std::uint32_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);

    static Vettore carica(const unsigned char* p) { return vld1q_u8(p); }
    static Vettore ripeti(unsigned char b) { return vdupq_n_u8(b); }

    // NEON has no movemask: each byte's high bit, spread to the whole byte,
    // keeps its own bit weight, and each half adds its weights up.
    static Maschera maschera(Vettore v) {
        static constexpr std::uint8_t pesi[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const Vettore bit = vandq_u8(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7)), vld1q_u8(pesi));
        return static_cast<Maschera>(vaddv_u8(vget_low_u8(bit))) |
               (static_cast<Maschera>(vaddv_u8(vget_high_u8(bit))) << 8U);
    }

    // Bytes in [minimo, minimo + quanti): NEON compares unsigned bytes.
    static Confronto nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        return vcltq_u8(vsubq_u8(v, ripeti(minimo)), ripeti(quanti));
    }
    static Vettore e(Vettore a, Vettore b) { return vandq_u8(a, b); }
    static Vettore o(Vettore a, Vettore b) { return vorrq_u8(a, b); }
    static Vettore eNon(Vettore a, Vettore b) { return vbicq_u8(a, b); }
    static Confronto uguale(Vettore v, unsigned char b) { return vceqq_u8(v, ripeti(b)); }
    static Vettore scegli(Confronto c, Vettore a, Vettore b) { return vbslq_u8(c, a, b); }
    static Confronto dispariInCoppia(Confronto c) {
        return vreinterpretq_u8_s16(vshrq_n_s16(vreinterpretq_s16_u8(c), 15));
    }

    static Vettore codici(Vettore a, Vettore b, Vettore c) {
        const uint16x8_t sei = vdupq_n_u16(0x3F);
        const uint16x8_t alto = vshlq_n_u16(vandq_u16(vreinterpretq_u16_u8(a), vdupq_n_u16(0x0F)), 12);
        const uint16x8_t medio = vshlq_n_u16(vandq_u16(vreinterpretq_u16_u8(b), sei), 6);
        return vreinterpretq_u8_u16(vorrq_u16(vorrq_u16(alto, medio), vandq_u16(vreinterpretq_u16_u8(c), sei)));
    }
    // No gather: a load per lane, every lane, so that no branch depends on
    // where the sequences are.
    static Maschera lettere(Vettore codici, Confronto valide) {
        std::uint16_t punti[8];
        std::uint16_t ok[8];
        vst1q_u16(punti, vreinterpretq_u16_u8(codici));
        vst1q_u16(ok, vreinterpretq_u16_u8(valide));
        Maschera trovate = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned c = punti[k];
            trovate |= static_cast<Maschera>((lettereBmp[c >> 6] >> (c & 63U)) & ok[k] & 1U) << k;
        }
        return trovate;
    }

    static Vettore zero() { return vdupq_n_u8(0); }
    static std::int64_t somma(Vettore contatori) { return vaddlvq_u8(contatori); }

    // The byte classes by the two nibble lookups (see vettoriale.hpp); the
    // tests give 0xFF, that is -1, for each member: subtracting counts.
    static Classi classifica(const unsigned char* p, Vettore& vocali, Vettore& lettere) {
        const Vettore v = carica(p);
        const Vettore classi = vandq_u8(vqtbl1q_u8(vld1q_u8(tabelleNibble.basso.data()), vandq_u8(v, ripeti(0x0F))),
                                        vqtbl1q_u8(vld1q_u8(tabelleNibble.alto.data()), vshrq_n_u8(v, 4)));
        vocali = vsubq_u8(vocali, vtstq_u8(classi, ripeti(bitVocali)));
        lettere = vsubq_u8(lettere, vtstq_u8(classi, ripeti(bitLettere)));
        if (vmaxvq_u8(v) < 0x80) return {0, 0};  // ASCII: the common case, and the cheap one
        const Maschera teste = maschera(nellIntervallo(v, 0xC2, 0x3E));
        return {teste, maschera(vtstq_u8(classi, ripeti(bitSempre))) & teste};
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
