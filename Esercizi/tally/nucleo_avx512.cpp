// The AVX-512 kernels (F and BW), chosen at run time where the CPU has them
// and the system saves their registers. This file alone is compiled for them.

#if defined(__x86_64__)

#include "nucleo_vettoriale.hpp"
#include "simd_avx512.hpp"

namespace lettrino::nucleo {

constexpr Nucleo avx512 = nucleoVettoriale<Avx512<false>>("avx512");

}  // namespace lettrino::nucleo

#endif
