#pragma once

// The vector operations of NEON, AArch64's Advanced SIMD (see vettori.hpp):
// 16 bytes at a time, lookups of 16 bytes (tbl of one register) and a
// Tabella of 64 (tbl of four).

#include <arm_neon.h>

#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// The rows are read from lettereBmp as bytes, in the order x86 reads them.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

struct Neon {
    using Vettore = uint8x16_t;
    using Confronto = uint8x16_t;
    using Maschera = std::uint32_t;
    using Contatore = Vettore;
    static constexpr std::size_t larghezza = sizeof(Vettore);
    static constexpr bool cercaByte = true;
    static constexpr bool permutaByte = false;
    static constexpr unsigned quanteFile = 8;
    // The rows' bytes as they are, 8 a row, for tbl of four registers.
    using Tabella = uint8x16x4_t;
    using Tabella32 = uint8x16x2_t;

    static Vettore carica(const unsigned char* p) { return vld1q_u8(p); }
    static Vettore ripeti(unsigned char b) { return vdupq_n_u8(b); }
    static Vettore zero() { return vdupq_n_u8(0); }
    static Confronto nessuno() { return zero(); }
    // NEON has no movemask: each byte's high bit, spread to the whole byte,
    // keeps its own bit weight, and each half adds its weights up.
    static Maschera maschera(Vettore v) {
        static constexpr std::uint8_t pesi[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const Vettore bit = vandq_u8(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7)), vld1q_u8(pesi));
        return static_cast<Maschera>(vaddv_u8(vget_low_u8(bit))) |
               (static_cast<Maschera>(vaddv_u8(vget_high_u8(bit))) << 8U);
    }

    static Confronto uguale(Vettore v, unsigned char b) { return vceqq_u8(v, ripeti(b)); }
    static Confronto uguali(Vettore a, Vettore b) { return vceqq_u8(a, b); }
    static Confronto ugualiSotto(Vettore v, unsigned char m, Vettore w) { return vceqq_u8(vandq_u8(v, ripeti(m)), w); }
    // NEON compares unsigned bytes.
    static Confronto nellIntervallo(Vettore v, unsigned char minimo, unsigned char quanti) {
        return vcltq_u8(vsubq_u8(v, ripeti(minimo)), ripeti(quanti));
    }
    static Vettore e(Vettore a, Vettore b) { return vandq_u8(a, b); }
    static Vettore o(Vettore a, Vettore b) { return vorrq_u8(a, b); }
    static Vettore eNon(Vettore a, Vettore b) { return vbicq_u8(a, b); }
    static Confronto continuazioni(Vettore v) { return vceqq_u8(vandq_u8(v, ripeti(0xC0)), ripeti(0x80)); }
    static Confronto almenoAlti(Vettore v, unsigned char b) { return vcgeq_u8(v, ripeti(b)); }
    static Confronto diversi(Confronto a, Confronto b) { return veorq_u8(a, b); }
    static bool ascii(Vettore v) { return vmaxvq_u8(v) < 0x80; }
    static bool dentro(Confronto a, Confronto b) { return vmaxvq_u8(vbicq_u8(a, b)) == 0; }

    static Contatore contatore() { return zero(); }
    // The compares give 0xFF, that is -1, for each member: subtracting counts.
    static Vettore conta(Vettore contatori, Confronto c) { return vsubq_u8(contatori, c); }
    static std::int64_t somma(Vettore contatori) { return vaddlvq_u8(contatori); }

    static Vettore tabella16(const std::uint8_t* p) { return vld1q_u8(p); }
    // An index of 16 or more gives 0.
    static Vettore cerca16(Vettore t, Vettore i) { return vqtbl1q_u8(t, i); }
    static Vettore nibbleAlto(Vettore v) { return vshrq_n_u8(v, 4); }
    static Vettore contaBit(Vettore contatori, Vettore v, std::uint8_t bit) {
        return conta(contatori, vtstq_u8(v, ripeti(bit)));
    }
    static Confronto conBit(Vettore v, std::uint8_t bit) { return vtstq_u8(v, ripeti(bit)); }
    static Confronto conBitDi(Vettore v, Vettore bit) { return vtstq_u8(v, bit); }

    static Vettore nibbleBasso(Vettore v) { return vandq_u8(v, ripeti(0x0F)); }
    static Confronto conBitAlto(Vettore v) { return vtstq_u8(v, ripeti(0x80)); }
    static Confronto sotto80(Vettore v) { return vcltq_u8(v, ripeti(0x80)); }
    static Confronto nonOltre(Vettore x, Vettore y) { return vcleq_u8(x, y); }
    static Vettore meno(Vettore a, Vettore b) { return vsubq_u8(a, b); }
    static Confronto comeConfronto(Vettore v) { return v; }
    static Vettore soloDove(Confronto c, Vettore v) { return vandq_u8(c, v); }

    static Tabella32 tabella32(const std::uint8_t* p) { return {{vld1q_u8(p), vld1q_u8(p + 16)}}; }
    // An index of 32 or more gives 0.
    static Vettore cerca32(const Tabella32& t, Vettore i, Vettore /*nibbleBassoI*/) {
        return vqtbl2q_u8(t, vandq_u8(i, ripeti(0x1F)));
    }
    static Tabella tabella(const std::uint64_t* file) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(file);
        return {{vld1q_u8(p), vld1q_u8(p + 16), vld1q_u8(p + 32), vld1q_u8(p + 48)}};
    }
    // Byte fila << 3 | (y >> 3) & 7 of the rows, bit y & 7 of it; an index
    // of 64 or more gives 0.
    static Confronto inFila(const Tabella& t, Vettore fila, Vettore y) {
        const Vettore indici = vorrq_u8(vshlq_n_u8(fila, 3), vandq_u8(vshrq_n_u8(y, 3), ripeti(7)));
        const Vettore bit = vshlq_u8(ripeti(1), vreinterpretq_s8_u8(vandq_u8(y, ripeti(7))));
        return vtstq_u8(vqtbl4q_u8(t, indici), bit);
    }
};
static_assert(CercaByte<Neon> && !Neon::permutaByte);

}  // namespace
}  // namespace lettrino
