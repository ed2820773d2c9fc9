#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "conta.hpp"

namespace lettrino {

// The report's bytes, held by value: two labels and two counts of at most 19
// digits fit in 64.
struct Rapporto {
    std::array<char, 64> byte;
    std::size_t lunghezza;
};

// "Vocali: V \nConsonanti: C\n": the operands joined by single spaces and
// ended by a line feed, so the first line ends with a space.
Rapporto formattaRapporto(Conteggio conteggio) noexcept;

inline std::string_view testo(const Rapporto& rapporto) noexcept { return {rapporto.byte.data(), rapporto.lunghezza}; }

}  // namespace lettrino
