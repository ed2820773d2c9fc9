// The NEON kernels, AArch64's baseline (Advanced SIMD is part of every such
// CPU, so nothing is checked at run time): 16 bytes at a time.

#if defined(__aarch64__)

#include <arm_neon.h>

#include "nucleo.hpp"
#include "vettoriale.hpp"

namespace lettrino::nucleo {

namespace {

// The rows are read from lettereBmp as bytes, in the order x86 reads them.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

struct Neon {
    using Vettore = uint8x16_t;
    using Confronto = uint8x16_t;
    using Maschera = std::uint32_t;
    static constexpr std::size_t larghezza = sizeof(Vettore);
    static constexpr int registri = 32;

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
    static Confronto ugualiSotto(Vettore v, unsigned char m, Vettore w) { return vceqq_u8(vandq_u8(v, ripeti(m)), w); }

    // Rows of 512 code points: tbl looks up 64 bytes, four vectors, at once
    // (an index of 64 or more gives 0).
    static constexpr bool tuttiDue = false;
    static constexpr bool righe = true;
    static constexpr unsigned puntiRiga = 512;
    using Riga = uint8x16x4_t;
    static Riga riga(const std::uint8_t* r) {
        return {{vld1q_u8(r), vld1q_u8(r + 16), vld1q_u8(r + 32), vld1q_u8(r + 48)}};
    }
    static Confronto inRiga(const Riga& r, Vettore x, Vettore y) {
        const Vettore indici = vorrq_u8(vshlq_n_u8(vandq_u8(x, ripeti(7)), 3), vandq_u8(vshrq_n_u8(y, 3), ripeti(7)));
        const Vettore bit = vshlq_u8(ripeti(1), vreinterpretq_s8_u8(vandq_u8(y, ripeti(7))));
        return vtstq_u8(vqtbl4q_u8(r, indici), bit);
    }

    static Vettore zero() { return vdupq_n_u8(0); }
    using Contatore = Vettore;
    static Contatore contatore() { return zero(); }
    static std::int64_t somma(Vettore contatori) { return vaddlvq_u8(contatori); }

    // The compares give 0xFF, that is -1, for each member: subtracting counts.
    static Vettore conta(Vettore contatori, Confronto c) { return vsubq_u8(contatori, c); }
    static bool ascii(Vettore v) { return vmaxvq_u8(v) < 0x80; }
    static constexpr bool eccezioniMai = false;
    static Confronto eccezioni(Vettore v, Vettore uno) { return esagrammi<Neon>(v, uno); }
    // The byte classes by the two nibble lookups (see vettoriale.hpp).
    static Teste<Neon> classifica(Vettore v, Vettore& vocali, Vettore& lettere) {
        const Vettore classi = vandq_u8(vqtbl1q_u8(vld1q_u8(tabelleNibble.basso.data()), vandq_u8(v, ripeti(0x0F))),
                                        vqtbl1q_u8(vld1q_u8(tabelleNibble.alto.data()), vshrq_n_u8(v, 4)));
        vocali = conta(vocali, vtstq_u8(classi, ripeti(bitVocali)));
        lettere = conta(lettere, vtstq_u8(classi, ripeti(bitLettere)));
        return testeDaIntervalli<Neon>(v, vtstq_u8(classi, ripeti(bitSempre)));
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
