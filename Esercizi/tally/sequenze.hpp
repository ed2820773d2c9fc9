#pragma once

// Where the well-formed multibyte sequences of a vector start: for the
// character count, and for the four-byte sequences of the letter count;
// and whether a block is all ASCII.

#include <cstddef>

#include "vettori.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

struct Sequenze {
    Bit due;      // well-formed two-byte sequences
    Bit tre;      // well-formed three-byte sequences
    Bit quattro;  // well-formed four-byte sequences
};

// Whether the block at p is all ASCII: its vectors joined, one test.
template <class V>
[[gnu::always_inline]] inline bool bloccoAscii(const unsigned char* p) {
    auto unione = V::carica(p);
    for (std::size_t k = V::larghezza; k < byteBlocco; k += V::larghezza) unione = V::o(unione, V::carica(p + k));
    return V::ascii(unione);
}

// Where the sequences of the vector at p start: lead bytes whose next bytes
// are continuation bytes, less those whose second byte rules them out (E0
// 80-9F and F0 80-8F would be overlong, ED A0-BF a surrogate, F4 90-BF
// above U+10FFFF). Text seldom has more than one length of sequence in a
// vector, or those four leads: what it lacks is not computed.
template <class V>
[[gnu::always_inline]] inline Sequenze sequenzeVettore(const unsigned char* p) {
    const auto v = V::carica(p);
    const auto secondo = V::carica(p + 1);
    const auto in = [](typename V::Vettore x, unsigned char minimo, unsigned char quanti) {
        return Bit{V::maschera(V::nellIntervallo(x, minimo, quanti))};
    };
    const Bit seguito = in(secondo, 0x80, 0x40);
    Sequenze s{in(v, 0xC2, 0x1E) & seguito, 0, 0};
    const Bit tre = in(v, 0xE0, 0x10);
    const Bit quattro = in(v, 0xF0, 0x05);
    if ((tre | quattro) == 0) return s;
    const Bit seguitoDue = seguito & in(V::carica(p + 2), 0x80, 0x40);
    Bit esclusi = 0;
    const auto speciali =
        V::o(V::o(V::uguale(v, 0xE0), V::uguale(v, 0xED)), V::o(V::uguale(v, 0xF0), V::uguale(v, 0xF4)));
    if (V::maschera(speciali) != 0) {
        const auto con = [&](unsigned char testa, unsigned char minimo, unsigned char quanti) {
            return Bit{V::maschera(V::uguale(v, testa))} & in(secondo, minimo, quanti);
        };
        esclusi = con(0xE0, 0x80, 0x20) | con(0xED, 0xA0, 0x20) | con(0xF0, 0x80, 0x10) | con(0xF4, 0x90, 0x30);
    }
    s.tre = tre & seguitoDue & ~esclusi;
    if (quattro != 0) s.quattro = quattro & seguitoDue & in(V::carica(p + 3), 0x80, 0x40) & ~esclusi;
    return s;
}

}  // namespace
}  // namespace lettrino
