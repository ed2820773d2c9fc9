#pragma once

#include "tabella_lettere.hpp"

namespace lettrino {
namespace {  // internal linkage: see utf8.hpp

// The five vowels: lowercase ASCII only, by definition of the count.
constexpr bool eVocale(char32_t c) { return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u'; }

// Letter of general category L, in the Unicode version of the table.
constexpr bool eLettera(char32_t c) {
    if (c < 0x80) return (c | 0x20U) - U'a' < 26U;
    if (c < 0x100) {
        // Latin-1: the two ordinals and the micro sign, then the accented
        // letters of C0-FF except the multiplication and division signs.
        return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
    if (c >= tabella::fineLettere) return false;
    const char32_t blocco = tabella::indiceBlocchi[c / tabella::puntiPerBlocco];
    const char32_t dentro = c % tabella::puntiPerBlocco;
    const std::uint64_t parola = tabella::bitBlocchi[blocco * (tabella::puntiPerBlocco / 64) + dentro / 64];
    return ((parola >> (dentro % 64)) & 1U) != 0;
}

}  // namespace
}  // namespace lettrino
