// lettrino-lunghe: lists the lines of the files named, or of standard input,
// that would stop lettrino-spazi, being too long.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "flusso.hpp"
#include "lunghe.hpp"
#include "memoria.hpp"
#include "messaggi.hpp"

namespace {

// Exit statuses, as the manual page gives them.
constexpr int trovate = 1;
constexpr int guasto = 2;

void avvisa(std::string_view nome, std::string_view cosa) {
    std::string riga = "lettrino-lunghe: ";
    riga.append(nome).append(": ").append(cosa).append(": ").append(std::strerror(errno)).append("\n");
    lettrino::scriviTutto({STDERR_FILENO}, riga);  // nowhere to tell if this fails too
}

// Bytes a read takes, but for a message longer than that.
constexpr std::size_t dimensione = std::size_t{64} << 10;

struct Esame {
    bool lunghe = false;  // a line too long was found
    bool guasti = false;  // a file could not be read, or the list written
};

// Reads the input to its end into area, its lines measured; false after
// a read error. Messages are read whole, as lettrino-spazi reads them: the
// buffer grows for a longer one.
template <class Lunga>
bool misuraTutto(lettrino::Descrittore ingresso, lettrino::Area& area, Lunga& lunga) {
    const bool messaggi = lettrino::accessoAdatto(ingresso) == lettrino::Accesso::aMessaggi;
    lettrino::Misura misura;
    for (;;) {
        const ssize_t letti = messaggi ? lettrino::leggiMessaggio(ingresso, area, 0, 0, lettrino::pagine)
                                       : lettrino::leggiRiprovando(ingresso, area.dati, area.capacita);
        if (letti < 0) return false;
        if (letti == 0) {
            lettrino::termina(misura, lunga);
            return true;
        }
        lettrino::misura(misura, {area.dati, static_cast<std::size_t>(letti)}, lunga);
    }
}

// With no memory for the buffer: a page on the stack, in a frame of its own.
template <class Lunga>
[[gnu::noinline]] bool misuraInPoco(lettrino::Descrittore ingresso, Lunga& lunga) {
    alignas(lettrino::pagina) std::array<char, lettrino::pagina> byte;
    lettrino::Area area{{}, byte.data(), byte.size()};
    return misuraTutto(ingresso, area, lunga);
}

// Reads the input to its end and lists its long lines, as "NAME:LINE: N bytes".
void esamina(Esame& esame, lettrino::Descrittore ingresso, std::string_view nome) {
    std::string elenco;
    const auto lunga = [&](std::uint64_t riga, std::uint64_t lunghezza) {
        elenco.append(nome).append(":").append(std::to_string(riga)).append(": ");
        elenco.append(std::to_string(lunghezza)).append(" bytes\n");
    };
    lettrino::Area area = lettrino::nuovaArea(dimensione, lettrino::pagine);
    if (!(area.dati != nullptr ? misuraTutto(ingresso, area, lunga) : misuraInPoco(ingresso, lunga))) {
        avvisa(nome, "cannot read");
        esame.guasti = true;
    }
    if (elenco.empty()) return;
    esame.lunghe = true;
    if (!lettrino::scriviTutto({STDOUT_FILENO}, elenco)) {
        avvisa("standard output", "cannot write");
        esame.guasti = true;
    }
}

void esaminaFile(Esame& esame, const char* percorso) {
    const int numero = open(percorso, O_RDONLY | O_CLOEXEC);
    if (numero < 0) {
        avvisa(percorso, "cannot open");
        esame.guasti = true;
        return;
    }
    esamina(esame, {numero}, percorso);
    close(numero);
}

}  // namespace

int main(int argc, char** argv) {
    Esame esame;
    if (argc < 2) esamina(esame, {STDIN_FILENO}, "(standard input)");
    for (int i = 1; i < argc; ++i) esaminaFile(esame, argv[i]);
    if (esame.guasti) return guasto;
    return esame.lunghe ? trovate : 0;
}
