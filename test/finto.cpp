// Preloaded into a program by the tests, to give it the faults of
// descriptors no test can make, and another reader exactly where no real
// one can be placed: LETTRINO_FINTO names the one.
//   poll        poll answers POLLNVAL, as macOS does for devices
//   eagain      reads of a blocking standard input fail with EAGAIN
//   nonsposta   standard input cannot seek (a non-seekable FUSE file)
//   nonriavvolge  standard input says where it is but cannot move back
//   furto       another reader takes LETTRINO_FURTO bytes of standard input
//               just after the first peek at more than a byte of it (tee,
//               or recv with MSG_PEEK), in the gap before the program reads
//   teevuoto    the first tee of more than a byte of standard input copies
//               nothing and answers 0, as Linux's does when another reader
//               empties the pipe between tee's wait for data and its copy
// A program that calls the faulty function too often (a loop that spins)
// is ended with status 99 instead of running for ever.

// These definitions replace the C library's own: its fortified inline
// wrappers of read and poll would clash with them.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool finto(const char* nome) {
    const char* scelto = std::getenv("LETTRINO_FINTO");
    return scelto != nullptr && std::strcmp(scelto, nome) == 0;
}

void conta() {
    static int chiamate = 0;
    if (++chiamate > 10000) _exit(99);
}

template <class F>
F vero(const char* nome) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nome));
}

using Lettura = ssize_t (*)(int, void*, size_t);

// The other reader, once: the packet-mode probe peeks at a byte alone.
void ruba(int numero, size_t chiesti) {
    static bool fatto = false;
    if (numero != 0 || chiesti <= 1 || fatto || !finto("furto")) return;
    fatto = true;
    const char* quanti = std::getenv("LETTRINO_FURTO");
    size_t resto = quanti != nullptr ? std::strtoul(quanti, nullptr, 10) : 0;
    char presi[4096];
    while (resto > 0) {
        const ssize_t n = vero<Lettura>("read")(0, presi, std::min(resto, sizeof presi));
        if (n <= 0) return;
        resto -= static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" {

int poll(pollfd* richieste, nfds_t quante, int attesa) {
    if (!finto("poll")) return vero<int (*)(pollfd*, nfds_t, int)>("poll")(richieste, quante, attesa);
    conta();
    for (nfds_t i = 0; i < quante; ++i) richieste[i].revents = POLLNVAL;
    return static_cast<int>(quante);
}

ssize_t read(int numero, void* dove, size_t quanti) {
    if (numero == 0 && finto("eagain") && (fcntl(0, F_GETFL) & O_NONBLOCK) == 0) {
        conta();
        errno = EAGAIN;
        return -1;
    }
    return vero<Lettura>("read")(numero, dove, quanti);
}

ssize_t tee(int entrata, int uscita, size_t quanti, unsigned int opzioni) {
    static bool svuotato = false;
    if (entrata == 0 && quanti > 1 && !svuotato && finto("teevuoto")) {
        svuotato = true;
        return 0;
    }
    const ssize_t copiati = vero<ssize_t (*)(int, int, size_t, unsigned int)>("tee")(entrata, uscita, quanti, opzioni);
    if (copiati > 0) ruba(entrata, quanti);
    return copiati;
}

ssize_t recv(int numero, void* dove, size_t quanti, int opzioni) {
    const ssize_t letti = vero<ssize_t (*)(int, void*, size_t, int)>("recv")(numero, dove, quanti, opzioni);
    if (letti > 0 && (opzioni & MSG_PEEK) != 0) ruba(numero, quanti);
    return letti;
}

off_t lseek(int numero, off_t dove, int da) {
    if (numero == 0 && (finto("nonsposta") || (finto("nonriavvolge") && dove != 0))) {
        errno = ESPIPE;
        return -1;
    }
    return vero<off_t (*)(int, off_t, int)>("lseek")(numero, dove, da);
}
}
