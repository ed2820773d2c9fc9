// The AVX-512 kernels with VBMI, chosen at run time where the CPU has it
// too. This file alone is compiled for it.

#if defined(__x86_64__)

#include "caratteri_vettoriale.hpp"
#include "conta_vettoriale.hpp"
#include "nucleo.hpp"
#include "simd_avx512.hpp"
#include "spazi_vettoriale.hpp"

namespace lettrino::nucleo {

Conteggio contaAvx512Vbmi(const unsigned char* p, std::size_t n) noexcept {
    return contaVettoriale<Avx512<true>>(p, n);
}

std::size_t contaCaratteriAvx512Vbmi(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Avx512<true>>(p, n);
}

std::size_t primoForseSpazioAvx512Vbmi(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Avx512<true>>(p, n);
}

}  // namespace lettrino::nucleo

#endif
