// The NEON kernels, AArch64's baseline (Advanced SIMD is part of every such
// CPU, so nothing is checked at run time): 16 bytes at a time.

#if defined(__aarch64__)

#include "caratteri_vettoriale.hpp"
#include "conta_vettoriale.hpp"
#include "nucleo.hpp"
#include "simd_neon.hpp"
#include "spazi_vettoriale.hpp"

namespace lettrino::nucleo {

Conteggio contaNeon(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Neon>(p, n); }

std::size_t contaCaratteriNeon(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Neon>(p, n);
}

std::size_t primoForseSpazioNeon(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Neon>(p, n);
}

}  // namespace lettrino::nucleo

#endif
