#pragma once

namespace lettrino {

// The CPUs this process may run on, at least 1: on Linux those of its
// affinity mask, so that taskset and container limits count.
unsigned processori() noexcept;

// The same by the portable means alone, the CPUs of the machine; what
// processori answers where there is no affinity mask.
unsigned processoriDellaMacchina() noexcept;

#ifdef __linux__
// The CPUs of the affinity mask; 0 if it cannot be read.
unsigned processoriDellAffinita() noexcept;
#endif

}  // namespace lettrino
