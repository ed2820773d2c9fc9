#pragma once

// The plain model of the reader at offsets over a scripted file: the totals
// of the line rule on the bytes that can be read from inizio, and the offset
// the line reader leaves, after the first 65,536 bytes of a line too long or
// at the end of what can be read.

#include <algorithm>
#include <string_view>

#include "copione_file.hpp"
#include "modello.hpp"
#include "pezzi.hpp"

namespace modello {

inline lettrino::Resoconto suFile(const CopioneFile& file, std::size_t inizio) {
    constexpr std::size_t limite = 65536;
    const std::string_view leggibile(file.testo.data(), std::min(file.testo.size(), file.guasto));
    if (inizio >= leggibile.size()) return {{}, static_cast<off_t>(inizio)};
    const std::string dopo = file.testo.substr(inizio);
    lettrino::Resoconto resoconto{righe(dopo, leggibile.size() - inizio), static_cast<off_t>(leggibile.size())};
    for (std::size_t i = inizio; i < leggibile.size();) {
        const std::size_t acapo = leggibile.find('\n', i);
        const std::size_t fine = acapo == std::string_view::npos ? leggibile.size() : acapo;
        if (fine - i >= limite) {
            resoconto.posizione = static_cast<off_t>(i + limite);
            break;
        }
        if (acapo == std::string_view::npos) break;
        i = acapo + 1;
    }
    return resoconto;
}

}  // namespace modello
