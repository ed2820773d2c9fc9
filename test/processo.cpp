/*
 * Starts a program under test as a child process, feeds its standard input and gathers its two
 * output streams and wait status. avvia forks and hands back the pipe read ends, finisci drains
 * them and then reaps the child, and the other runners build on that pair, differing in what their
 * callback puts on descriptor 0. Each Avviato must go to finisci once, since that closes its
 * descriptors and waits for its pid. A failed pipe, fork, poll or waitpid throws with errno in the
 * message.
 */
#include "processo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace {

void conferma(bool riuscito, const char* cosa) {
    if (!riuscito) throw std::runtime_error(std::string(cosa) + ": " + std::to_string(errno));
}

// Reads both pipes to their end, whichever the child fills first.
void raccogli(int uscita, int errori, Esito& esito) {
    pollfd attesi[2] = {{uscita, POLLIN, 0}, {errori, POLLIN, 0}};
    std::string* destinazioni[2] = {&esito.uscita, &esito.errori};
    int aperti = 2;
    while (aperti > 0) {
        if (poll(attesi, 2, -1) < 0) {
            conferma(errno == EINTR, "poll");
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores a descriptor of -1, so a finished stream keeps its slot while the other
            // goes on. Testing revents against 0 rather than POLLIN also lets a hang-up without
            // data reach read, which then returns 0.
            if (attesi[i].fd < 0 || attesi[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(attesi[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                destinazioni[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(attesi[i].fd);
                attesi[i].fd = -1;
                --aperti;
            }
        }
    }
}

// The emulator and its options, before the program, in a cross build.
#ifdef LETTRINO_EMULATORE
constexpr const char* davanti[] = {LETTRINO_EMULATORE};
#else
constexpr std::array<const char*, 0> davanti{};
#endif

}  // namespace

Avviato avvia(const std::string& programma, const std::function<void()>& prepara,
              const std::vector<std::string>& argomenti) {
    // A writer feeding a program that stopped reading must not kill the test.
    signal(SIGPIPE, SIG_IGN);
    std::vector<char*> argv;
    for (const char* parte : davanti) argv.push_back(const_cast<char*>(parte));
    argv.push_back(const_cast<char*>(programma.c_str()));
    for (const auto& a : argomenti) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int uscita[2];
    int errori[2];
    conferma(pipe(uscita) == 0 && pipe(errori) == 0, "pipe");
    // Not inherited by other children started meanwhile, whose ends would
    // keep these pipes open.
    for (const int d : {uscita[0], uscita[1], errori[0], errori[1]}) fcntl(d, F_SETFD, FD_CLOEXEC);
    const pid_t figlio = fork();
    conferma(figlio >= 0, "fork");
    if (figlio == 0) {
        const int nulla = open("/dev/null", O_RDONLY);
        dup2(nulla, 0);
        // The copies made by dup2 do not carry FD_CLOEXEC, so they survive execv while the
        // original pipe ends close.
        dup2(uscita[1], 1);
        dup2(errori[1], 2);
        // An ignored signal stays ignored across fork and exec, so the parent's SIG_IGN has to be
        // undone here.
        signal(SIGPIPE, SIG_DFL);
        // Runs after the defaults are in place, so it can replace descriptors or ignore SIGPIPE
        // again.
        if (prepara) prepara();
        if (nulla > 2) close(nulla);
        execv(argv[0], argv.data());
        // Reached when execv fails; _exit avoids flushing stdio buffers copied from the parent.
        _exit(127);
    }
    // While the parent held a write end, raccogli would never see the end of that stream.
    close(uscita[1]);
    close(errori[1]);
    return {figlio, uscita[0], errori[0]};
}

Esito finisci(const Avviato& avviato) {
    Esito esito;
    raccogli(avviato.uscita, avviato.errori, esito);
    // Waiting before draining could hang: a child blocked on a full pipe does not exit.
    conferma(waitpid(avviato.pid, &esito.stato, 0) == avviato.pid, "waitpid");
    return esito;
}

Esito esegui(const std::string& programma, const std::function<void()>& prepara,
             const std::vector<std::string>& argomenti) {
    return finisci(avvia(programma, prepara, argomenti));
}

Esito eseguiDa(const std::string& programma, int ingresso) {
    return esegui(programma, [ingresso] { dup2(ingresso, 0); });
}

Esito eseguiConScrittore(const std::string& programma, const std::function<void(int)>& scrivi, bool nonBloccante) {
    int tubo[2];
    conferma(pipe(tubo) == 0, "pipe");
    // The flag belongs to the open file description, so the child's descriptor 0 gets it too; the
    // write end still blocks.
    if (nonBloccante) fcntl(tubo[0], F_SETFL, fcntl(tubo[0], F_GETFL) | O_NONBLOCK);
    // The writer may block on a full pipe, or pause, so it runs beside the child.
    std::thread scrittore([&] {
        scrivi(tubo[1]);
        close(tubo[1]);
    });
    const Esito esito = esegui(programma, [&] {
        dup2(tubo[0], 0);
        // Otherwise the child would hold its own input open and wait forever for its end.
        close(tubo[1]);
    });
    close(tubo[0]);  // a writer still blocked on a program that stopped reading now fails and ends
    scrittore.join();
    return esito;
}

Esito eseguiCon(const std::string& programma, const std::string& dati) {
    return eseguiConScrittore(programma, [&dati](int scrittura) {
        std::size_t fatti = 0;
        while (fatti < dati.size()) {
            const ssize_t n = write(scrittura, dati.data() + fatti, dati.size() - fatti);
            if (n <= 0) break;  // the reader has gone
            fatti += static_cast<std::size_t>(n);
        }
    });
}

std::string rapporto(long long vocali, long long consonanti) {
    return "Vocali: " + std::to_string(vocali) + " \nConsonanti: " + std::to_string(consonanti) + "\n";
}

void escePulito(const Esito& esito) {
    EXPECT_TRUE(WIFEXITED(esito.stato) && WEXITSTATUS(esito.stato) == 0) << "wait status " << esito.stato;
    EXPECT_EQ(esito.errori, "");
}

FileTemporaneo::FileTemporaneo(const std::string& contenuto) {
    char modello[] = "/tmp/lettrino-XXXXXX";
    descrittore = mkstemp(modello);
    conferma(descrittore >= 0, "mkstemp");
    percorso = modello;
    conferma(write(descrittore, contenuto.data(), contenuto.size()) == static_cast<ssize_t>(contenuto.size()), "write");
    // A child given this descriptor shares its offset: it must start at 0, and resto later
    // continues where the child stopped.
    lseek(descrittore, 0, SEEK_SET);
}

FileTemporaneo::~FileTemporaneo() {
    close(descrittore);
    unlink(percorso.c_str());
}

std::string FileTemporaneo::resto() const {
    std::string s;
    char b[4096];
    for (ssize_t n; (n = read(descrittore, b, sizeof b)) > 0;) s.append(b, static_cast<std::size_t>(n));
    return s;
}
