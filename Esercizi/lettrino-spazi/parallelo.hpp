#pragma once

// Counts a regular file with several threads: each takes the next piece of
// the file, reads it at its offset into a buffer of its own and reports what
// the merge needs (pezzi.hpp); the pieces are then added up in order. The
// totals and the offset left behind are those of the line reader, which
// reads the same bytes one block after the other. Where they cannot be
// known so, the line reader itself counts: after a read error, whose effect
// on it depends on how its own reads meet the error, and with no memory for
// a buffer.

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <concepts>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "memoria.hpp"
#include "pezzi.hpp"
#include "righe.hpp"

namespace lettrino {

// A file read at offsets: leggiDa behaves as pread(2), and may be called
// from several threads at once.
template <class S>
concept SorgenteAPosizione = requires(S& sorgente, char* dove, std::size_t quanti, off_t da) {
    { leggiDa(sorgente, dove, quanti, da) } -> std::same_as<ssize_t>;
};

// Below this many bytes to read, threads do not pay for their start.
inline constexpr off_t sogliaParallela = off_t{8} << 20;
// A thread for each CPU up to this many: where the letters, not the page
// cache, bound the count (text of many-byte letters, random bytes) every
// CPU adds to its speed; the cap keeps the buffers, 64 KiB a thread, to
// 4 MiB in all.
inline constexpr unsigned filiMassimi = 64;

// How the work is cut; tests make it small.
struct Misure {
    off_t pezzo = off_t{2} << 20;                    // bytes per piece, a multiple of pagina (at least)
    std::size_t perLettura = std::size_t{64} << 10;  // bytes per read, a multiple of pagina
    unsigned fili = 1;                               // threads, the caller's own included, at most
    bool numera = false;                             // count the line feeds before the stop
};

// The cut for fili threads: the reads of all of them together up to
// 512 KiB, so that fewer threads make fewer reads, each a system call, and
// none less than the 64 KiB a read of the line reader may have.
inline Misure misurePer(unsigned fili) {
    constexpr std::size_t tutti = std::size_t{512} << 10;
    Misure misure;
    misure.fili = fili;
    misure.perLettura = std::max(misure.perLettura, tutti / std::max(fili, 1U) / pagina * pagina);
    return misure;
}

namespace dettaglio {

// Pieces grow on larger files so that their reports stay few.
inline constexpr off_t pezziMassimi = 1024;

// A read that goes on after a signal: a regular file never has to wait.
template <SorgenteAPosizione S>
ssize_t leggiDaRiprovando(S& sorgente, char* dove, std::size_t quanti, off_t da) {
    for (;;) {
        const ssize_t letti = leggiDa(sorgente, dove, quanti, da);
        if (letti >= 0 || errno != EINTR) return letti;
    }
}

inline void abbassa(std::atomic<std::size_t>& valore, std::size_t a) {
    std::size_t attuale = valore.load(std::memory_order_relaxed);
    while (a < attuale && !valore.compare_exchange_weak(attuale, a, std::memory_order_relaxed)) {
    }
}

// Reads and reports the piece [da, a), at most up to the end of the input
// or a line too long, in blocks into buffer. Reads start on a page, da
// rounded down, so that O_DIRECT takes them: the bytes before da count for
// nothing, and a read error among them, like any, sends the count to the
// line reader. It gives up, leaving the report unfinished, once a piece
// before it (ultimoUtile) ends the count.
template <SorgenteAPosizione S>
Pezzo esamina(S& sorgente, off_t da, off_t a, char* buffer, const Misure& misure,
              const std::atomic<std::size_t>& ultimoUtile, std::size_t indice) {
    Pezzo pezzo;
    pezzo.conto.numera = misure.numera;
    for (off_t lettura = da - da % static_cast<off_t>(pagina);
         lettura < a && !pezzo.conto.troppoLunga && ultimoUtile.load(std::memory_order_relaxed) >= indice;) {
        const auto voluti = static_cast<std::size_t>(std::min(static_cast<off_t>(misure.perLettura), a - lettura));
        std::size_t letti = 0;
        while (letti < voluti) {
            const ssize_t n =
                leggiDaRiprovando(sorgente, buffer + letti, voluti - letti, lettura + static_cast<off_t>(letti));
            if (n <= 0) {
                pezzo.ultimo = true;
                pezzo.guasto = n < 0;
                break;
            }
            letti += static_cast<std::size_t>(n);
        }
        const auto salto = static_cast<std::size_t>(std::clamp(da - lettura, off_t{0}, static_cast<off_t>(letti)));
        aggiungi(pezzo.conto, {buffer + salto, letti - salto});
        if (pezzo.ultimo) break;
        lettura += static_cast<off_t>(letti);
    }
    return pezzo;
}

}  // namespace dettaglio

// The totals of the lines of the file from offset inizio, dimensione bytes
// long when asked (it is read on to its end, which may have moved), and the
// offset the line reader would leave: the end of the input, or the first
// limiteRiga bytes of the line too long. nullopt where only the line reader
// can tell them: a read error before the count ends, or no memory for the
// reports or for one buffer. Where a thread or its buffer cannot be had,
// fewer threads do the work. Sizes and offsets are off_t, which may be
// wider than size_t.
template <SorgenteAPosizione S>
std::optional<Resoconto> contaInParallelo(S& sorgente, off_t inizio, off_t dimensione, const Misure& misure) {
    constexpr auto unaPagina = static_cast<off_t>(pagina);
    const off_t base = inizio - inizio % unaPagina;
    const off_t estensione = std::max(dimensione - base, off_t{1});
    const off_t perPezzo = estensione / dettaglio::pezziMassimi + (estensione % dettaglio::pezziMassimi != 0);
    const off_t pezzo = std::max(misure.pezzo, (perPezzo + unaPagina - 1) / unaPagina * unaPagina);
    // No more than pezziMassimi of them, and at least one.
    const auto quantiPezzi = static_cast<std::size_t>(estensione / pezzo + (estensione % pezzo != 0));
    // Allocated without exceptions: with no memory at all, one could not be thrown.
    const auto pezzi = vettore<Pezzo>(quantiPezzi);
    const Pagine proprio = pagine(misure.perLettura);
    if (!pezzi || !proprio) return std::nullopt;
    std::atomic<std::size_t> prossimo{0};
    std::atomic<std::size_t> ultimoUtile{quantiPezzi};
    const auto lavora = [&](char* buffer) {
        for (;;) {
            const std::size_t i = prossimo.fetch_add(1, std::memory_order_relaxed);
            if (i >= quantiPezzi || i > ultimoUtile.load(std::memory_order_relaxed)) return;
            const off_t da = i == 0 ? inizio : base + static_cast<off_t>(i) * pezzo;
            const off_t a = i + 1 == quantiPezzi ? std::numeric_limits<off_t>::max()  // on to the end
                                                 : base + static_cast<off_t>(i + 1) * pezzo;
            pezzi[i] = dettaglio::esamina(sorgente, da, a, buffer, misure, ultimoUtile, i);
            if (pezzi[i].conto.troppoLunga || pezzi[i].ultimo) dettaglio::abbassa(ultimoUtile, i);
        }
    };
    std::vector<std::thread> altri;
    const std::size_t quanti = std::min<std::size_t>(std::max(misure.fili, 1U), quantiPezzi) - 1;
    try {
        altri.reserve(quanti);
        for (std::size_t k = 0; k < quanti; ++k) {
            Pagine buffer = pagine(misure.perLettura);
            if (!buffer) break;
            altri.emplace_back([&lavora, buffer = std::move(buffer)] { lavora(buffer.get()); });
        }
    } catch (const std::exception&) {
        // No thread to be had, or no memory for one: those started and this
        // one do the work.
    }
    lavora(proprio.get());
    for (std::thread& filo : altri) filo.join();
    return unisci({pezzi.get(), quantiPezzi}, inizio);
}

// A file read at offsets, or one read after the other from where it stands,
// which posiziona moves: a descriptor.
template <class S>
concept FileLeggibile = SorgenteAPosizione<S> && Sorgente<S> && requires(S& sorgente, off_t dove) {
    posiziona(sorgente, dove);
};

// The totals of the lines of the file from its offset inizio, dimensione
// bytes long when asked, with threads where they give what the line reader
// does, else with the line reader; either way the offset is left where the
// line reader leaves it.
template <FileLeggibile S>
Conteggio contaFile(S& sorgente, off_t inizio, off_t dimensione, const Misure& misure) {
    if (const auto resoconto = contaInParallelo(sorgente, inizio, dimensione, misure)) {
        posiziona(sorgente, resoconto->posizione);
        return resoconto->conteggio;
    }
    return contaRighe(sorgente);  // from inizio still: reads at offsets move no offset
}

}  // namespace lettrino
