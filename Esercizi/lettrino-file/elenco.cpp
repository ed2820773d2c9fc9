/*
 * Hands out the inputs of a command line one by one, from the operands or a list of names, and
 * walks folders depth first with a stack of listings instead of recursion. prossima works through
 * the listings on pila before it asks prossimoOperando for another name, and entra pushes a folder
 * that leggiCartella has read whole. A failure comes back as an entry of its own, so that the
 * caller can report it and ask for the next.
 */
#include "elenco.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace lettrino {

namespace {

// Adds a slash only where one is lacking: "d" and "a" give "d/a", "/" and "a" give "/a".
std::string unisci(const std::string& cartella, const char* nome) {
    std::string percorso = cartella;
    if (percorso.empty() || percorso.back() != '/') percorso += '/';
    percorso += nome;
    return percorso;
}

Voce guasto(std::string percorso, int errore) {
    Voce voce;
    voce.tipo = Voce::Tipo::guasto;
    voce.percorso = std::move(percorso);
    voce.errore = errore;
    return voce;
}

// What readdir says an entry is, where the system says it (d_type, which
// Linux, macOS and the BSDs have but POSIX does not): else ignoto, and
// lstat tells.
Elenco::Tipo tipoDi([[maybe_unused]] const dirent& voce) {
    using Tipo = Elenco::Tipo;
#ifdef DT_UNKNOWN
    switch (voce.d_type) {
        case DT_REG: return Tipo::file;
        case DT_DIR: return Tipo::cartella;
        case DT_UNKNOWN: return Tipo::ignoto;
        default: return Tipo::altro;
    }
#else
    return Tipo::ignoto;
#endif
}

// The entries of a folder but . and .., sorted by name; errno if it cannot be read.
int leggiCartella(const std::string& percorso, std::string& nomi, std::vector<std::size_t>& inizi) {
    DIR* cartella = opendir(percorso.c_str());
    if (cartella == nullptr) return errno;
    int errore = 0;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end:
        // only a zero set beforehand tells the two apart.
        errno = 0;
        const dirent* voce = readdir(cartella);
        if (voce == nullptr) {
            errore = errno;
            break;
        }
        if (std::strcmp(voce->d_name, ".") != 0 && std::strcmp(voce->d_name, "..") != 0) {
            // Offsets, since nomi may move as it grows. A file b, then a folder a, are packed as f
            // b NUL c a NUL, with inizi 0, 3, sorted below to 3, 0.
            inizi.push_back(nomi.size());
            nomi += static_cast<char>(tipoDi(*voce));
            nomi.append(voce->d_name).push_back('\0');
        }
    }
    closedir(cartella);
    // Taken only now that nomi grows no more; the + 1 in the comparison skips the Tipo letter.
    const char* const base = nomi.data();
    std::sort(inizi.begin(), inizi.end(),
              [base](std::size_t a, std::size_t b) { return std::strcmp(base + a + 1, base + b + 1) < 0; });
    return errore;
}

}  // namespace

Elenco::Elenco(std::vector<std::string> operandi_, bool ricorsivo_)
    : operandi(std::move(operandi_)), ricorsivo(ricorsivo_) {
    if (operandi.empty()) operandi.emplace_back("-");
}

Elenco::Elenco(Descrittore nomi_, std::string nomeDeiNomi_, bool ricorsivo_)
    : nomi(nomi_), nomeDeiNomi(std::move(nomeDeiNomi_)), ricorsivo(ricorsivo_) {}

// The next operand, or from the list the next name up to its NUL (the last
// may lack it). A read error of the list ends it, in a guasto of its own.
std::optional<Voce> Elenco::prossimoOperando() {
    if (!nomi) {
        if (operando == operandi.size()) return std::nullopt;
        Voce voce;
        voce.percorso = std::move(operandi[operando++]);
        return voce;
    }
    for (;;) {
        // With "a", a NUL and "b" read so far, a goes out and inizio becomes 2; b waits for more
        // bytes, and goes out without its NUL only once nomiFiniti is set.
        if (const std::size_t fine = letti.find('\0', inizio); fine != std::string::npos || (nomiFiniti && inizio < letti.size())) {
            const std::size_t dopo = fine == std::string::npos ? letti.size() : fine;
            Voce voce;
            voce.percorso = letti.substr(inizio, dopo - inizio);
            inizio = std::min(dopo + 1, letti.size());
            return voce;
        }
        if (nomiFiniti) return std::nullopt;
        // Drops the names handed out before reading on, so that only the unfinished one is kept.
        letti.erase(0, inizio);
        inizio = 0;
        std::array<char, std::size_t{16} << 10> blocco{};
        const ssize_t n = leggiRiprovando(*nomi, blocco.data(), blocco.size());
        if (n > 0) {
            letti.append(blocco.data(), static_cast<std::size_t>(n));
            continue;
        }
        nomiFiniti = true;
        if (n < 0) {
            // Forgets the name cut short by the error, so that the next call finds nothing left
            // and returns nullopt.
            letti.clear();
            return guasto(nomeDeiNomi, errno);
        }
    }
}

// Returns nullopt when the folder is on the stack, a guasto when it could not be read; the names
// read before an error are then dropped.
std::optional<Voce> Elenco::entra(std::string percorso) {
    Cartella cartella;
    cartella.percorso = std::move(percorso);
    if (const int errore = leggiCartella(cartella.percorso, cartella.nomi, cartella.inizi); errore != 0) {
        return guasto(std::move(cartella.percorso), errore);
    }
    pila.push_back(std::move(cartella));
    return std::nullopt;
}

std::optional<Voce> Elenco::prossima() {
    for (;;) {
        while (!pila.empty()) {
            Cartella& cima = pila.back();
            if (cima.prossima == cima.inizi.size()) {
                pila.pop_back();
                continue;
            }
            // Moves on before any descent, so that the walk resumes at the next entry when it
            // comes back. cima and entrata must not be used after entra, whose push may move the
            // stack.
            const char* const entrata = cima.nomi.data() + cima.inizi[cima.prossima++];
            std::string percorso = unisci(cima.percorso, entrata + 1);
            auto tipo = static_cast<Tipo>(entrata[0]);
            if (tipo == Tipo::ignoto) {
                // lstat, not stat: a link to a folder must stay altro, or the walk would follow
                // it.
                struct stat stato {};
                if (lstat(percorso.c_str(), &stato) != 0) return guasto(std::move(percorso), errno);
                tipo = S_ISDIR(stato.st_mode) ? Tipo::cartella : S_ISREG(stato.st_mode) ? Tipo::file : Tipo::altro;
            }
            if (tipo == Tipo::cartella) {
                // On success the loop goes on in the folder just pushed, so its contents come
                // before the entries after it.
                if (auto trovata = entra(std::move(percorso))) return trovata;
            } else if (tipo == Tipo::file) {
                Voce voce;
                voce.percorso = std::move(percorso);
                voce.daCammino = true;
                return voce;
            }
            // Links, FIFOs, sockets and devices below an operand are no files to count.
        }
        auto voce = prossimoOperando();
        if (!voce || voce->tipo == Voce::Tipo::guasto) return voce;
        if (voce->percorso.empty()) {
            voce->tipo = Voce::Tipo::nomeVuoto;
            return voce;
        }
        if (voce->percorso == "-") {
            voce->tipo = nomi && nomi->numero == 0 ? Voce::Tipo::trattino : Voce::Tipo::ingresso;
            // Operands "-", "x", "-" give standard input turno 0, then 1.
            if (voce->tipo == Voce::Tipo::ingresso) voce->turno = ingressi++;
            return voce;
        }
        struct stat stato {};
        // stat follows links, so an operand that links to a folder is walked. When stat fails the
        // name goes out as a file, and opening it brings the error.
        if (ricorsivo && stat(voce->percorso.c_str(), &stato) == 0 && S_ISDIR(stato.st_mode)) {
            if (auto guastata = entra(std::move(voce->percorso))) return guastata;
            continue;
        }
        return voce;
    }
}

}  // namespace lettrino
