#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>

#include "flusso.hpp"
#include "memoria.hpp"

namespace lettrino {

// Reads the next message of the source whole at area's byte fine, the
// bytes [inizio, fine) kept where they are: a read of part of one loses the
// rest, so the buffer grows for a message longer than its room, and only
// with no memory for that does the read take what fits. The read's result.
template <SorgenteAMessaggi S>
ssize_t leggiMessaggio(S& sorgente, Area& area, std::size_t inizio, std::size_t fine, Memoria memoria) {
    for (;;) {
        const std::size_t stanza = area.capacita - fine;
        const ssize_t lunghezza =
            riprovando(sorgente, [&] { return misuraMessaggio(sorgente, area.dati + fine, stanza); });
        if (lunghezza < 0) return -1;
        const auto serve = static_cast<std::size_t>(lunghezza);
        if (serve <= stanza || !allarga(area, std::max(fine + serve, 2 * area.capacita), inizio, fine, memoria)) {
            break;
        }
    }
    return leggiRiprovando(sorgente, area.dati + fine, area.capacita - fine);
}

}  // namespace lettrino
