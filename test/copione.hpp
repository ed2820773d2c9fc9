#pragma once

// A scripted source for the readers: it hands out a text in reads of at most
// perLettura bytes and fails the reads named in errori, so that rare paths
// (interrupted reads, a non-blocking source with nothing yet, an error part
// way) run deterministically.

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <string>

struct Copione {
    std::string testo{};
    std::size_t perLettura = std::numeric_limits<std::size_t>::max();
    std::map<std::size_t, int> errori{};  // read number, from 0 -> errno it fails with
    bool regolare = false;                // a regular file, whose position can move back

    std::size_t posizione = 0;
    std::size_t letture = 0;
    std::size_t attese = 0;
    std::size_t richiestaMassima = 0;
};

inline ssize_t leggi(Copione& c, char* dove, std::size_t quanti) {
    const std::size_t numero = c.letture++;
    c.richiestaMassima = std::max(c.richiestaMassima, quanti);
    if (const auto errore = c.errori.find(numero); errore != c.errori.end()) {
        errno = errore->second;
        return -1;
    }
    const std::size_t n = std::min({quanti, c.perLettura, c.testo.size() - c.posizione});
    std::memcpy(dove, c.testo.data() + c.posizione, n);
    c.posizione += n;
    return static_cast<ssize_t>(n);
}

inline bool attendi(Copione& c) {
    ++c.attese;
    return true;
}

inline bool posizionabile(Copione& c) { return c.regolare; }

inline void riavvolgi(Copione& c, std::size_t quanti) {
    if (!c.regolare || quanti > c.posizione) throw std::logic_error("rewind the source cannot do");
    c.posizione -= quanti;
}
