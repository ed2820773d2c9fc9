// The SSE2 kernels, the x86-64 baseline: 16 bytes at a time.

#if defined(__x86_64__)

#include "nucleo_vettoriale.hpp"
#include "simd_sse2.hpp"

namespace lettrino::nucleo {

constexpr Nucleo sse2 = nucleoVettoriale<Sse2>("sse2");

}  // namespace lettrino::nucleo

#endif
