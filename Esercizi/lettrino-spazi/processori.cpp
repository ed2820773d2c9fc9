/*
 * Counts the CPUs in the affinity mask on Linux, and falls back on the machine's count elsewhere
 * or when the mask gives 0.
 */
#include "processori.hpp"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <thread>

namespace lettrino {

// hardware_concurrency may return 0 when it cannot tell, so the floor of 1 keeps the fallback
// usable.
unsigned processoriDellaMacchina() noexcept { return std::max(1U, std::thread::hardware_concurrency()); }

#ifdef __linux__
unsigned processoriDellAffinita() noexcept {
    cpu_set_t insieme;
    CPU_ZERO(&insieme);
    if (sched_getaffinity(0, sizeof insieme, &insieme) != 0) return 0;  // more CPUs than a cpu_set_t holds
    return static_cast<unsigned>(CPU_COUNT(&insieme));
}
#endif

unsigned processori() noexcept {
#ifdef __linux__
    if (const unsigned n = processoriDellAffinita(); n > 0) return n;
#endif
    return processoriDellaMacchina();
}

}  // namespace lettrino
