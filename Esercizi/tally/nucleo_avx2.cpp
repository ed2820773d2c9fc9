// The AVX2 kernels, chosen at run time where the CPU has AVX2: 32 bytes at a
// time. This file alone is compiled with -mavx2.

#if defined(__x86_64__)

#include "nucleo_vettoriale.hpp"
#include "simd_avx2.hpp"

namespace lettrino::nucleo {

constexpr Nucleo avx2 = nucleoVettoriale<Avx2>("avx2");

}  // namespace lettrino::nucleo

#endif
