#pragma once

// The vector kernels over one V as a Nucleo: what each kernel file exports.

#include "conta_vettoriale.hpp"
#include "nucleo.hpp"
#include "spazi_vettoriale.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

template <class V>
std::size_t contaCaratteriVettoriale(const unsigned char* p, std::size_t n) noexcept {
    return primoSpazioContato<V, false, true>(p, n).caratteri;
}

template <class V>
std::size_t primoSpazioVettoriale(const unsigned char* p, std::size_t n) noexcept {
    return primoSpazioContato<V, true, false>(p, n).byte;
}

template <class V>
constexpr Nucleo nucleoVettoriale(const char* nome) {
    return {nome,
            contaVettoriale<V>,
            contaVettoriale<V, true>,
            contaCaratteriVettoriale<V>,
            primoSpazioVettoriale<V>,
            primoSpazioContato<V, true, true>};
}

}  // namespace
}  // namespace lettrino
