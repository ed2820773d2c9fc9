#pragma once

// A scripted source for the readers: it hands out a text in reads of at most
// perLettura bytes and fails the reads named in errori, so that rare paths
// (interrupted reads, a non-blocking source with nothing yet, an error part
// way) run deterministically. For the word reader it can also stand for any
// kind of input: a file that seeks or fails to, a pipe or socket it peeks
// at, messages.

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "flusso.hpp"
#include "memoria.hpp"

struct Copione {
    std::string testo{};
    std::size_t perLettura = std::numeric_limits<std::size_t>::max();
    std::map<std::size_t, int> errori{};  // read or peek number, from 0 -> errno it fails with
    lettrino::Modo modo = lettrino::Modo::aByte;
    // Messages of this many bytes, if not 0: reads and peeks stop at the end
    // of one, and a read that takes only part of one loses the rest of it.
    std::size_t messaggio = 0;
    bool bloccante = false;          // attendi cannot wait
    bool riavvolgiFallisce = false;  // a seek back fails

    std::size_t posizione = 0;
    std::size_t letture = 0;
    std::size_t attese = 0;
    std::size_t richiestaMassima = 0;
    std::size_t disallineate = 0;  // block reads at a place or of a size O_DIRECT would refuse
};

namespace dettaglioCopione {

// The bytes the next read or peek of at most quanti bytes shows, from the
// position on; -1 (errno set) if it fails.
inline ssize_t prossimi(Copione& c, std::size_t quanti) {
    const std::size_t numero = c.letture++;
    c.richiestaMassima = std::max(c.richiestaMassima, quanti);
    if (const auto errore = c.errori.find(numero); errore != c.errori.end()) {
        errno = errore->second;
        return -1;
    }
    std::size_t fine = c.testo.size();
    if (c.messaggio > 0) fine = std::min(fine, (c.posizione / c.messaggio + 1) * c.messaggio);
    return static_cast<ssize_t>(std::min({quanti, c.perLettura, fine - c.posizione}));
}

}  // namespace dettaglioCopione

inline ssize_t leggi(Copione& c, char* dove, std::size_t quanti) {
    if ((c.modo == lettrino::Modo::aBlocchi || c.modo == lettrino::Modo::aMessaggi) &&
        (reinterpret_cast<std::uintptr_t>(dove) % lettrino::pagina != 0 || quanti % lettrino::pagina != 0)) {
        ++c.disallineate;
    }
    const ssize_t n = dettaglioCopione::prossimi(c, quanti);
    if (n < 0) return n;
    std::memcpy(dove, c.testo.data() + c.posizione, static_cast<std::size_t>(n));
    c.posizione += static_cast<std::size_t>(n);
    if (c.messaggio > 0 && c.posizione % c.messaggio != 0) {
        c.posizione = std::min(c.testo.size(), (c.posizione / c.messaggio + 1) * c.messaggio);
    }
    return n;
}

inline ssize_t sbircia(Copione& c, lettrino::Modo modo, char* dove, std::size_t quanti) {
    if (!lettrino::sbirciando(c.modo) || modo != c.modo) throw std::logic_error("a peek the source cannot do");
    const ssize_t n = dettaglioCopione::prossimi(c, quanti);
    if (n > 0) std::memcpy(dove, c.testo.data() + c.posizione, static_cast<std::size_t>(n));
    return n;
}

inline bool attendi(Copione& c) {
    ++c.attese;
    return !c.bloccante;
}

inline lettrino::Modo modoDiLettura(Copione& c) { return c.modo; }

inline bool riavvolgi(Copione& c, std::size_t quanti) {
    if (c.modo != lettrino::Modo::aBlocchi || quanti > c.posizione)
        throw std::logic_error("a rewind the source cannot do");
    if (c.riavvolgiFallisce && quanti > 0) return false;
    c.posizione -= quanti;
    return true;
}
