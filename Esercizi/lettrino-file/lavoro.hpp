#pragma once

// Counts a list of inputs with a pool of threads and hands out the results
// in the list's order, whatever order the threads finish in. A window of
// places, a few per thread, bounds both the memory, whatever the length of
// the list, and the work a slow input can hold back. Items go out and
// results come back a few at a time under one lock: with many small files,
// one lock for each would have the threads wait on each other more than
// count.

#include <algorithm>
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
        bool pronto = false;  // risultato is in, and the caller may take it
    };
    constexpr std::size_t lotto = 8;  // items, at most, that go out or come back at once
    const std::size_t finestra = std::size_t{16} * fili;
    std::vector<Posto> posti(finestra);
    std::mutex guardia;
    std::condition_variable daFare;  // places were filled, or the list ended
    std::condition_variable fatto;   // results are in
    std::size_t emessi = 0;          // places filled so far
    std::size_t presi = 0;           // places a thread has taken
    std::size_t consegnati = 0;      // places handed back
    bool finita = false;
    // Who waits, so that a wake-up, a system call, is spent only on them.
    unsigned fermi = 0;
    bool attesa = false;  // the caller waits for a result
    // A place belongs to the caller from its handing back until it is filled
    // and published (emessi), then its voce is only read, and its risultato
    // belongs to the thread that took it until pronto.
    const auto lavora = [&] {
        std::unique_lock chiave(guardia);
        for (;;) {
            ++fermi;
            daFare.wait(chiave, [&] { return presi < emessi || finita; });
            --fermi;
            if (presi == emessi) return;
            // A share of what waits, so that the others get theirs too.
            const std::size_t primo = presi;
            const std::size_t quanti = std::min(lotto, std::max<std::size_t>(1, (emessi - presi) / fili));
            presi += quanti;
            chiave.unlock();
            for (std::size_t i = primo; i < primo + quanti; ++i) {
                Posto& posto = posti[i % finestra];
                posto.risultato.emplace(conta(*posto.voce));
            }
            chiave.lock();
            for (std::size_t i = primo; i < primo + quanti; ++i) posti[i % finestra].pronto = true;
            if (attesa) fatto.notify_one();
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
            if (aspetta && !posto.pronto) {
                attesa = true;
                fatto.wait(chiave, [&] { return posto.pronto; });
                attesa = false;
            }
            if (!posto.pronto) return true;
            Voce voce = std::move(*posto.voce);
            Risultato risultato = std::move(*posto.risultato);
            posto.voce.reset();
            posto.risultato.reset();
            posto.pronto = false;
            ++consegnati;
            chiave.unlock();
            consegna(voce, risultato);
            chiave.lock();
            aspetta = false;
        }
    };
    std::unique_lock chiave(guardia);
    while (!finita) {
        const std::size_t liberi = finestra - (emessi - consegnati);
        if (liberi == 0) {
            consegnaPronti(chiave, true);
            continue;
        }
        // Free places are the caller's alone: filled without the lock.
        chiave.unlock();
        std::size_t nuovi = 0;
        bool fine = false;
        while (nuovi < std::min(liberi, lotto)) {
            std::optional<Voce> voce = prossima();
            if (!voce) {
                fine = true;
                break;
            }
            posti[(emessi + nuovi++) % finestra].voce = std::move(voce);
        }
        chiave.lock();
        emessi += nuovi;
        finita = fine;
        if (fermi > 0) {
            if (finita || nuovi > 1) {
                daFare.notify_all();
            } else if (nuovi == 1) {
                daFare.notify_one();
            }
        }
        consegnaPronti(chiave, false);
    }
    while (consegnaPronti(chiave, true)) {
    }
    chiave.unlock();
    for (std::thread& filo : altri) filo.join();
}

}  // namespace lettrino
