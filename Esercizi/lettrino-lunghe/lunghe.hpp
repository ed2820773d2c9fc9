#pragma once

// Finds the lines that would stop lettrino-spazi: those of limiteRiga bytes
// or more before their line feed, the unterminated last line too. The input
// comes in blocks of any size.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "conto_righe.hpp"

namespace lettrino {

// Where the input read so far has got to.
struct Misura {
    std::uint64_t riga = 1;       // the line open, from 1
    std::uint64_t lunghezza = 0;  // its bytes so far, a carriage return included
};

// Reads the next bytes; lunga(riga, lunghezza) is called for each line that
// it ends and that is too long, in order.
template <class Lunga>
void misura(Misura& m, std::string_view letti, Lunga&& lunga) {
    while (!letti.empty()) {
        const void* acapo = std::memchr(letti.data(), '\n', letti.size());
        if (acapo == nullptr) {
            m.lunghezza += letti.size();
            return;
        }
        const auto dentro = static_cast<std::size_t>(static_cast<const char*>(acapo) - letti.data());
        m.lunghezza += dentro;
        if (m.lunghezza >= limiteRiga) lunga(m.riga, m.lunghezza);
        ++m.riga;
        m.lunghezza = 0;
        letti.remove_prefix(dentro + 1);
    }
}

// The input has ended: an unterminated last line can be too long as well.
template <class Lunga>
void termina(const Misura& m, Lunga&& lunga) {
    if (m.lunghezza >= limiteRiga) lunga(m.riga, m.lunghezza);
}

}  // namespace lettrino
