#include "flusso.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "file.hpp"

namespace lettrino {

namespace {

bool nonBloccante(int numero) noexcept {
    const int stato = fcntl(numero, F_GETFL);
    return stato >= 0 && (stato & O_NONBLOCK) != 0;
}

// For descriptors poll cannot wait on (devices on macOS answer POLLNVAL):
// select, and failing that a pause, so that the caller never spins.
bool aspettaAltrimenti(int numero, short evento) noexcept {
    if (numero < FD_SETSIZE) {
        fd_set insieme;
        FD_ZERO(&insieme);
        FD_SET(numero, &insieme);
        const bool lettura = evento == POLLIN;
        if (select(numero + 1, lettura ? &insieme : nullptr, lettura ? nullptr : &insieme, nullptr, nullptr) > 0 ||
            errno == EINTR) {
            return true;
        }
    }
    const timespec pausa{0, 10'000'000};
    nanosleep(&pausa, nullptr);
    return true;
}

// Waits until the descriptor is ready for evento. EAGAIN from a blocking
// descriptor is a fault of the descriptor, as cat takes it: false, errno
// unchanged.
bool aspetta(int numero, short evento) noexcept {
    if (!nonBloccante(numero)) {
        errno = EAGAIN;
        return false;
    }
    pollfd richiesta{numero, evento, 0};
    for (;;) {
        const int pronti = poll(&richiesta, 1, -1);
        if (pronti > 0) return (richiesta.revents & POLLNVAL) == 0 || aspettaAltrimenti(numero, evento);
        if (pronti < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
}

// After a failed write: whether to try again, having waited for room if the
// descriptor is non-blocking and full.
bool riprovabile(int numero) noexcept {
    if (errno == EINTR) return true;
    return (errno == EAGAIN || errno == EWOULDBLOCK) && aspetta(numero, POLLOUT);
}

#ifdef __linux__
// tee(2) duplicates what the pipe holds into a pipe of our own, which is
// read and closed at once: the input keeps its bytes. A packet written to a
// pipe in packet mode stays one in the copy, and a read of the copy stops at
// its end, as a read of the input would.
ssize_t sbirciaTubo(int numero, char* dove, std::size_t quanti) noexcept {
    int copia[2];
    if (pipe2(copia, O_CLOEXEC) != 0) {
        errno = ENOTSUP;
        return -1;
    }
    ssize_t letti = tee(numero, copia[1], quanti, 0);  // EAGAIN if the input is non-blocking and empty
    if (letti > 0) {
        do {
            letti = read(copia[0], dove, quanti);
        } while (letti < 0 && errno == EINTR);
    } else if (letti == 0 || errno == EINVAL) {
        // Not a pipe after all; or 0, which is no sure end: tee gives it
        // too when another reader empties the pipe between its wait for
        // data and its copy, the writer still there. A read tells.
        letti = -1;
        errno = ENOTSUP;
    }
    const int errore = errno;
    close(copia[0]);
    close(copia[1]);
    errno = errore;
    return letti;
}

// Whether the writer of the pipe writes packets (O_DIRECT on its end, not on
// ours), which only the pipe's buffers record: one byte of the first is
// duplicated into a pipe of our own, a byte written after it, and a read of
// both stops after the first if it is a packet. Waits for the first byte
// (tee waits only if neither pipe is non-blocking; the byte written fits);
// false at the end of the input or if it cannot tell.
bool tuboAPacchetti(int numero) noexcept {
    int copia[2];
    if (pipe2(copia, O_CLOEXEC) != 0) return false;
    ssize_t copiati = -1;
    do {
        copiati = tee(numero, copia[1], 1, 0);
    } while (copiati < 0 && (errno == EINTR || (errno == EAGAIN && aspetta(numero, POLLIN))));
    bool pacchetti = false;
    if (copiati == 1 && write(copia[1], "", 1) == 1) {
        char letti[2];
        pacchetti = read(copia[0], letti, sizeof letti) == 1;
    }
    close(copia[0]);
    close(copia[1]);
    return pacchetti;
}

// The largest pipe buffer the system lets a process ask for, as
// /proc/sys/fs/pipe-max-size says; tuboVoluto if it cannot be read.
std::size_t tuboMassimo() noexcept {
    const int file = open("/proc/sys/fs/pipe-max-size", O_RDONLY | O_CLOEXEC);
    if (file < 0) return tuboVoluto;
    char testo[24] = {};
    const ssize_t letti = read(file, testo, sizeof testo - 1);
    close(file);
    if (letti <= 0) return tuboVoluto;
    return std::strtoul(testo, nullptr, 10);
}
#endif

}  // namespace

ssize_t leggi(Descrittore d, char* dove, std::size_t quanti) noexcept { return read(d.numero, dove, quanti); }

bool attendi(Descrittore d) noexcept { return aspetta(d.numero, POLLIN); }

Accesso accessoAdatto(Descrittore d) noexcept {
    struct stat stato {};
    if (fstat(d.numero, &stato) != 0) return Accesso::aByte;
    // A regular file that cannot seek (some FUSE files) could not be given
    // back what was read too far.
    if (S_ISREG(stato.st_mode)) return fileRegolare(d, stato) ? Accesso::aBlocchi : Accesso::aByte;
#ifdef __linux__
    if (S_ISFIFO(stato.st_mode)) return tuboAPacchetti(d.numero) ? Accesso::aMessaggi : Accesso::sbirciandoTubo;
#endif
    if (S_ISSOCK(stato.st_mode)) {
        int tipo = 0;
        socklen_t lunghezza = sizeof tipo;
        if (getsockopt(d.numero, SOL_SOCKET, SO_TYPE, &tipo, &lunghezza) != 0) return Accesso::aByte;
        if (tipo == SOCK_STREAM) return Accesso::sbirciandoPresa;
        if (tipo == SOCK_SEQPACKET || tipo == SOCK_DGRAM) return Accesso::aMessaggi;
    }
    return Accesso::aByte;
}

ssize_t misuraMessaggio(Descrittore d, char* dove, std::size_t quanti) noexcept {
    iovec parte{dove, quanti};
    msghdr messaggio{};
    messaggio.msg_iov = &parte;
    messaggio.msg_iovlen = 1;
    int opzioni = MSG_PEEK;
#ifdef __linux__
    opzioni |= MSG_TRUNC;  // the result is then the whole length
#endif
    const ssize_t lunghezza = recvmsg(d.numero, &messaggio, opzioni);
    if (lunghezza < 0 && errno == ENOTSOCK) return sysconf(_SC_PAGESIZE);  // a pipe in packet mode
    if (lunghezza >= 0 && (messaggio.msg_flags & MSG_TRUNC) != 0 && static_cast<std::size_t>(lunghezza) <= quanti) {
        return static_cast<ssize_t>(quanti) + 1;
    }
    return lunghezza;
}

ssize_t sbircia(Descrittore d, Accesso accesso, char* dove, std::size_t quanti) noexcept {
#ifdef __linux__
    if (accesso == Accesso::sbirciandoTubo) return sbirciaTubo(d.numero, dove, quanti);
#endif
    if (accesso == Accesso::sbirciandoPresa) return recv(d.numero, dove, quanti, MSG_PEEK);
    errno = ENOTSUP;
    return -1;
}

bool riavvolgi(Descrittore d, std::size_t quanti) noexcept {
    return quanti == 0 || lseek(d.numero, -static_cast<off_t>(quanti), SEEK_CUR) >= 0;
}

bool eTubo(Descrittore d) noexcept {
    struct stat stato {};
    return fstat(d.numero, &stato) == 0 && S_ISFIFO(stato.st_mode);
}

void allargaTubo(Descrittore d) noexcept {
#ifdef __linux__
    const int attuale = fcntl(d.numero, F_GETPIPE_SZ);
    if (attuale < 0) return;  // not a pipe
    // Halving on a refusal, as a process over its share of pipe memory may
    // still have a smaller size than it asked for.
    for (auto voluta = static_cast<int>(std::min(tuboMassimo(), tuboVoluto)); voluta > attuale; voluta /= 2) {
        if (fcntl(d.numero, F_SETPIPE_SZ, voluta) >= 0) return;
    }
#else
    static_cast<void>(d);
#endif
}

bool scriviTutto(Descrittore d, std::string_view testo) noexcept {
    while (!testo.empty()) {
        const ssize_t scritti = write(d.numero, testo.data(), testo.size());
        if (scritti > 0) {
            testo.remove_prefix(static_cast<std::size_t>(scritti));
        } else if (scritti == 0 || !riprovabile(d.numero)) {
            return false;  // failed, or took nothing of a non-empty text, which would never end
        }
    }
    return true;
}

}  // namespace lettrino
