#pragma once

// Counts a list of inputs with a pool of threads and hands out the results
// in the list's order, whatever order the threads finish in. A window of
// places, a few per thread, bounds both the memory, whatever the length of
// the list, and the work a slow input can hold back.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace lettrino {

// prossima() gives the next item or nullopt at the end; conta(item) gives
// its result, in any thread; consegna(item, result) takes them, in order,
// in the caller's thread. With fili 1, or no thread to be had, the caller
// does it all.
template <class Voce, class Risultato, class Prossima, class Conta, class Consegna>
void lavoraInOrdine(unsigned fili, Prossima&& prossima, Conta&& conta, Consegna&& consegna) {
    struct Posto {
        std::optional<Voce> voce;
        std::optional<Risultato> risultato;
    };
    const std::size_t finestra = std::size_t{4} * fili;
    std::vector<Posto> posti(finestra);
    std::mutex guardia;
    std::condition_variable daFare;  // a place was filled, or the list ended
    std::condition_variable fatto;   // a result is in
    std::size_t emessi = 0;          // places filled so far
    std::size_t presi = 0;           // places a thread has taken
    std::size_t consegnati = 0;      // places handed back
    bool finita = false;
    const auto lavora = [&] {
        std::unique_lock chiave(guardia);
        for (;;) {
            daFare.wait(chiave, [&] { return presi < emessi || finita; });
            if (presi == emessi) return;
            Posto& posto = posti[presi++ % finestra];
            chiave.unlock();
            // The place is this thread's until its result is in: the caller
            // neither reads nor refills it before then.
            Risultato risultato = conta(*posto.voce);
            chiave.lock();
            posto.risultato.emplace(std::move(risultato));
            fatto.notify_one();
        }
    };
    std::vector<std::thread> altri;
    if (fili > 1) {
        try {
            altri.reserve(fili);
            for (unsigned k = 0; k < fili; ++k) altri.emplace_back(lavora);
        } catch (const std::exception&) {
            // Those started do the work; with none, the caller does it.
        }
    }
    if (altri.empty()) {
        while (auto voce = prossima()) {
            Risultato risultato = conta(*voce);
            consegna(*voce, risultato);
        }
        return;
    }
    // Hands back the results in, in order, waiting for the first if aspetta;
    // true while some are still out.
    const auto consegnaPronti = [&](std::unique_lock<std::mutex>& chiave, bool aspetta) {
        for (;;) {
            if (consegnati == emessi) return false;
            Posto& posto = posti[consegnati % finestra];
            if (aspetta) fatto.wait(chiave, [&] { return posto.risultato.has_value(); });
            if (!posto.risultato) return true;
            Voce voce = std::move(*posto.voce);
            Risultato risultato = std::move(*posto.risultato);
            posto.voce.reset();
            posto.risultato.reset();
            ++consegnati;
            chiave.unlock();
            consegna(voce, risultato);
            chiave.lock();
            aspetta = false;
        }
    };
    std::unique_lock chiave(guardia);
    while (!finita) {
        if (emessi - consegnati == finestra) {
            consegnaPronti(chiave, true);
            continue;
        }
        chiave.unlock();
        std::optional<Voce> voce = prossima();
        chiave.lock();
        if (voce) {
            posti[emessi++ % finestra].voce = std::move(voce);
            daFare.notify_one();
        } else {
            finita = true;
            daFare.notify_all();
        }
        consegnaPronti(chiave, false);
    }
    while (consegnaPronti(chiave, true)) {
    }
    chiave.unlock();
    for (std::thread& filo : altri) filo.join();
}

}  // namespace lettrino
