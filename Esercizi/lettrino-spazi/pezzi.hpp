#pragma once

// What the threads that count a file side by side report of each piece of
// it, and how the reports add up, in order, to what the line reader counts:
// each piece is counted from its own first byte, and the counts are joined
// by the seam rule of the running line count (conto_righe.hpp).

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>

#include "conta.hpp"
#include "conto_righe.hpp"

namespace lettrino {

// Where the count ends: the totals, and the offset the line reader leaves.
struct Resoconto {
    Conteggio conteggio;
    off_t posizione = 0;
    bool troppoLunga = false;  // it ended before a line too long
    std::uint64_t aCapo = 0;   // the line feeds before, where Misure::numera asked for them
};

struct Pezzo {
    ContoRighe conto;     // of the bytes read from the piece's start, at most up to a line too long
    bool ultimo = false;  // the input ends after them: its end, or a read error
    bool guasto = false;  // a read error
};

// Adds up the pieces in order, from the one that starts at inizio: up to
// the first line too long, wherever it starts and however many pieces it
// spans, or up to the first piece where the input ends. The last piece
// always ends the input. nullopt if that is a read error: the line reader
// may have met it sooner or later, as its reads fell.
//
// A line too long needs no more: the line reader reads no further than the
// first limiteRiga bytes of a line, all read here without an error.
inline std::optional<Resoconto> unisci(std::span<const Pezzo> pezzi, off_t inizio) {
    ContoRighe tutto;
    for (const Pezzo& pezzo : pezzi) {
        accoda(tutto, pezzo.conto);
        if (tutto.troppoLunga) break;
        if (pezzo.ultimo) {
            if (pezzo.guasto) return std::nullopt;
            return Resoconto{totale(tutto), inizio + static_cast<off_t>(tutto.byte), false, tutto.aCapo};
        }
    }
    // A line too long: the line reader has read its first limiteRiga bytes.
    return Resoconto{totale(tutto), inizio + static_cast<off_t>(inizioRiga(tutto) + limiteRiga), true, tutto.aCapo};
}

}  // namespace lettrino
