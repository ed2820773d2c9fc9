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

// The names of a folder but . and .., sorted; errno if it cannot be read.
int leggiCartella(const std::string& percorso, std::vector<std::string>& voci) {
    DIR* cartella = opendir(percorso.c_str());
    if (cartella == nullptr) return errno;
    int errore = 0;
    for (;;) {
        errno = 0;
        const dirent* voce = readdir(cartella);
        if (voce == nullptr) {
            errore = errno;
            break;
        }
        if (std::strcmp(voce->d_name, ".") != 0 && std::strcmp(voce->d_name, "..") != 0) {
            voci.emplace_back(voce->d_name);
        }
    }
    closedir(cartella);
    std::sort(voci.begin(), voci.end());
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
        if (const std::size_t fine = letti.find('\0', inizio); fine != std::string::npos || (nomiFiniti && inizio < letti.size())) {
            const std::size_t dopo = fine == std::string::npos ? letti.size() : fine;
            Voce voce;
            voce.percorso = letti.substr(inizio, dopo - inizio);
            inizio = std::min(dopo + 1, letti.size());
            return voce;
        }
        if (nomiFiniti) return std::nullopt;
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
            letti.clear();
            return guasto(nomeDeiNomi, errno);
        }
    }
}

std::optional<Voce> Elenco::entra(std::string percorso) {
    Cartella cartella;
    cartella.percorso = std::move(percorso);
    if (const int errore = leggiCartella(cartella.percorso, cartella.voci); errore != 0) {
        return guasto(std::move(cartella.percorso), errore);
    }
    pila.push_back(std::move(cartella));
    return std::nullopt;
}

std::optional<Voce> Elenco::prossima() {
    for (;;) {
        while (!pila.empty()) {
            Cartella& cima = pila.back();
            if (cima.prossima == cima.voci.size()) {
                pila.pop_back();
                continue;
            }
            std::string percorso = unisci(cima.percorso, cima.voci[cima.prossima++].c_str());
            struct stat stato {};
            if (lstat(percorso.c_str(), &stato) != 0) return guasto(std::move(percorso), errno);
            if (S_ISDIR(stato.st_mode)) {
                if (auto voce = entra(std::move(percorso))) return voce;
            } else if (S_ISREG(stato.st_mode)) {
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
            if (voce->tipo == Voce::Tipo::ingresso) voce->turno = ingressi++;
            return voce;
        }
        struct stat stato {};
        if (ricorsivo && stat(voce->percorso.c_str(), &stato) == 0 && S_ISDIR(stato.st_mode)) {
            if (auto guastata = entra(std::move(voce->percorso))) return guastata;
            continue;
        }
        return voce;
    }
}

}  // namespace lettrino
