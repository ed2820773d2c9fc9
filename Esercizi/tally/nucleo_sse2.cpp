// The SSE2 kernels, the x86-64 baseline: 16 bytes at a time.

#if defined(__x86_64__)

#include "caratteri_vettoriale.hpp"
#include "conta_vettoriale.hpp"
#include "nucleo.hpp"
#include "simd_sse2.hpp"
#include "spazi_vettoriale.hpp"

namespace lettrino::nucleo {

Conteggio contaSse2(const unsigned char* p, std::size_t n) noexcept { return contaVettoriale<Sse2>(p, n); }

std::size_t contaCaratteriSse2(const unsigned char* p, std::size_t n) noexcept {
    return contaCaratteriVettoriale<Sse2>(p, n);
}

std::size_t primoForseSpazioSse2(const unsigned char* p, std::size_t n) noexcept {
    return primoForseSpazioVettoriale<Sse2>(p, n);
}

}  // namespace lettrino::nucleo

#endif
