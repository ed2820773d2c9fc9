// lettrino-lunghe: lists the lines of the files named, or of standard input,
// that would stop lettrino-spazi, being too long.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "argomenti.hpp"
#include "flusso.hpp"
#include "lunghe.hpp"
#include "memoria.hpp"
#include "messaggi.hpp"
#include "nome.hpp"

namespace {

// Exit statuses, as the manual page gives them.
constexpr int trovate = 1;
constexpr int guasto = 2;

constexpr std::string_view aiuto =
    "Usage: lettrino-lunghe [FILE]...\n"
    "List the lines of each FILE that would stop lettrino-spazi, being 65,536 bytes\n"
    "or longer, as FILE:LINE: N bytes. With no FILE, or when FILE is -, read\n"
    "standard input. A name that could break the line is quoted for the shell.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 if no line is that long, 1 if one is, and 2 if a file could\n"
    "not be read or the list written. See lettrino-lunghe(1).\n";

constexpr std::string_view versione = "lettrino-lunghe (lettrino) " LETTRINO_VERSIONE "\n";

// What standard input is called in the list and in messages.
constexpr std::string_view ingressoStandard = "(standard input)";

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

// An operand: a file, or standard input for -.
void esaminaOperando(Esame& esame, std::string_view operando) {
    if (operando == "-") {
        esamina(esame, {STDIN_FILENO}, ingressoStandard);
        return;
    }
    const std::string nome = lettrino::quotaNome(operando);
    const int numero = open(std::string(operando).c_str(), O_RDONLY | O_CLOEXEC);
    if (numero < 0) {
        avvisa(nome, "cannot open");
        esame.guasti = true;
        return;
    }
    esamina(esame, {numero}, nome);
    close(numero);
}

// Writes text to standard output: the status of --help and --version.
int scrivi(std::string_view testo) {
    if (lettrino::scriviTutto({STDOUT_FILENO}, testo)) return 0;
    avvisa("standard output", "cannot write");
    return guasto;
}

}  // namespace

int main(int argc, char** argv) {
    const lettrino::Argomenti argomenti = lettrino::leggiArgomenti(argc, argv);
    if (!argomenti.sbaglio.empty()) {
        const std::string riga =
            "lettrino-lunghe: " + argomenti.sbaglio + "\nTry 'lettrino-lunghe --help'.\n";
        lettrino::scriviTutto({STDERR_FILENO}, riga);
        return guasto;
    }
    if (argomenti.aiuto) return scrivi(aiuto);
    if (argomenti.versione) return scrivi(versione);
    Esame esame;
    if (argomenti.operandi.empty()) esamina(esame, {STDIN_FILENO}, ingressoStandard);
    for (const std::string_view operando : argomenti.operandi) esaminaOperando(esame, operando);
    if (esame.guasti) return guasto;
    return esame.lunghe ? trovate : 0;
}
