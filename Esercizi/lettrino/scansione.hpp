#pragma once

// The word reader's scans of a block: past leading ASCII white space, over
// printable ASCII, in portable loops the compiler turns into vector code,
// past leading white space of any kind, and to the first white space of any
// word, by the kernel.

#include <algorithm>
#include <cstddef>

#include "nucleo.hpp"
#include "spazi.hpp"
#include "utf8.hpp"

namespace lettrino {

// How many of the bytes p[0, n) are ASCII white space from the start. Whole
// chunks are tested without a branch per byte, which the compiler turns
// into vector code.
inline std::size_t spaziAscii(const unsigned char* p, std::size_t n) {
    constexpr std::size_t pezzo = 128;
    std::size_t i = 0;
    for (; i + pezzo <= n; i += pezzo) {
        unsigned char altro = 0;  // byte-wide, so that the vectors hold 16 or 32 lanes
        for (std::size_t k = 0; k < pezzo; ++k) altro |= eSpazioAscii(p[i + k]) ? 0U : 1U;
        if (altro != 0) break;
    }
    while (i < n && eSpazioAscii(p[i])) ++i;
    return i;
}

// How many of the bytes p[0, n) are white space from the start, in whole
// characters.
inline std::size_t spaziInTesta(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while ((i += spaziAscii(p + i, n - i)) < n) {
        const Carattere c = decodifica(p + i, n - i);
        if (c.tronca || !eSpazio(c.valore)) break;
        i += c.lunghezza;
    }
    return i;
}

// Whether p[0, n) is all ASCII, so that it holds n characters: cheaper to
// tell than counting them, and quick to refute.
inline bool tuttoAscii(const unsigned char* p, std::size_t n) {
    constexpr std::size_t pezzo = 128;
    std::size_t i = 0;
    for (; i + pezzo <= n; i += pezzo) {
        unsigned char alto = 0;  // byte-wide, so that the vectors hold 16 or 32 lanes
        for (std::size_t k = 0; k < pezzo; ++k) alto |= p[i + k];
        if (alto >= 0x80) return false;
    }
    for (; i < n; ++i) {
        if (p[i] >= 0x80) return false;
    }
    return true;
}

// How many bytes from the start of p[0, n) are printable ASCII (21 to 7E,
// and 7F), in whole chunks: no white space, and one byte is one character,
// so the words of most text need neither the kernel's search nor a count.
// The test is a minimum of the bytes shifted into the unsigned range, which
// the compiler turns into a vector instruction; control bytes take the
// general way.
inline std::size_t stampabili(const unsigned char* p, std::size_t n) {
    constexpr std::size_t pezzo = 128;
    std::size_t i = 0;
    for (; i + pezzo <= n; i += pezzo) {
        unsigned char minimo = 0xFF;
        for (std::size_t k = 0; k < pezzo; ++k) minimo = std::min(minimo, static_cast<unsigned char>(p[i + k] ^ 0x80U));
        if (minimo <= (0x20U ^ 0x80U)) break;
    }
    return i;
}

// The first character of p[0, quanti) that is white space, or may be once
// more bytes come, or quanti; the bytes up to visibili may be looked at.
inline std::size_t primoSpazioEntro(const unsigned char* p, std::size_t quanti, std::size_t visibili, bool finita) {
    const std::size_t n = std::min(visibili, quanti + 2);  // where the sequences of the characters in quanti end
    for (std::size_t i = 0; (i += nucleoScelto().primoSpazio(p + i, n - i)) < quanti; ++i) {
        // What the kernel found may be cut short at the end, and malformed.
        if (spazioIn(p + i, visibili - i, finita) != Spazio::no) return i;
    }
    return quanti;
}

}  // namespace lettrino
