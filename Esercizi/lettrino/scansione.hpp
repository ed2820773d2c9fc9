#pragma once

// The word reader's scans of a block: past leading ASCII white space, over
// printable ASCII, in portable loops the compiler turns into vector code,
// past leading white space of any kind, and to the first white space of any
// word, by the kernel, which counts the characters on the way.

#include <algorithm>
#include <cstddef>

#include "nucleo.hpp"
#include "scalare.hpp"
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

// Where the sequences of the characters that start in the first quanti of
// visibili bytes may end, as far as telling white space needs.
constexpr std::size_t fineSequenze(std::size_t quanti, std::size_t visibili) {
    return std::min(visibili, quanti + 2);
}

// The first character of p[0, quanti) that is white space, or may be once
// more bytes come; else where the kernel's search stopped, at quanti or
// past it. The bytes up to visibili may be looked at. With contando, also
// the characters that start before it, of the text p[0, fineSequenze),
// counted in the search's pass.
template <bool contando>
Tratto cercaSpazio(const unsigned char* p, std::size_t quanti, std::size_t visibili, bool finita) {
    const std::size_t n = fineSequenze(quanti, visibili);
    const Nucleo& nucleo = nucleoScelto();
    Tratto fatto;
    for (;;) {
        const std::size_t i = fatto.byte;
        const Tratto passo =
            contando ? nucleo.primoSpazioContato(p + i, n - i) : Tratto{nucleo.primoSpazio(p + i, n - i), 0};
        fatto.byte += passo.byte;
        fatto.caratteri += passo.caratteri;
        // What the kernel found may be cut short at the end, and malformed.
        if (fatto.byte >= quanti || spazioIn(p + fatto.byte, visibili - fatto.byte, finita) != Spazio::no) {
            return fatto;
        }
        if constexpr (contando) fatto.caratteri += caratteriScalare(p, fatto.byte, fatto.byte + 1, n);
        ++fatto.byte;
    }
}

// The first character of p[0, quanti) that is white space, or may be once
// more bytes come, or quanti; the bytes up to visibili may be looked at.
inline std::size_t primoSpazioEntro(const unsigned char* p, std::size_t quanti, std::size_t visibili, bool finita) {
    return std::min(quanti, cercaSpazio<false>(p, quanti, visibili, finita).byte);
}

}  // namespace lettrino
