#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>

#include "conta.hpp"
#include "flusso.hpp"

namespace lettrino {

// What counting one input came to: the totals of its lines that count, as
// lettrino-spazi gives them, and why the count may have stopped short.
struct Esito {
    Conteggio conteggio;
    std::uint64_t rigaLunga = 0;  // the number of the line too long that stopped the count, or 0
    int errore = 0;               // errno of the read that failed, or 0; what came before it counts
};

// How an input may be counted: fili threads for a large regular file, when
// grande, shared by all who count, is free to be taken; else one thread.
struct Risorse {
    unsigned fili = 1;
    std::atomic<bool>* grande = nullptr;
};

// Counts the input open on d from its offset to its end; aperto says that d
// was just opened, and stands at its start.
Esito contaIngresso(Descrittore d, const Risorse& risorse, bool aperto = false);

}  // namespace lettrino
