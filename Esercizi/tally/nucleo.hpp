#pragma once

#include <cstddef>
#include <span>

#include "conta.hpp"

namespace lettrino {

// The hot loops for one kind of CPU. Every set gives the same answers.
struct Nucleo {
    const char* nome;
    // The counts of the text p[0, n).
    Conteggio (*conta)(const unsigned char* p, std::size_t n) noexcept;
    // How many characters decoding p[0, n) yields, a malformed byte being one.
    std::size_t (*contaCaratteri)(const unsigned char* p, std::size_t n) noexcept;
    // The first byte of p[0, n) that may start white space, or n.
    std::size_t (*primoForseSpazio)(const unsigned char* p, std::size_t n) noexcept;
};

// The fastest set this CPU runs, chosen on first use.
const Nucleo& nucleoScelto() noexcept;

// Every set this CPU runs, the portable one first: the first ones of
// nucleiNoti, as each set's CPU has all that those before it need.
std::span<const Nucleo> nucleiEseguibili() noexcept;

// Every set this build has, from the least capable, whether this CPU runs it
// or not.
std::span<const Nucleo> nucleiNoti() noexcept;

namespace nucleo {

Conteggio contaPortabile(const unsigned char* p, std::size_t n) noexcept;
std::size_t contaCaratteriPortabile(const unsigned char* p, std::size_t n) noexcept;
std::size_t primoForseSpazioPortabile(const unsigned char* p, std::size_t n) noexcept;

Conteggio contaSse2(const unsigned char* p, std::size_t n) noexcept;
std::size_t contaCaratteriSse2(const unsigned char* p, std::size_t n) noexcept;
std::size_t primoForseSpazioSse2(const unsigned char* p, std::size_t n) noexcept;

Conteggio contaAvx2(const unsigned char* p, std::size_t n) noexcept;
std::size_t contaCaratteriAvx2(const unsigned char* p, std::size_t n) noexcept;
std::size_t primoForseSpazioAvx2(const unsigned char* p, std::size_t n) noexcept;

Conteggio contaAvx512(const unsigned char* p, std::size_t n) noexcept;
std::size_t contaCaratteriAvx512(const unsigned char* p, std::size_t n) noexcept;
std::size_t primoForseSpazioAvx512(const unsigned char* p, std::size_t n) noexcept;

Conteggio contaAvx512Vbmi(const unsigned char* p, std::size_t n) noexcept;
std::size_t contaCaratteriAvx512Vbmi(const unsigned char* p, std::size_t n) noexcept;
std::size_t primoForseSpazioAvx512Vbmi(const unsigned char* p, std::size_t n) noexcept;

Conteggio contaNeon(const unsigned char* p, std::size_t n) noexcept;
std::size_t contaCaratteriNeon(const unsigned char* p, std::size_t n) noexcept;
std::size_t primoForseSpazioNeon(const unsigned char* p, std::size_t n) noexcept;

}  // namespace nucleo
}  // namespace lettrino
