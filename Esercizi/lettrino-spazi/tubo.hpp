#pragma once

// Counts a pipe or a stream socket as fast as it arrives: this thread reads
// it into full buffers one after the other, and other threads count each
// buffer, as it comes, from its own first byte (conto_righe.hpp); the
// counts are joined in order as their buffers come round again. The totals
// are those of the line reader, which reads the same bytes one block after
// the other: the bytes before a read error count (what a stream has sent
// is the same bytes however it is read), and the reader, which follows the
// line rule itself as it reads, reads nothing after the read that brings a
// line too long. A source of messages is read by the line reader, which
// takes each message whole.

#include <sys/types.h>

#include <algorithm>
#include <concepts>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "conta.hpp"
#include "conto_righe.hpp"
#include "flusso.hpp"
#include "memoria.hpp"
#include "righe.hpp"

namespace lettrino {

// Beyond this many counting threads, a pipe brings no more than they count.
inline constexpr unsigned contatoriMassimi = 4;
// The buffers a reader has read ahead of the merge, at most: one being read,
// one counted by each counting thread and one waiting for the merge.
inline constexpr std::size_t bufferMassimi = contatoriMassimi + 2;

// How the work is cut; tests make it small.
struct MisureTubo {
    // Bytes per buffer, a multiple of pagina: large enough that handing one
    // over costs little beside counting it, few enough to keep memory small.
    std::size_t blocco = std::size_t{256} << 10;
    unsigned fili = 1;  // CPUs, the reader's own included
};

// Where the reader has its threads from: one started on lavoro, appended to
// fili, or false with none started (no thread, or no memory for one).
using Avvio = bool (*)(std::vector<std::thread>& fili, std::function<void()> lavoro) noexcept;

inline bool avvia(std::vector<std::thread>& fili, std::function<void()> lavoro) noexcept {
    try {
        fili.emplace_back(std::move(lavoro));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A source whose pipe buffer can be grown, as allargaTubo does for a descriptor.
template <class S>
concept TuboAllargabile = requires(S& sorgente) { allargaTubo(sorgente); };

// A source that says whether it is a pipe, as eTubo does for a descriptor.
template <class S>
concept SorgenteTubo = requires(S& sorgente) {
    { eTubo(sorgente) } -> std::same_as<bool>;
};

namespace dettaglio {

// A buffer, its bytes and their line count.
struct Posto {
    char* dati = nullptr;
    std::size_t n = 0;
    bool contato = false;  // its count is ready to join
    ContoRighe conto;      // from its first byte
};

// What the reader and the counting threads share.
struct Consegne {
    Posto* posti = nullptr;
    std::size_t quanti = 0;  // buffers
    std::size_t blocco = 0;  // bytes each
    std::mutex chiave;
    std::condition_variable perContatori;  // a buffer to count, or the end
    std::condition_variable perLettore;    // a buffer counted
    std::size_t letti = 0;                 // the buffers read so far
    std::size_t presi = 0;                 // the buffers taken to count so far
    bool basta = false;                    // no more buffers will come
};

// Reads into buffer until it is full, the stream ends, a read fails or
// what was read holds a line too long, lunga being the line open before it,
// then after it: the bytes read, and whether to read no more. Past a line
// too long the count never goes, so no more is waited for there, as a
// writer that pauses, or waits for an answer, would make it wait.
template <Sorgente S>
std::pair<std::size_t, bool> riempi(S& sorgente, char* buffer, std::size_t capacita, std::size_t& lunga) {
    std::size_t n = 0;
    while (n < capacita) {
        const ssize_t letti = leggiRiprovando(sorgente, buffer + n, capacita - n);
        if (letti <= 0) return {n, true};
        const auto nuovi = static_cast<std::size_t>(letti);
        n += nuovi;
        if (misuraRighe(lunga, {buffer + n - nuovi, nuovi})) return {n, true};
    }
    return {n, false};
}

// A counting thread: the next buffer read, until there are no more.
inline void contaBuffer(Consegne& consegne) {
    for (;;) {
        std::unique_lock tenuta(consegne.chiave);
        consegne.perContatori.wait(tenuta, [&] { return consegne.basta || consegne.presi < consegne.letti; });
        if (consegne.presi == consegne.letti) return;
        Posto& posto = consegne.posti[consegne.presi++ % consegne.quanti];
        tenuta.unlock();
        ContoRighe conto;
        aggiungi(conto, {posto.dati, posto.n});
        posto.conto = conto;
        tenuta.lock();
        posto.contato = true;
        tenuta.unlock();
        consegne.perLettore.notify_one();
    }
}

// Waits for the count of posto and joins it to tutto; true once a line too
// long has ended the count.
inline bool unisciPosto(Consegne& consegne, const Posto& posto, ContoRighe& tutto) {
    {
        std::unique_lock tenuta(consegne.chiave);
        consegne.perLettore.wait(tenuta, [&] { return posto.contato; });
    }
    accoda(tutto, posto.conto);
    return tutto.troppoLunga;
}

// Reads the stream into the buffers in turn, each once the count of the one
// before it there has been joined, and joins those still out at the end.
template <Sorgente S>
Conteggio leggiEUnisci(S& sorgente, Consegne& consegne, ContoRighe& tutto) {
    Posto* const posti = consegne.posti;
    const std::size_t quanti = consegne.quanti;
    std::size_t letti = 0;
    std::size_t lunga = tutto.lunga;  // the line open after the bytes read, ahead of the count
    for (bool finito = false; !finito;) {
        Posto& posto = posti[letti % quanti];
        if (letti >= quanti && unisciPosto(consegne, posto, tutto)) return totale(tutto);
        std::tie(posto.n, finito) = riempi(sorgente, posto.dati, consegne.blocco, lunga);
        {
            const std::lock_guard tenuta(consegne.chiave);
            posto.contato = false;
            consegne.letti = ++letti;
        }
        consegne.perContatori.notify_one();
    }
    for (std::size_t i = letti - std::min(letti, quanti); i < letti; ++i) {
        if (unisciPosto(consegne, posti[i % quanti], tutto)) break;
    }
    return totale(tutto);
}

// The first bytes of the stream, up to about a buffer of them, read and
// counted as the line reader reads them, into buffer: true if that ended
// the count, at the end of the input, a read error or a line too long. A
// short input, as one piped to each of many runs, then starts no thread,
// which it would not repay, and a line too long there stops the reads
// where the line reader stops them.
template <Sorgente S>
bool leggiIlPrincipio(S& sorgente, ContoRighe& conto, char* buffer, std::size_t blocco) {
    for (std::size_t n = 0; n < blocco && !conto.troppoLunga;) {
        const ssize_t letti = leggiRiprovando(sorgente, buffer, entroLaRiga(conto, std::min(blocco, limiteRiga)));
        if (letti <= 0) return true;
        aggiungi(conto, {buffer, static_cast<std::size_t>(letti)});
        n += static_cast<std::size_t>(letti);
    }
    return conto.troppoLunga;
}

}  // namespace dettaglio

// The totals of the lines of the source, as the line reader counts them. A
// pipe or a stream socket (the ways of reading that peek, and a pipe that
// says so where it cannot be peeked at) on more than one CPU is read by
// this thread and counted by up to misure.fili - 1 others, contatoriMassimi
// at most; any other source, a stream on one CPU, or with no memory for the
// buffers or no thread to count them, by the line reader. The first
// buffer's worth is read as the line reader reads it, before any thread.
// The reader reads fewer than misure.blocco bytes past the first limiteRiga
// bytes of a line too long, and waits for none. A pipe is first grown, if
// it can be.
template <SorgenteAMessaggi S>
Conteggio contaTubo(S& sorgente, const MisureTubo& misure, Memoria memoria = pagine, Avvio avvio = avvia) {
    const unsigned contatori = std::min(std::max(misure.fili, 1U) - 1, contatoriMassimi);
    if (contatori == 0) return contaRighe(sorgente, memoria);
    const Accesso accesso = accessoAdatto(sorgente);
    bool flusso = sbirciando(accesso);
    if constexpr (SorgenteTubo<S>) {
        flusso = flusso || (accesso == Accesso::aByte && eTubo(sorgente));  // a pipe it cannot peek at
    }
    if (!flusso) return contaRighe(sorgente, memoria);
    if constexpr (TuboAllargabile<S>) {
        if (accesso == Accesso::sbirciandoTubo) allargaTubo(sorgente);
    }
    // All the buffers in one allocation from malloc, before anything of
    // operator new, which with no memory at all cannot even throw.
    const std::size_t quanti = contatori + 2;
    const Pagine buffer = memoria(quanti * misure.blocco);
    const auto posti = vettore<dettaglio::Posto>(quanti);
    if (!buffer || !posti) return contaRighe(sorgente, memoria);
    for (std::size_t i = 0; i < quanti; ++i) posti[i].dati = buffer.get() + i * misure.blocco;
    ContoRighe tutto;
    if (dettaglio::leggiIlPrincipio(sorgente, tutto, buffer.get(), misure.blocco)) return totale(tutto);
    dettaglio::Consegne consegne;
    consegne.posti = posti.get();
    consegne.quanti = quanti;
    consegne.blocco = misure.blocco;
    std::vector<std::thread> altri;
    try {
        altri.reserve(contatori);
        for (unsigned k = 0; k < contatori; ++k) {
            // A pointer, which std::function holds without allocating.
            if (!avvio(altri, [&consegne] { dettaglio::contaBuffer(consegne); })) break;
        }
    } catch (const std::exception&) {
        // No room for the threads: the line reader goes on.
    }
    if (altri.empty()) {
        leggiRighe(sorgente, tutto, memoria);
        return totale(tutto);
    }
    const Conteggio contato = dettaglio::leggiEUnisci(sorgente, consegne, tutto);
    {
        const std::lock_guard tenuta(consegne.chiave);
        consegne.basta = true;
    }
    consegne.perContatori.notify_all();
    for (std::thread& filo : altri) filo.join();
    return contato;
}

}  // namespace lettrino
