#include "nucleo.hpp"

#include <array>

namespace lettrino {

namespace {

constexpr Nucleo portabile{"portabile", nucleo::contaPortabile, nucleo::contaCaratteriPortabile,
                           nucleo::primoForseSpazioPortabile};

#if LETTRINO_NUCLEI_X86
constexpr Nucleo sse2{"sse2", nucleo::contaSse2, nucleo::contaCaratteriSse2, nucleo::primoForseSpazioSse2};
constexpr Nucleo avx2{"avx2", nucleo::contaAvx2, nucleo::contaCaratteriAvx2, nucleo::primoForseSpazioAvx2};

// __builtin_cpu_supports also asks whether the system saves the AVX state.
bool haAvx2() noexcept { return __builtin_cpu_supports("avx2"); }
#elif LETTRINO_NUCLEI_NEON
constexpr Nucleo neon{"neon", nucleo::contaNeon, nucleo::contaCaratteriNeon, nucleo::primoForseSpazioNeon};
#endif

}  // namespace

const Nucleo& nucleoScelto() noexcept {
    static const Nucleo& scelto = nucleiEseguibili().back();
    return scelto;
}

std::span<const Nucleo> nucleiEseguibili() noexcept {
#if LETTRINO_NUCLEI_X86
    static const std::array<Nucleo, 3> tutti{portabile, sse2, avx2};
    static const std::size_t quanti = haAvx2() ? 3 : 2;  // SSE2 is part of x86-64
    return {tutti.data(), quanti};
#elif LETTRINO_NUCLEI_NEON
    static const std::array<Nucleo, 2> tutti{portabile, neon};  // every AArch64 CPU has NEON
    return tutti;
#else
    static const std::array<Nucleo, 1> tutti{portabile};
    return tutti;
#endif
}

}  // namespace lettrino
