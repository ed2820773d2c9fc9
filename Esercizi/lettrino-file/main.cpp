// lettrino-file: counts the vowels and the consonants of each file named,
// line by line as lettrino-spazi does, and of all of them together.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "elenco.hpp"
#include "esito.hpp"
#include "flusso.hpp"
#include "lavoro.hpp"
#include "nome.hpp"
#include "opzioni.hpp"
#include "parallelo.hpp"
#include "processori.hpp"
#include "rapporto.hpp"

namespace {

// Exit statuses, as the manual page gives them.
constexpr int lunga = 1;
constexpr int guasto = 2;

constexpr std::string_view aiuto =
    "Usage: lettrino-file [OPTION]... [FILE]...\n"
    "  or:  lettrino-file [OPTION]... --files0-from=F\n"
    "Print the vowels and the consonants of each FILE, counted line by line as\n"
    "lettrino-spazi counts them, and a total line if more than one FILE is given.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -r, --recursive      count the regular files below each folder FILE,\n"
    "                         following no symbolic link below it\n"
    "      --files0-from=F  read the names of the input files from F, each ended\n"
    "                         by a NUL; if F is - read them from standard input\n"
    "      --total=WHEN     when to print a line with the totals;\n"
    "                         WHEN is: auto, always, only, never;\n"
    "                         only prints the totals alone, as lettrino-spazi does\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "A line marked !N is a file whose count line N stopped, being 65,536 bytes or\n"
    "longer. Exit status is 0 if every file was counted whole, 1 if a long line\n"
    "stopped a count, and 2 if a file could not be read or the output written.\n"
    "See lettrino-file(1).\n";

constexpr std::string_view versione = "lettrino-file (lettrino) " LETTRINO_VERSIONE "\n";

void avvisa(std::string_view testo) {
    std::string riga = "lettrino-file: ";
    riga.append(testo).append("\n");
    lettrino::scriviTutto({STDERR_FILENO}, riga);  // nowhere to tell if this fails too
}

void avvisaNome(std::string_view nome, int errore) {
    std::string testo = lettrino::quotaNome(nome);
    testo.append(": ").append(std::strerror(errore));
    avvisa(testo);
}

// A standard descriptor left closed would be taken by the first file
// opened, and the report written into it: one that cannot be used for its
// direction stands in, so that its reads or writes fail as they would.
void tieniStandard() {
    for (const int d : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(d, F_GETFD) >= 0 || errno != EBADF) continue;
        const int aperto = open("/dev/null", d == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (aperto >= 0 && aperto != d) close(aperto);
    }
}

// Threads to count with: the CPUs allowed, each holding one file open at a
// time, within the descriptors allowed beside the standard ones, a list of
// names, a folder being read and a few to spare.
unsigned filiPossibili() {
    unsigned fili = lettrino::processori();
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY) {
        const rlim_t liberi = limite.rlim_cur > 8 ? limite.rlim_cur - 8 : 1;
        fili = static_cast<unsigned>(std::min<rlim_t>(fili, liberi));
    }
    return std::max(fili, 1U);
}

struct Risultato {
    lettrino::Esito esito;
    bool aperto = true;  // else esito.errore is why it could not be opened
};

// Standard input, named more than once, is read by one thread at a time, so
// that the first takes it all, as one reader after the other would.
Risultato conta(const lettrino::Voce& voce, const lettrino::Risorse& risorse, std::mutex& ingresso) {
    using Tipo = lettrino::Voce::Tipo;
    if (voce.tipo == Tipo::ingresso) {
        const std::lock_guard chiave(ingresso);
        return {lettrino::contaIngresso({STDIN_FILENO}, risorse)};
    }
    if (voce.tipo != Tipo::file) return {};
    // A file found by the walk is opened as it was seen, a regular file: not
    // through a link, and with no wait for a writer if it became a FIFO.
    const int numero = open(voce.percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY |
                                                       (voce.daCammino ? O_NOFOLLOW | O_NONBLOCK : 0));
    if (numero < 0) return {{{}, 0, errno}, false};
    if (voce.daCammino) fcntl(numero, F_SETFL, fcntl(numero, F_GETFL) & ~O_NONBLOCK);
    Risultato risultato{lettrino::contaIngresso({numero}, risorse)};
    close(numero);
    return risultato;
}

void aggiungiNumero(std::string& riga, std::int64_t n) {
    const std::string cifre = std::to_string(n);
    riga.append(cifre.size() < 7 ? 7 - cifre.size() : 0, ' ').append(cifre);
}

// The output, written in blocks; after a failed write nothing more is tried.
struct Uscita {
    std::string testo;
    int errore = 0;

    void scrivi() {
        if (errore == 0 && !testo.empty() && !lettrino::scriviTutto({STDOUT_FILENO}, testo)) errore = errno;
        testo.clear();
    }
    void aggiungi(std::string_view parte) {
        testo.append(parte);
        if (testo.size() >= std::size_t{64} << 10) scrivi();
    }
};

struct Stato {
    Uscita uscita;
    lettrino::Conteggio totale;
    std::size_t voci = 0;
    bool lunghe = false;
    bool guasti = false;
};

void riferisci(Stato& stato, const lettrino::Opzioni& opzioni, const lettrino::Voce& voce, const Risultato& r) {
    using Tipo = lettrino::Voce::Tipo;
    ++stato.voci;
    switch (voce.tipo) {
        case Tipo::guasto: avvisaNome(voce.percorso, voce.errore); stato.guasti = true; return;
        case Tipo::nomeVuoto: avvisa("invalid zero-length file name"); stato.guasti = true; return;
        case Tipo::trattino:
            avvisa("when reading file names from standard input, no file name of '-' allowed");
            stato.guasti = true;
            return;
        default: break;
    }
    const lettrino::Esito& esito = r.esito;
    stato.totale += esito.conteggio;
    if (esito.errore != 0) {
        avvisaNome(voce.percorso, esito.errore);
        stato.guasti = true;
        if (!r.aperto || esito.errore == EISDIR) return;
    }
    stato.lunghe = stato.lunghe || esito.rigaLunga != 0;
    if (opzioni.totale == lettrino::Totale::solo) return;
    std::string riga;
    aggiungiNumero(riga, esito.conteggio.vocali);
    riga += ' ';
    aggiungiNumero(riga, esito.conteggio.consonanti);
    if (esito.rigaLunga != 0) riga.append(" !").append(std::to_string(esito.rigaLunga));
    if (!(opzioni.operandi.empty() && !opzioni.conNomiDa)) riga.append(" ").append(lettrino::quotaNome(voce.percorso));
    riga += '\n';
    stato.uscita.aggiungi(riga);
}

void chiudi(Stato& stato, const lettrino::Opzioni& opzioni) {
    using lettrino::Totale;
    if (opzioni.totale == Totale::solo) {
        stato.uscita.aggiungi(lettrino::testo(lettrino::formattaRapporto(stato.totale)));
    } else if (opzioni.totale == Totale::sempre || (opzioni.totale == Totale::automatico && stato.voci > 1)) {
        std::string riga;
        aggiungiNumero(riga, stato.totale.vocali);
        riga += ' ';
        aggiungiNumero(riga, stato.totale.consonanti);
        riga += " total\n";
        stato.uscita.aggiungi(riga);
    }
    stato.uscita.scrivi();
    if (stato.uscita.errore != 0) {
        avvisa(std::string("write error: ") + std::strerror(stato.uscita.errore));
        stato.guasti = true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    tieniStandard();
    const std::vector<std::string_view> argomenti(argv + std::min(argc, 1), argv + argc);
    const lettrino::Opzioni opzioni = lettrino::leggiOpzioni(argomenti);
    if (!opzioni.sbaglio.empty()) {
        avvisa(opzioni.sbaglio);
        lettrino::scriviTutto({STDERR_FILENO}, "Try 'lettrino-file --help' for more information.\n");
        return guasto;
    }
    if (opzioni.aiuto || opzioni.versione) {
        return lettrino::scriviTutto({STDOUT_FILENO}, opzioni.aiuto ? aiuto : versione) ? 0 : guasto;
    }
    std::optional<lettrino::Elenco> elenco;
    int nomi = -1;
    if (opzioni.conNomiDa) {
        nomi = opzioni.nomiDa == "-" ? STDIN_FILENO : open(opzioni.nomiDa.c_str(), O_RDONLY | O_CLOEXEC);
        if (nomi < 0) {
            avvisa("cannot open " + lettrino::quotaNome(opzioni.nomiDa) + " for reading: " + std::strerror(errno));
            return guasto;
        }
        elenco.emplace(lettrino::Descrittore{nomi}, opzioni.nomiDa, opzioni.ricorsivo);
    } else {
        elenco.emplace(opzioni.operandi, opzioni.ricorsivo);
    }
    std::atomic<bool> grande{false};
    const lettrino::Risorse risorse{std::min(lettrino::processori(), lettrino::filiMassimi), &grande};
    std::mutex ingresso;
    Stato stato;
    lettrino::lavoraInOrdine<lettrino::Voce, Risultato>(
        filiPossibili(), [&] { return elenco->prossima(); },
        [&](const lettrino::Voce& voce) { return conta(voce, risorse, ingresso); },
        [&](const lettrino::Voce& voce, const Risultato& r) { riferisci(stato, opzioni, voce, r); });
    if (nomi > STDIN_FILENO) close(nomi);
    chiudi(stato, opzioni);
    if (stato.guasti) return guasto;
    return stato.lunghe ? lunga : 0;
}
