#include "flusso.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lettrino {

namespace {

bool aspetta(int numero, short evento) noexcept {
    pollfd richiesta{numero, evento, 0};
    for (;;) {
        if (poll(&richiesta, 1, -1) >= 0) return true;
        if (errno != EINTR && errno != EAGAIN) return false;
    }
}

// After a failed write: whether to try again, having waited for room if the
// descriptor is non-blocking and full.
bool riprovabile(int numero) noexcept {
    if (errno == EINTR) return true;
    return (errno == EAGAIN || errno == EWOULDBLOCK) && aspetta(numero, POLLOUT);
}

}  // namespace

ssize_t leggi(Descrittore d, char* dove, std::size_t quanti) noexcept { return read(d.numero, dove, quanti); }

bool attendi(Descrittore d) noexcept { return aspetta(d.numero, POLLIN); }

bool posizionabile(Descrittore d) noexcept {
    struct stat stato {};
    return fstat(d.numero, &stato) == 0 && S_ISREG(stato.st_mode);
}

void riavvolgi(Descrittore d, std::size_t quanti) noexcept {
    if (quanti > 0) lseek(d.numero, -static_cast<off_t>(quanti), SEEK_CUR);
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
