#include "esito.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "file.hpp"
#include "parallelo.hpp"
#include "righe.hpp"

namespace lettrino {

namespace {

// A descriptor that keeps the error of its failed read, and tells the line
// reader what it needs to read messages whole.
struct Osservato {
    Descrittore d;
    int errore = 0;
};

ssize_t leggi(Osservato& o, char* dove, std::size_t quanti) noexcept {
    const ssize_t letti = leggi(o.d, dove, quanti);
    if (letti < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) o.errore = errno;
    return letti;
}
bool attendi(Osservato& o) noexcept { return attendi(o.d); }
Modo modoDiLettura(Osservato& o) noexcept { return modoDiLettura(o.d); }
ssize_t misuraMessaggio(Osservato& o, char* dove, std::size_t quanti) noexcept {
    return misuraMessaggio(o.d, dove, quanti);
}

// Reads [da, a) of a file at offsets, a block at a time, handing each to
// the caller: only asked once a count has ended, and only of a file.
template <class Blocco>
void rileggi(Descrittore d, off_t da, off_t a, Blocco&& blocco) {
    std::array<char, std::size_t{64} << 10> byte{};
    while (da < a) {
        const auto voluti = static_cast<std::size_t>(std::min<off_t>(a - da, byte.size()));
        const ssize_t letti = leggiDa(d, byte.data(), voluti, da);
        if (letti < 0 && errno == EINTR) continue;
        if (letti <= 0) return;
        blocco(std::string_view(byte.data(), static_cast<std::size_t>(letti)));
        da += letti;
    }
}

// The line feeds of [da, a).
std::uint64_t aCapoTra(Descrittore d, off_t da, off_t a) {
    std::uint64_t aCapo = 0;
    rileggi(d, da, a, [&](std::string_view s) { aCapo += static_cast<std::uint64_t>(std::count(s.begin(), s.end(), '\n')); });
    return aCapo;
}

// Whether the count from da ended at a in a line too long: the limiteRiga
// bytes before a hold no line feed.
bool lungaPrima(Descrittore d, off_t da, off_t a) {
    constexpr auto limite = static_cast<off_t>(limiteRiga);
    if (a - da < limite) return false;
    bool aCapo = false;
    rileggi(d, a - limite, a, [&](std::string_view s) { aCapo = aCapo || s.find('\n') != std::string_view::npos; });
    return !aCapo;
}

// The line reader, one block after the other: a pipe, a small file, or a
// large one whose reads at offsets failed.
Esito contaInFila(Descrittore d, std::optional<off_t> inizio) {
    const bool file = inizio.has_value();
    Osservato osservato{d};
    Esito esito;
    Scanner scanner(osservato);
    if (scanner.blocco.dati == nullptr) {
        esito.conteggio = dettaglio::contaRigheInPoco(osservato, scanner.messaggi);
        esito.errore = osservato.errore != 0 ? osservato.errore : ENOMEM;
        return esito;
    }
    std::uint64_t aCapo = 0;  // of what was handed out, where the input cannot be read again
    while (const auto righe = prossimeRighe(scanner, osservato)) {
        esito.conteggio += contaLettrino(*righe);
        if (!file) aCapo += static_cast<std::uint64_t>(std::count(righe->begin(), righe->end(), '\n'));
    }
    esito.errore = osservato.errore;
    if (!scanner.finito) {
        // Stopped by a line too long, whose first limiteRiga bytes, and no
        // more of it, were read: the line feeds before it are all there are.
        if (file) aCapo = aCapoTra(d, *inizio, lseek(d.numero, 0, SEEK_CUR));
        esito.rigaLunga = aCapo + 1;
    }
    return esito;
}

}  // namespace

Esito contaIngresso(Descrittore d, const Risorse& risorse) {
    struct stat stato {};
    if (fstat(d.numero, &stato) != 0) return {{}, 0, errno};
    if (S_ISDIR(stato.st_mode)) return {{}, 0, EISDIR};
    const auto file = fileRegolare(d, stato);
    if (!file) return contaInFila(d, std::nullopt);
    bool libero = risorse.fili > 1 && risorse.grande != nullptr && file->dimensione - file->posizione >= sogliaParallela;
    if (libero) libero = !risorse.grande->exchange(true, std::memory_order_acquire);
    if (!libero) return contaInFila(d, file->posizione);
    const auto resoconto = contaInParallelo(d, file->posizione, file->dimensione, misurePer(risorse.fili));
    risorse.grande->store(false, std::memory_order_release);
    if (!resoconto) {
        posiziona(d, file->posizione);
        return contaInFila(d, file->posizione);
    }
    Esito esito{resoconto->conteggio, 0, 0};
    if (lungaPrima(d, file->posizione, resoconto->posizione)) {
        esito.rigaLunga = aCapoTra(d, file->posizione, resoconto->posizione) + 1;
    }
    return esito;
}

}  // namespace lettrino
