#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "flusso.hpp"

namespace lettrino {

// One input to count, in the order the output shows it.
struct Voce {
    enum class Tipo {
        file,          // a file to open
        ingresso,      // standard input
        guasto,        // errore says why it cannot be counted (a folder that cannot be read...)
        nomeVuoto,     // an empty name in a list of names
        trattino,      // a "-" in a list of names read from standard input
    };
    Tipo tipo = Tipo::file;
    std::string percorso;
    bool daCammino = false;  // found below an operand: a regular file when looked at, to be opened as such
    std::size_t turno = 0;   // for standard input, how many times it came before
    int errore = 0;
};

// The inputs of a command line, one at a time, so that memory holds no
// more than the list's next name and the folders being walked: the
// operands, or the NUL-ended names read from a descriptor (as wc's
// --files0-from), each walked if ricorsivo and a folder. A walk lists a
// folder whole, sorted by bytes, and closes it before going on, so that it
// holds one descriptor at a time; below the operands it follows no
// symbolic link and gives regular files alone.
class Elenco {
public:
    Elenco(std::vector<std::string> operandi, bool ricorsivo);
    Elenco(Descrittore nomi, std::string nomeDeiNomi, bool ricorsivo);

    std::optional<Voce> prossima();

private:
public:
    // What a folder says an entry is, where it says: one lstat less a file.
    enum class Tipo : char { ignoto = 'i', file = 'f', cartella = 'c', altro = 'a' };

private:
    // A folder's entries, packed as they take least room in a folder of
    // tens of thousands: each its Tipo, its name and a NUL, one after the
    // other in nomi, and inizi where each starts, in the names' order.
    struct Cartella {
        std::string percorso;
        std::string nomi;
        std::vector<std::size_t> inizi;
        std::size_t prossima = 0;
    };

    std::optional<Voce> prossimoOperando();
    std::optional<Voce> entra(std::string percorso);

    std::vector<std::string> operandi;
    std::size_t operando = 0;
    std::optional<Descrittore> nomi;
    std::string nomeDeiNomi;
    std::string letti;  // read from nomi, not yet handed out
    std::size_t inizio = 0;
    bool nomiFiniti = false;
    bool ricorsivo;
    std::size_t ingressi = 0;
    std::vector<Cartella> pila;
};

}  // namespace lettrino
