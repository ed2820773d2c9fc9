#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "conta.hpp"

namespace lettrino {

// A stretch of text: its bytes, and the characters they hold.
struct Tratto {
    std::size_t byte = 0;
    std::size_t caratteri = 0;
};

// The hot loops for one kind of CPU. Every set gives the same answers.
struct Nucleo {
    const char* nome;
    // The counts of the text p[0, n).
    Conteggio (*conta)(const unsigned char* p, std::size_t n) noexcept;
    // The same with no fast runs, for the tests: each vector that is not
    // ASCII through the step that tells any lead, which the runs must agree
    // with. Where a kernel has no runs, conta.
    Conteggio (*contaSenzaCorse)(const unsigned char* p, std::size_t n) noexcept;
    // How many characters decoding p[0, n) yields, a malformed byte being one.
    std::size_t (*contaCaratteri)(const unsigned char* p, std::size_t n) noexcept;
    // The first byte of p[0, n) that starts white space, or whose bytes up
    // to n begin it, or n.
    std::size_t (*primoSpazio)(const unsigned char* p, std::size_t n) noexcept;
    // primoSpazio, and how many characters decoding p[0, n) yields before
    // that byte (where no sequence runs on, as it starts white space or is
    // n): one pass, for the word reader.
    Tratto (*primoSpazioContato)(const unsigned char* p, std::size_t n) noexcept;
};

// The fastest set this CPU runs, chosen on first use.
const Nucleo& nucleoScelto() noexcept;

// Every set this CPU runs, the portable one first: the first ones of
// nucleiNoti, as each set's CPU has all that those before it need.
std::span<const Nucleo> nucleiEseguibili() noexcept;

// Every set this build has, from the least capable, whether this CPU runs it
// or not.
std::span<const Nucleo> nucleiNoti() noexcept;

// Each kernel file's one export, which the dispatcher lists: only those of
// this build are defined.
namespace nucleo {

extern const Nucleo portabile;
extern const Nucleo sse2;
extern const Nucleo avx2;
extern const Nucleo avx512;
extern const Nucleo avx512vbmi;
extern const Nucleo neon;

// The counts of the characters that start in the first `blocchi' blocks of
// 64 bytes at p, which has 3 bytes more to read: the portable loops, for
// the kernels that cannot look bytes up (SSE2).
Conteggio contaBlocchiPortabili(const unsigned char* p, std::size_t blocchi) noexcept;

// The portable loops' letters of the three-byte sequences, row by row,
// indexed by the little-endian word of a sequence's bytes masked with
// chiaveTre (the lead's low nibble, the second byte's low six bits from
// bit 8), the overlong rows empty: SSE2 looks its leads up there too.
constexpr std::uint32_t chiaveTre = 0x3F0F;
extern const std::uint64_t* const righeTre;

// The letters of the four-byte sequences of lead F0, row by row: the row
// of a sequence's little-endian word w is rigaQuattro(w), and its letters
// in planes 1-3 alone (none beyond them, none in the overlong rows).
namespace {  // internal linkage, as the kernels' files call it: see vettori.hpp
constexpr std::uint32_t rigaQuattro(std::uint32_t w) { return ((w >> 2U) & 0xFC0U) | ((w >> 16U) & 0x3FU); }
}  // namespace
constexpr std::uint32_t righeQuattroTutte = 4096;
extern const std::uint64_t* const righeQuattro;

}  // namespace nucleo
}  // namespace lettrino
