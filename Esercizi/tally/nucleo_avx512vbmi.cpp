// The AVX-512 kernels with VBMI, chosen at run time where the CPU has it
// too. This file alone is compiled for it.

#if defined(__x86_64__)

#include "nucleo_vettoriale.hpp"
#include "simd_avx512.hpp"

namespace lettrino::nucleo {

constexpr Nucleo avx512vbmi = nucleoVettoriale<Avx512<true>>("avx512vbmi");

}  // namespace lettrino::nucleo

#endif
