// The AVX2 kernels, chosen at run time where the CPU has AVX2: 32 bytes at a
// time. This file alone is compiled with -mavx2.

#if defined(__x86_64__)

#include "caratteri_vettoriale.hpp"
#include "conta_vettoriale.hpp"
#include "nucleo.hpp"
#include "simd_avx2.hpp"
#include "spazi_vettoriale.hpp"

namespace lettrino::nucleo {

Conteggio contaAvx2(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Avx2>(p, n); }

std::size_t contaCaratteriAvx2(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Avx2>(p, n);
}

std::size_t primoForseSpazioAvx2(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Avx2>(p, n);
}

}  // namespace lettrino::nucleo

#endif
