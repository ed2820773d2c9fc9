// One vector of a run of each set-up, straight and on its own, for llvm-mca
// (bench/uops.py): compiled with the flags of one kernel and -DLETTRINO_MCA_V
// naming its V, never linked.

#include <utility>

#include "nucleo_vettoriale.hpp"
#include "simd_avx2.hpp"
#include "simd_avx512.hpp"

namespace lettrino {
namespace {

using V = LETTRINO_MCA_V;

// What a run does with a vector beyond ASCII, but the branch of four-byte leads.
template <unsigned k>
[[gnu::noinline]] bool passoDiCorsa(const unsigned char* q, Contatori<V>& c, const Stato<V>& stato) {
    Vista<V> w;
    w.v = V::carica(q);
    w.classi = classifica<V>(w.v, c.vocali, c.lettere);
    w.secondi = V::carica(q + 1);
    w.seguiti = V::continuazioni(w.secondi);
    w.teste = teste<V>(w.v, w.classi);
    const Prese<V> prese = PassiDelleCorse::prendi<V, k>(q, w, stato);
    c.altre = V::conta(c.altre, prese.lettere);
    return prese.tutte();
}

template <unsigned... k>
constexpr auto elenco(std::integer_sequence<unsigned, k...>) {
    return Tavola<bool (*)(const unsigned char*, Contatori<V>&, const Stato<V>&), sizeof...(k)>{{passoDiCorsa<k>...}};
}

}  // namespace

[[gnu::used]] const auto passi = elenco(std::make_integer_sequence<unsigned, assetti<V>>{});

}  // namespace lettrino
