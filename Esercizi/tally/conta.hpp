#pragma once

#include <cstdint>
#include <string_view>

namespace lettrino {

// Vowels first, consonants second, as the report prints them.
struct Conteggio {
    std::int64_t vocali = 0;
    std::int64_t consonanti = 0;
};

// The counts of two texts side by side are the counts of their sum.
constexpr Conteggio& operator+=(Conteggio& a, Conteggio b) noexcept {
    a.vocali += b.vocali;
    a.consonanti += b.consonanti;
    return a;
}

// Counts the vowels (a e i o u) and the other letters of s, read as UTF-8.
// Malformed bytes count as nothing. Reentrant; s is only read.
Conteggio contaLettrino(std::string_view s) noexcept;

}  // namespace lettrino
