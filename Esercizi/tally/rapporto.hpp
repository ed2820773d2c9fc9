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

// The report's fixed bytes around its two counts: "Vocali: V \nConsonanti: C\n",
// the operands joined by single spaces and ended by a line feed, so the first
// line ends with a space. Those who read reports back use them too.
inline constexpr std::string_view primaDelleVocali = "Vocali: ";
inline constexpr std::string_view traIConteggi = " \nConsonanti: ";
inline constexpr std::string_view dopoLeConsonanti = "\n";

Rapporto formattaRapporto(Conteggio conteggio) noexcept;

inline std::string_view testo(const Rapporto& rapporto) noexcept { return {rapporto.byte.data(), rapporto.lunghezza}; }

}  // namespace lettrino
