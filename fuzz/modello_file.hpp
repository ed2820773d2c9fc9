#pragma once

// The plain model of the reader at offsets over a scripted file (with no
// hole): the totals of the line rule on the bytes that can be read from
// inizio, and the offset the line reader leaves, after the first 65,536
// bytes of a line too long or at the end of what can be read. Where bad
// bytes fail whole reads, what can be read depends on how the line reader's
// reads fall, which only it knows: nullopt, unless it stops before the
// first bad byte.

#include <optional>
#include <string>

#include "copione_file.hpp"
#include "modello.hpp"
#include "pezzi.hpp"

namespace modello {

// The line rule on testo[inizio, fine), all that can be read.
inline lettrino::Resoconto suLeggibili(const std::string& testo, std::size_t inizio, std::size_t fine) {
    constexpr std::size_t limite = 65536;
    if (inizio >= fine) return {{}, static_cast<off_t>(inizio)};
    const std::string leggibili = testo.substr(inizio, fine - inizio);
    lettrino::Resoconto resoconto{righe(leggibili, leggibili.size()), static_cast<off_t>(fine)};
    for (std::size_t i = 0; i < leggibili.size();) {
        const std::size_t acapo = leggibili.find('\n', i);
        const std::size_t fineRiga = acapo == std::string::npos ? leggibili.size() : acapo;
        if (fineRiga - i >= limite) {
            resoconto.posizione = static_cast<off_t>(inizio + i + limite);
            break;
        }
        if (acapo == std::string::npos) break;
        i = acapo + 1;
    }
    return resoconto;
}

inline std::optional<lettrino::Resoconto> suFile(const CopioneFile& file, std::size_t inizio) {
    const std::size_t n = file.testo.size();
    const auto da = static_cast<off_t>(inizio);
    if (file.guastoIn(da, da + 1)) return lettrino::Resoconto{{}, da};  // the first read fails
    if (!file.richiesteIntere) {
        // Reads go on to the first bad byte.
        const bool guasti = file.guastoIn(da, static_cast<off_t>(n));
        return suLeggibili(file.testo, inizio, guasti ? static_cast<std::size_t>(file.guasto) : n);
    }
    const lettrino::Resoconto resoconto = suLeggibili(file.testo, inizio, n);
    if (file.guastoIn(da, resoconto.posizione)) return std::nullopt;
    return resoconto;
}

}  // namespace modello
