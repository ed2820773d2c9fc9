#pragma once

#include <sys/types.h>

#include <cerrno>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace lettrino {

// Where the readers take their bytes from. leggi behaves as read(2): a byte
// count, 0 at the end, or -1 with errno set. attendi blocks until a read
// would no longer fail with EAGAIN, and says false if it cannot wait (a
// blocking source that fails so is broken, not slow). The programs use a
// Descrittore; tests use scripted sources.
template <class S>
concept Sorgente = requires(S& sorgente, char* dove, std::size_t quanti) {
    { leggi(sorgente, dove, quanti) } -> std::same_as<ssize_t>;
    { attendi(sorgente) } -> std::same_as<bool>;
};

// How a reader that must not consume past a point can read a source: its
// way of reading, or access.
enum class Accesso {
    aByte,            // one byte per read: nothing else is safe
    aBlocchi,         // blocks, then riavvolgi gives back what was read too far
    aMessaggi,        // whole messages: a partial read would lose the rest of one anyway
    sbirciandoTubo,   // sbircia copies what a pipe holds without consuming it
    sbirciandoPresa,  // sbircia peeks at a stream socket
};

inline constexpr bool sbirciando(Accesso accesso) {
    return accesso == Accesso::sbirciandoTubo || accesso == Accesso::sbirciandoPresa;
}

// A source that says how it reads: accessoAdatto tells which access suits it,
// and for messages misuraMessaggio tells how much room a read needs to take
// the next one whole, consuming nothing: its length, or for a message
// longer than quanti where the system cannot say by how much, quanti + 1.
// It may write up to quanti bytes at dove.
template <class S>
concept SorgenteAMessaggi = Sorgente<S> && requires(S& sorgente, char* dove, std::size_t quanti) {
    { accessoAdatto(sorgente) } -> std::same_as<Accesso>;
    { misuraMessaggio(sorgente, dove, quanti) } -> std::same_as<ssize_t>;
};

// A source whose reader can choose among all the accesses: sbircia behaves as
// leggi but consumes nothing, and fails with ENOTSUP when it cannot peek
// right now (read a byte at a time then); riavvolgi moves the read position
// back by quanti bytes, false if it could not.
template <class S>
concept SorgenteScelta = SorgenteAMessaggi<S> &&
    requires(S& sorgente, Accesso accesso, char* dove, std::size_t quanti) {
    { sbircia(sorgente, accesso, dove, quanti) } -> std::same_as<ssize_t>;
    { riavvolgi(sorgente, quanti) } -> std::same_as<bool>;
};

// Retries a read-like call on a signal, and on a non-blocking source with
// nothing yet, once data or the end has come.
template <Sorgente S, class Lettura>
ssize_t riprovando(S& sorgente, Lettura&& lettura) {
    for (;;) {
        const ssize_t letti = lettura();
        if (letti >= 0) return letti;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!attendi(sorgente)) return -1;
    }
}

// One read that does not give up on a signal or on a non-blocking source
// with nothing to read yet: the number of bytes, 0 at the end, -1 on error.
template <Sorgente S>
ssize_t leggiRiprovando(S& sorgente, char* dove, std::size_t quanti) {
    return riprovando(sorgente, [&] { return leggi(sorgente, dove, quanti); });
}

// An open file descriptor of the process, such as standard input.
struct Descrittore {
    int numero;
};

ssize_t leggi(Descrittore d, char* dove, std::size_t quanti) noexcept;
bool attendi(Descrittore d) noexcept;
// Blocks for a regular file that can seek, peeking for a pipe (on Linux)
// and a stream socket, messages for other sockets and for a pipe whose
// writer writes packets (Linux's packet mode, which only the pipe's bytes
// show: for a pipe it waits for the first byte), else bytes.
Accesso accessoAdatto(Descrittore d) noexcept;
// A socket's next message by a peek; a pipe's packets hold at most a page.
ssize_t misuraMessaggio(Descrittore d, char* dove, std::size_t quanti) noexcept;
ssize_t sbircia(Descrittore d, Accesso accesso, char* dove, std::size_t quanti) noexcept;
bool riavvolgi(Descrittore d, std::size_t quanti) noexcept;
// Grows a pipe's buffer towards tuboVoluto bytes, as far as the system
// allows, so that a writer fills more of it between two reads; never
// shrinks it. Does nothing where it cannot (not a pipe, not Linux).
void allargaTubo(Descrittore d) noexcept;
// Whether d is a pipe or a FIFO, which elsewhere than on Linux accessoAdatto
// reads a byte at a time, as a terminal, for want of a way to peek at it.
bool eTubo(Descrittore d) noexcept;
inline constexpr std::size_t tuboVoluto = std::size_t{1} << 20;

// Writes all of testo, going on after short and interrupted writes and
// waiting on a non-blocking descriptor. False if the write failed.
bool scriviTutto(Descrittore d, std::string_view testo) noexcept;

}  // namespace lettrino
