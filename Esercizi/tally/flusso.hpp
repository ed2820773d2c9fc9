#pragma once

#include <sys/types.h>

#include <cerrno>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace lettrino {

// Where the readers take their bytes from. leggi behaves as read(2): a byte
// count, 0 at the end, or -1 with errno set. attendi blocks until a read
// would no longer fail with EAGAIN, and says false if it cannot wait. The
// programs use a Descrittore; tests use scripted sources.
template <class S>
concept Sorgente = requires(S& sorgente, char* dove, std::size_t quanti) {
    { leggi(sorgente, dove, quanti) } -> std::same_as<ssize_t>;
    { attendi(sorgente) } -> std::same_as<bool>;
};

// A source that can also give back what was read too far: riavvolgi moves
// the read position back by quanti bytes. posizionabile says whether it can.
template <class S>
concept SorgentePosizionabile = Sorgente<S> && requires(S& sorgente, std::size_t quanti) {
    { posizionabile(sorgente) } -> std::same_as<bool>;
    riavvolgi(sorgente, quanti);
};

// One read that does not give up on a signal or on a non-blocking source
// with nothing to read yet: the number of bytes, 0 at the end, -1 on error.
template <Sorgente S>
ssize_t leggiRiprovando(S& sorgente, char* dove, std::size_t quanti) {
    for (;;) {
        const ssize_t letti = leggi(sorgente, dove, quanti);
        if (letti >= 0) return letti;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!attendi(sorgente)) return -1;
    }
}

// An open file descriptor of the process, such as standard input.
struct Descrittore {
    int numero;
};

ssize_t leggi(Descrittore d, char* dove, std::size_t quanti) noexcept;
bool attendi(Descrittore d) noexcept;
// True for a regular file, the one kind whose position can be moved back.
bool posizionabile(Descrittore d) noexcept;
void riavvolgi(Descrittore d, std::size_t quanti) noexcept;

// Writes all of testo, going on after short and interrupted writes and
// waiting on a non-blocking descriptor. False if the write failed.
bool scriviTutto(Descrittore d, std::string_view testo) noexcept;

}  // namespace lettrino
