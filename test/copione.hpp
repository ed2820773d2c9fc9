#pragma once

// The scripted source of the readers' tests and fuzz targets: it hands out a
// text in reads of the sizes given in turn, fails the reads named in errori
// and every read from the byte guasto on, so that rare paths (interrupted
// reads, a non-blocking source with nothing yet, an error part way) run
// deterministically. It can stand for any kind of input the readers tell
// apart: a file that seeks or fails to, a pipe or socket peeked at, a source
// of messages; and another reader of the same input may take bytes from it.

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flusso.hpp"
#include "memoria.hpp"

struct Copione {
    std::string testo{};
    std::vector<std::size_t> pezzi{std::numeric_limits<std::size_t>::max()};  // at most this much a read, in turn
    std::map<std::size_t, int> errori{};  // read, peek or measure number, from 0 -> errno it fails with
    // Bytes another reader of the same input takes just before the read,
    // peek or measure of this number.
    std::map<std::size_t, std::size_t> furti{};
    // If not 0, errori and furti repeat every this many reads, and a read
    // that errori fails is never followed by another.
    std::size_t ciclo = 0;
    std::size_t guasto = std::numeric_limits<std::size_t>::max();  // reads fail with EIO from this byte on
    lettrino::Accesso accesso = lettrino::Accesso::aByte;
    // Messages of this many bytes, if not 0: a read or peek takes at most the
    // rest of one, whatever the sizes above say, and a read that takes only
    // part of one loses the rest of it.
    std::size_t messaggio = 0;
    bool misuraInesatta = false;     // measuring a message that does not fit says only that, as on macOS
    bool bloccante = false;          // attendi cannot wait
    bool riavvolgiFallisce = false;  // a seek back fails

    std::size_t posizione = 0;
    std::size_t letture = 0;
    std::size_t attese = 0;
    std::size_t richiestaMassima = 0;          // the most bytes a read or peek asked for
    std::optional<std::size_t> primoBlocco{};  // bytes the reads had taken when one first asked for more than one
    std::size_t disallineate = 0;              // block reads at a place or of a size O_DIRECT would refuse
    std::string consumati{};                   // the bytes the reads took, in order
    std::size_t ultimaLettura = 0;             // where in consumati the last read that took any began
    std::size_t allargamenti = 0;              // calls of allargaTubo
    bool tubo = false;                         // a pipe, whatever its way of reading says
    bool appenaFallita = false;
};

namespace dettaglioCopione {

// One past the last byte of the message that holds the byte at dove, or
// the end of the text.
inline std::size_t fineMessaggio(const Copione& c, std::size_t dove) {
    if (c.messaggio == 0) return c.testo.size();
    return std::min(c.testo.size(), (dove / c.messaggio + 1) * c.messaggio);
}

// The key of read numero in errori and furti.
inline std::size_t chiave(const Copione& c, std::size_t numero) { return c.ciclo > 0 ? numero % c.ciclo : numero; }

// The bytes the next read or peek of at most quanti bytes shows, from the
// position on; -1 (errno set) if it fails.
inline ssize_t prossimi(Copione& c, std::size_t quanti) {
    const std::size_t numero = c.letture++;
    if (const auto furto = c.furti.find(chiave(c, numero)); furto != c.furti.end()) {
        c.posizione = std::min(c.testo.size(), c.posizione + furto->second);
    }
    if (const auto errore = c.errori.find(chiave(c, numero));
        errore != c.errori.end() && !(c.ciclo > 0 && c.appenaFallita)) {
        c.appenaFallita = true;
        errno = errore->second;
        return -1;
    }
    c.appenaFallita = false;
    if (c.posizione >= c.guasto && c.guasto < c.testo.size()) {
        errno = EIO;
        return -1;
    }
    const std::size_t fine = std::min(fineMessaggio(c, c.posizione), c.guasto);
    const std::size_t pezzo = c.messaggio > 0 ? quanti : c.pezzi[numero % c.pezzi.size()];
    return static_cast<ssize_t>(std::min({quanti, pezzo, fine - c.posizione}));
}

// A read or peek asks for quanti bytes.
inline void chiede(Copione& c, std::size_t quanti) {
    c.richiestaMassima = std::max(c.richiestaMassima, quanti);
    if (quanti > 1 && !c.primoBlocco) c.primoBlocco = c.consumati.size();
}

}  // namespace dettaglioCopione

inline ssize_t leggi(Copione& c, char* dove, std::size_t quanti) {
    if ((c.accesso == lettrino::Accesso::aBlocchi || c.accesso == lettrino::Accesso::aMessaggi) &&
        (reinterpret_cast<std::uintptr_t>(dove) % lettrino::pagina != 0 || quanti % lettrino::pagina != 0)) {
        ++c.disallineate;
    }
    dettaglioCopione::chiede(c, quanti);
    const ssize_t n = dettaglioCopione::prossimi(c, quanti);
    if (n <= 0) return n;
    std::memcpy(dove, c.testo.data() + c.posizione, static_cast<std::size_t>(n));
    c.ultimaLettura = c.consumati.size();
    c.consumati.append(c.testo, c.posizione, static_cast<std::size_t>(n));
    c.posizione += static_cast<std::size_t>(n);
    if (c.messaggio > 0 && c.posizione % c.messaggio != 0)
        c.posizione = dettaglioCopione::fineMessaggio(c, c.posizione);
    return n;
}

inline ssize_t sbircia(Copione& c, lettrino::Accesso accesso, char* dove, std::size_t quanti) {
    if (!lettrino::sbirciando(c.accesso) || accesso != c.accesso) throw std::logic_error("a peek the source cannot do");
    dettaglioCopione::chiede(c, quanti);
    const ssize_t n = dettaglioCopione::prossimi(c, quanti);
    if (n > 0) std::memcpy(dove, c.testo.data() + c.posizione, static_cast<std::size_t>(n));
    return n;
}

inline ssize_t misuraMessaggio(Copione& c, char* dove, std::size_t quanti) {
    if (c.accesso != lettrino::Accesso::aMessaggi) throw std::logic_error("a message the source does not have");
    const ssize_t n = dettaglioCopione::prossimi(c, std::numeric_limits<std::size_t>::max());
    if (n < 0) return n;
    const auto lunghezza = static_cast<std::size_t>(n);
    std::memcpy(dove, c.testo.data() + c.posizione, std::min(lunghezza, quanti));
    return static_cast<ssize_t>(c.misuraInesatta && lunghezza > quanti ? quanti + 1 : lunghezza);
}

inline bool attendi(Copione& c) {
    ++c.attese;
    return !c.bloccante;
}

inline lettrino::Accesso accessoAdatto(Copione& c) { return c.accesso; }

inline void allargaTubo(Copione& c) { ++c.allargamenti; }

inline bool eTubo(Copione& c) { return c.tubo; }

inline bool riavvolgi(Copione& c, std::size_t quanti) {
    if (c.accesso != lettrino::Accesso::aBlocchi || quanti > c.posizione || quanti > c.consumati.size())
        throw std::logic_error("a rewind the source cannot do");
    if (c.riavvolgiFallisce && quanti > 0) return false;
    c.posizione -= quanti;
    c.consumati.resize(c.consumati.size() - quanti);
    return true;
}

// Where c stands once a reader of single bytes has stopped after the first
// dopo bytes: with messages, at the end of the one that holds the last byte
// taken.
inline std::size_t dopoCon(const Copione& c, std::size_t dopo) {
    return c.messaggio == 0 || dopo == 0 ? dopo : dettaglioCopione::fineMessaggio(c, dopo - 1);
}

// Whether the reads of c took nothing past dopo, a place in the bytes they
// took, but the rest of the read that took the byte before it.
inline bool nullaOltre(const Copione& c, std::size_t dopo) {
    return dopo == c.consumati.size() || dopo > c.ultimaLettura;
}

// What a reader of single bytes gets from c, the other reader's takings
// left out, and where each of those bytes stood.
struct VistiAByte {
    std::string byte;
    std::vector<std::size_t> dove;
};

inline VistiAByte vistiAByte(const Copione& c) {
    VistiAByte visti;
    std::size_t posizione = 0;
    for (std::size_t numero = 0;; ++numero) {
        if (const auto furto = c.furti.find(dettaglioCopione::chiave(c, numero)); furto != c.furti.end()) {
            posizione = std::min(c.testo.size(), posizione + furto->second);
        }
        if (posizione == c.testo.size()) return visti;
        visti.byte += c.testo[posizione];
        visti.dove.push_back(posizione++);
    }
}
