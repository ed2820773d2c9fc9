#pragma once

// Eight bytes at a time in a 64-bit word, for CPUs without vector kernels.
// Each test below gives a mask with the high bit of each byte of the word
// that passes it. The tests work on the low seven bits of the bytes, where
// adding a constant below 0x80 never carries into the next byte, so they are
// exact; the high bit is tested on its own.

#include <bit>
#include <cstdint>
#include <cstring>

namespace lettrino {
namespace {  // internal linkage: see utf8.hpp

using OttoByte = std::uint64_t;

constexpr OttoByte ogniByte(unsigned char b) { return OttoByte{b} * 0x0101010101010101U; }
constexpr OttoByte alti = ogniByte(0x80);

// The bytes at p, the first in the lowest byte whatever the byte order, so
// that a byte's place in the word is its place in the text.
inline OttoByte carica64(const unsigned char* p) {
    OttoByte w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// Bytes whose low seven bits (bassi, the word with its high bits cleared)
// are b, and are in [minimo, minimo + quanti).
constexpr OttoByte uguali7(OttoByte bassi, unsigned char b) { return ~((bassi ^ ogniByte(b)) + ogniByte(0x7F)) & alti; }
constexpr OttoByte almeno7(OttoByte bassi, unsigned char minimo) {
    return (bassi + ogniByte(static_cast<unsigned char>(0x80 - minimo))) & alti;
}
constexpr OttoByte tra7(OttoByte bassi, unsigned char minimo, unsigned char quanti) {
    return almeno7(bassi, minimo) & ~almeno7(bassi, static_cast<unsigned char>(minimo + quanti));
}

// Continuation bytes 80-BF: the high bit without the next one.
constexpr OttoByte continuazioni(OttoByte w) { return w & ~(w << 1U) & alti; }

// The byte of the lowest mask bit.
constexpr unsigned primoByte(OttoByte maschera) { return static_cast<unsigned>(std::countr_zero(maschera)) / 8U; }

// A mask's bits, one per byte, side by side in the low 8 bits: the
// multiplier moves the bit of byte j to bit 56 + j, and its other products
// fall on bits of their own, so nothing carries.
constexpr unsigned bitDeiByte(OttoByte maschera) {
    return static_cast<unsigned>(((maschera >> 7U) * 0x0102040810204080U) >> 56U);
}

}  // namespace
}  // namespace lettrino
