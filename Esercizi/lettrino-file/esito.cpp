#include "esito.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "conto_righe.hpp"
#include "file.hpp"
#include "memoria.hpp"
#include "parallelo.hpp"
#include "righe.hpp"

namespace lettrino {

namespace {

// A descriptor that keeps the error of its failed read; and one that also
// tells the line reader what it needs to read messages whole, which only
// what is no regular file may bring, and costs system calls to ask.
struct Osservato {
    Descrittore d;
    int errore = 0;
};
struct OsservatoAMessaggi : Osservato {};

ssize_t leggi(Osservato& o, char* dove, std::size_t quanti) noexcept {
    const ssize_t letti = leggi(o.d, dove, quanti);
    if (letti < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) o.errore = errno;
    return letti;
}
bool attendi(const Osservato& o) noexcept { return attendi(o.d); }
Accesso accessoAdatto(const OsservatoAMessaggi& o) noexcept { return accessoAdatto(o.d); }
ssize_t misuraMessaggio(const OsservatoAMessaggi& o, char* dove, std::size_t quanti) noexcept {
    return misuraMessaggio(o.d, dove, quanti);
}

// The line feeds of [da, a) of a file, read again at offsets: only asked
// once a count has stopped at a line too long, for its number.
std::uint64_t aCapoTra(Descrittore d, off_t da, off_t a) {
    std::uint64_t aCapo = 0;
    const Pagine blocco = pagine(limiteRiga);
    if (!blocco) return aCapo;
    while (da < a) {
        const auto voluti = static_cast<std::size_t>(std::min<off_t>(a - da, static_cast<off_t>(limiteRiga)));
        const ssize_t letti = leggiDa(d, blocco.get(), voluti, da);
        if (letti < 0 && errno == EINTR) continue;
        if (letti <= 0) break;
        aCapo += static_cast<std::uint64_t>(std::count(blocco.get(), blocco.get() + letti, '\n'));
        da += letti;
    }
    return aCapo;
}

// The line reader, one block after the other: a pipe, a small file, or a
// large one whose reads at offsets failed. A file is read again for the
// number of a line too long, rather than every line feed counted as it goes.
template <class S>
Esito contaInFila(Descrittore d, std::optional<off_t> inizio) {
    S osservato{{d}};
    ContoRighe conto;
    conto.numera = !inizio;
    Esito esito;
    if (!leggiRighe(osservato, conto)) esito.errore = osservato.errore != 0 ? osservato.errore : EIO;
    esito.conteggio = totale(conto);
    if (conto.troppoLunga) {
        esito.rigaLunga =
            1 + (inizio ? aCapoTra(d, *inizio, *inizio + static_cast<off_t>(inizioRiga(conto))) : conto.aCapo);
    }
    return esito;
}

}  // namespace

Esito contaIngresso(Descrittore d, const Risorse& risorse, bool aperto) {
    struct stat stato {};
    if (fstat(d.numero, &stato) != 0) return {{}, 0, errno};
    if (S_ISDIR(stato.st_mode)) return {{}, 0, EISDIR};
    // A file just opened stands at its start, and needs no lseek to say so.
    const auto file = aperto && S_ISREG(stato.st_mode) ? std::optional<FileRegolare>({0, stato.st_size})
                                                       : fileRegolare(d, stato);
    if (!file) return contaInFila<OsservatoAMessaggi>(d, std::nullopt);
    bool libero = risorse.fili > 1 && risorse.grande != nullptr && file->dimensione - file->posizione >= sogliaParallela;
    if (libero) libero = !risorse.grande->exchange(true, std::memory_order_acquire);
    if (!libero) return contaInFila<Osservato>(d, file->posizione);
    const auto resoconto = contaInParallelo(d, file->posizione, file->dimensione, misurePer(risorse.fili));
    risorse.grande->store(false, std::memory_order_release);
    if (!resoconto) {
        posiziona(d, file->posizione);
        return contaInFila<Osservato>(d, file->posizione);
    }
    // Reads at offsets move none: the next reader of standard input takes
    // over where the line reader would have stopped.
    posiziona(d, resoconto->posizione);
    Esito esito{resoconto->conteggio, 0, 0};
    if (resoconto->troppoLunga) {
        // It stopped limiteRiga bytes into that line, which has no line feed there.
        esito.rigaLunga = 1 + aCapoTra(d, file->posizione, resoconto->posizione);
    }
    return esito;
}

}  // namespace lettrino
