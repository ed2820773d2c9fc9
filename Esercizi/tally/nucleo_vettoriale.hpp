#pragma once

// The vector kernels over one V as a Nucleo: what each kernel file exports.

#include "caratteri_vettoriale.hpp"
#include "conta_vettoriale.hpp"
#include "nucleo.hpp"
#include "spazi_vettoriale.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

template <class V>
constexpr Nucleo nucleoVettoriale(const char* nome) {
    return {nome, contaVettoriale<V>, contaVettoriale<V, true>, contaCaratteriVettoriale<V>, primoSpazioVettoriale<V>};
}

}  // namespace
}  // namespace lettrino
