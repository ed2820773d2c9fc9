// The NEON kernels, AArch64's baseline (Advanced SIMD is part of every such
// CPU, so nothing is checked at run time): 16 bytes at a time.

#if defined(__aarch64__)

#include "nucleo_vettoriale.hpp"
#include "simd_neon.hpp"

namespace lettrino::nucleo {

constexpr Nucleo neon = nucleoVettoriale<Neon>("neon");

}  // namespace lettrino::nucleo

#endif
