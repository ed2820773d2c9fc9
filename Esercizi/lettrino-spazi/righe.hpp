#pragma once

// The line reader: the source read one block after the other into one
// buffer, each block added to the running line count (conto_righe.hpp).

#include <array>
#include <string_view>

#include "conta.hpp"
#include "conto_righe.hpp"
#include "flusso.hpp"
#include "memoria.hpp"
#include "messaggi.hpp"

namespace lettrino {

namespace dettaglio {

// Reads the source into area and adds what it reads to conto, until the
// end of the input, a read error or a line too long. No read goes past the
// first limiteRiga bytes of a line, so that after a line too long the reader
// has consumed exactly that much of it; and reads take whole pages while a
// line leaves room for one, as O_DIRECT wants, for lines of up to 61,440
// bytes. A source of messages (sockets of datagrams or sequenced packets,
// pipes of packets) is read a whole message at a time, as a read of part of
// one loses the rest: the buffer grows, from memoria, for a message longer
// than its room. False after a read error.
template <Sorgente S>
bool leggiRigheIn(S& sorgente, ContoRighe& conto, Area& area, Memoria memoria) {
    bool messaggi = false;
    if constexpr (SorgenteAMessaggi<S>) messaggi = accessoAdatto(sorgente) == Accesso::aMessaggi;
    while (!conto.troppoLunga) {
        ssize_t letti = 0;
        if constexpr (SorgenteAMessaggi<S>) {
            letti = messaggi ? leggiMessaggio(sorgente, area, 0, 0, memoria)
                             : leggiRiprovando(sorgente, area.dati, entroLaRiga(conto, area.capacita));
        } else {
            letti = leggiRiprovando(sorgente, area.dati, entroLaRiga(conto, area.capacita));
        }
        if (letti <= 0) return letti == 0;
        aggiungi(conto, {area.dati, static_cast<std::size_t>(letti)});
    }
    return true;
}

inline Pagine nessunaPagina(std::size_t /*n*/) noexcept { return {}; }

// With no memory for the buffer: a page on the stack, in a frame of its
// own, so that the stack pays for it only then. A message longer than the
// page loses its rest.
template <Sorgente S>
[[gnu::noinline]] bool leggiRigheInPoco(S& sorgente, ContoRighe& conto) {
    alignas(pagina) std::array<char, pagina> byte;
    Area area{{}, byte.data(), byte.size()};
    return leggiRigheIn(sorgente, conto, area, nessunaPagina);
}

}  // namespace dettaglio

// Adds the lines of the source to conto, up to the end of the input, a read
// error (the bytes before it still count) or a line too long, after which
// nothing more is read. False after a read error.
template <Sorgente S>
bool leggiRighe(S& sorgente, ContoRighe& conto, Memoria memoria = pagine) {
    Area area = nuovaArea(limiteRiga, memoria);
    if (area.dati == nullptr) return dettaglio::leggiRigheInPoco(sorgente, conto);
    return dettaglio::leggiRigheIn(sorgente, conto, area, memoria);
}

// The totals of all the lines of the source that count.
template <Sorgente S>
Conteggio contaRighe(S& sorgente, Memoria memoria = pagine) {
    ContoRighe conto;
    leggiRighe(sorgente, conto, memoria);
    return totale(conto);
}

}  // namespace lettrino
