#pragma once

// Runs a built program as a child process with a standard input prepared by
// the test, and collects what it writes and how it ends.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct Esito {
    std::string uscita;
    std::string errori;
    int stato = 0;  // as waitpid reports it
};

// prepara runs in the child before exec: it sets up descriptors 0 and 1 as
// the test needs (0 is /dev/null and 1 the capture unless it changes them).
Esito esegui(const std::string& programma, const std::function<void()>& prepara = {},
             const std::vector<std::string>& argomenti = {});

// A child started by avvia, as esegui starts it, and not waited for yet:
// finisci collects what it wrote and how it ended. Several may run at once.
struct Avviato {
    pid_t pid;
    int uscita;  // the read ends of its standard output and error
    int errori;
};
Avviato avvia(const std::string& programma, const std::function<void()>& prepara = {},
              const std::vector<std::string>& argomenti = {});
Esito finisci(const Avviato& avviato);

// Standard input is a pipe that scrivi writes to, beside the child, through
// the descriptor it is given; the pipe is closed when scrivi returns.
Esito eseguiConScrittore(const std::string& programma, const std::function<void(int)>& scrivi,
                         bool nonBloccante = false);

// Standard input is a pipe that receives dati, then is closed.
Esito eseguiCon(const std::string& programma, const std::string& dati);

// Standard input is the read end of a pipe, or a file, opened by the test.
Esito eseguiDa(const std::string& programma, int ingresso);

std::string rapporto(long long vocali, long long consonanti);

// Exit status 0 and nothing on standard error, as on every path.
void escePulito(const Esito& esito);

// A temporary regular file, open for reading and writing, removed at the end.
struct FileTemporaneo {
    std::string percorso;
    int descrittore;
    explicit FileTemporaneo(const std::string& contenuto = "");
    ~FileTemporaneo();
    FileTemporaneo(const FileTemporaneo&) = delete;
    FileTemporaneo& operator=(const FileTemporaneo&) = delete;
    // What is left to read from the current position.
    std::string resto() const;
};
