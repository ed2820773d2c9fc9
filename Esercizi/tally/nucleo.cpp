#include "nucleo.hpp"

namespace lettrino {

namespace {

// The kernels this build has, from the least capable, each with the test of
// whether this CPU runs it. Each kernel's CPU has all of those before it.
// __builtin_cpu_supports also asks whether the system saves the registers
// (XGETBV): AVX for AVX2, and the mask and 512-bit state for AVX-512.
struct Voce {
    const Nucleo* nucleo;
    bool (*eseguibile)() noexcept;
};

bool sempre() noexcept { return true; }

#if LETTRINO_NUCLEO_AVX2
bool haAvx2() noexcept { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"); }
#endif
#if LETTRINO_NUCLEO_AVX512
bool haAvx512() noexcept {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt");
}
#endif
#if LETTRINO_NUCLEO_AVX512VBMI
bool haAvx512Vbmi() noexcept { return haAvx512() && __builtin_cpu_supports("avx512vbmi"); }
#endif

constexpr Voce voci[] = {
    {&nucleo::portabile, sempre},
#if LETTRINO_NUCLEO_SSE2
    {&nucleo::sse2, sempre},  // x86-64
#endif
#if LETTRINO_NUCLEO_AVX2
    {&nucleo::avx2, haAvx2},
#endif
#if LETTRINO_NUCLEO_AVX512
    {&nucleo::avx512, haAvx512},
#endif
#if LETTRINO_NUCLEO_AVX512VBMI
    {&nucleo::avx512vbmi, haAvx512Vbmi},
#endif
#if LETTRINO_NUCLEO_NEON
    {&nucleo::neon, sempre},  // AArch64
#endif
};
constexpr std::size_t quanteVoci = sizeof(voci) / sizeof(voci[0]);

struct Elenco {
    Nucleo nuclei[quanteVoci];
    std::size_t eseguibili;
};

Elenco elenca() noexcept {
    Elenco fatto{};
    for (std::size_t i = 0; i < quanteVoci; ++i) fatto.nuclei[i] = *voci[i].nucleo;
    while (fatto.eseguibili < quanteVoci && voci[fatto.eseguibili].eseguibile()) ++fatto.eseguibili;
    return fatto;
}

const Elenco& elenco() noexcept {
    static const Elenco tutti = elenca();
    return tutti;
}

}  // namespace

const Nucleo& nucleoScelto() noexcept {
    static const Nucleo& scelto = nucleiEseguibili().back();
    return scelto;
}

std::span<const Nucleo> nucleiEseguibili() noexcept { return {elenco().nuclei, elenco().eseguibili}; }

std::span<const Nucleo> nucleiNoti() noexcept { return {elenco().nuclei, quanteVoci}; }

}  // namespace lettrino
