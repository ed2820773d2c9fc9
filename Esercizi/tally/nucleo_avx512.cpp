// The AVX-512 kernels (F and BW), chosen at run time where the CPU has them
// and the system saves their registers. This file alone is compiled for them.

#if defined(__x86_64__)

#include "caratteri_vettoriale.hpp"
#include "conta_vettoriale.hpp"
#include "nucleo.hpp"
#include "simd_avx512.hpp"
#include "spazi_vettoriale.hpp"

namespace lettrino::nucleo {

Conteggio contaAvx512(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Avx512<false>>(p, n); }

std::size_t contaCaratteriAvx512(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Avx512<false>>(p, n);
}

std::size_t primoForseSpazioAvx512(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Avx512<false>>(p, n);
}

}  // namespace lettrino::nucleo

#endif
