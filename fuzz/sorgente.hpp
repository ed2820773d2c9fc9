#pragma once

// The scripted source of the tests, set by the fuzz input: reads of chosen
// sizes, interrupted and would-block reads where the input says, a failure
// at a chosen byte, any way of reading the word reader has (a byte at a
// time, a file in blocks, a pipe or socket it peeks at, messages of any
// size), and another reader taking bytes beside it.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "copione.hpp"
#include "flusso.hpp"

// The fuzz targets' name for it.
using SorgenteFuzz = Copione;

// How many bytes of settings the fuzz input starts with.
inline constexpr std::size_t impostazioni = 18;

// Setting i of the fuzz input, 0 if the input is shorter.
inline std::uint8_t impostazione(const std::uint8_t* dati, std::size_t n, std::size_t i) { return i < n ? dati[i] : 0; }

// Reads the fuzz input: impostazioni bytes of settings, then the text, in
// which FE L C stands for C repeated 300 L times so that short inputs reach
// long lines, while the text is shorter than massimo (a bound that keeps
// runs quick). The settings:
//   0      the way of reading: bit 0 a file in blocks (as before the other
//          ways came, so old seeds keep their meaning), bit 1 reads of
//          single bytes, bits 2 and 3 a pipe or a socket peeked at, or
//          messages, bits 4 to 7 the size of messages, which makes a pipe
//          one of packets
//   1, 2   which of every eight reads are interrupted, or find nothing yet
//   3, 4   the byte reads fail from, scaled to the text
//   5      the word reader's limit (*limite)
//   6-13   the sizes of eight reads in turn
//   14, 15 the word reader's bytes read singly (the pipe reader's buffers
//          and CPUs to the line reader's target), and the memory there is
//          (for the targets to read)
//   16, 17 which of every eight reads another reader takes bytes before,
//          and how many
inline Copione sorgenteDa(const std::uint8_t* dati, std::size_t n, std::size_t massimo, std::uint8_t* limite) {
    Copione s;
    std::array<std::uint8_t, impostazioni> scelte{};
    const std::size_t lette = std::min(n, scelte.size());
    std::memcpy(scelte.data(), dati, lette);
    constexpr lettrino::Modo altri[] = {lettrino::Modo::aByte, lettrino::Modo::sbirciandoTubo,
                                        lettrino::Modo::sbirciandoPresa, lettrino::Modo::aMessaggi};
    s.modo = (scelte[0] & 1U) != 0 ? lettrino::Modo::aBlocchi : altri[(scelte[0] >> 2) & 3U];
    const unsigned misura = scelte[0] >> 4;
    if (s.modo == lettrino::Modo::aMessaggi || (s.modo == lettrino::Modo::sbirciandoTubo && misura > 0)) {
        // A pipe of packets is read as messages; the largest size makes
        // messages longer than the readers' first buffers.
        s.modo = lettrino::Modo::aMessaggi;
        s.messaggio = misura == 15 ? std::size_t{1} << 17 : std::size_t{1} << (misura > 0 ? misura - 1 : 14);
    }
    s.ciclo = 8;
    for (std::size_t k = 0; k < 8; ++k) {
        if (((scelte[1] >> k) & 1U) != 0) {
            s.errori[k] = EINTR;
        } else if (((scelte[2] >> k) & 1U) != 0) {
            s.errori[k] = EAGAIN;
        }
        if (((scelte[16] >> k) & 1U) != 0) s.furti[k] = 1 + std::size_t{scelte[17]} * 37;
    }
    *limite = scelte[5];
    s.pezzi.resize(8);
    for (std::size_t k = 0; k < 8; ++k) s.pezzi[k] = 1 + std::size_t{scelte[6 + k]} * 300;
    if ((scelte[0] & 2U) != 0) std::fill(s.pezzi.begin(), s.pezzi.end(), 1);  // the one-byte-at-a-time stream
    for (std::size_t i = lette; i < n; ++i) {
        if (dati[i] == 0xFE && i + 2 < n) {
            if (s.testo.size() < massimo)
                s.testo.append(std::size_t{dati[i + 1]} * 300, static_cast<char>(dati[i + 2]));
            i += 2;
        } else {
            s.testo += static_cast<char>(dati[i]);
        }
    }
    const std::size_t guasto = std::size_t{scelte[3]} | (std::size_t{scelte[4]} << 8);
    s.guasto = guasto * (1 + s.testo.size() / 65536);  // anywhere, in short and long texts alike
    return s;
}

// The memory setting: all there is, none (the readers' fallbacks), or only
// for the readers' first buffers, not for longer messages.
enum class QuantaMemoria { tutta, nessuna, soloIPrimi };

inline QuantaMemoria memoriaDa(std::uint8_t scelta) { return static_cast<QuantaMemoria>(scelta % 3); }

inline lettrino::Memoria allocatore(QuantaMemoria memoria) {
    switch (memoria) {
        case QuantaMemoria::nessuna:
            return [](std::size_t) noexcept { return lettrino::Pagine(); };
        case QuantaMemoria::soloIPrimi:
            return [](std::size_t n) noexcept {
                return n <= (std::size_t{72} << 10) ? lettrino::pagine(n) : lettrino::Pagine();
            };
        case QuantaMemoria::tutta:
            break;
    }
    return lettrino::pagine;
}
