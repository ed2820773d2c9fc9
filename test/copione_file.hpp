#pragma once

// A scripted regular file for the reader that counts at offsets: reads of at
// most perLettura bytes, interrupted now and then, failing from a chosen
// byte on. Threads may read it side by side. InSequenza reads the same file
// as the line reader would, one read after the other, for comparison.

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

struct CopioneFile {
    std::string testo{};
    std::size_t guasto = std::numeric_limits<std::size_t>::max();  // reads fail with EIO from this byte on
    std::size_t perLettura = std::numeric_limits<std::size_t>::max();
    std::size_t interrotteOgni = 0;  // every this many reads fails with EINTR first (0: none)

    std::atomic<std::size_t> letture{0};
    std::atomic<bool> disallineata{false};  // a read of bytes not in whole pages, to a page, from a page
};

inline ssize_t leggiDa(CopioneFile& c, char* dove, std::size_t quanti, off_t da) {
    const std::size_t numero = c.letture++;
    if (c.interrotteOgni > 1 && numero % c.interrotteOgni == 0) {
        errno = EINTR;
        return -1;
    }
    const auto inizio = static_cast<std::size_t>(da);
    if (inizio >= c.guasto) {
        errno = EIO;
        return -1;
    }
    if (inizio >= c.testo.size()) return 0;
    constexpr std::size_t pagina = 4096;  // at the end, where a read finds nothing, O_DIRECT fails it alike
    if (quanti % pagina != 0 || inizio % pagina != 0 || reinterpret_cast<std::uintptr_t>(dove) % pagina != 0)
        c.disallineata = true;
    const std::size_t n = std::min({quanti, c.perLettura, c.testo.size() - inizio, c.guasto - inizio});
    std::memcpy(dove, c.testo.data() + inizio, n);
    return static_cast<ssize_t>(n);
}

struct InSequenza {
    CopioneFile& file;
    off_t posizione = 0;
};

inline ssize_t leggi(InSequenza& s, char* dove, std::size_t quanti) {
    const ssize_t letti = leggiDa(s.file, dove, quanti, s.posizione);
    if (letti > 0) s.posizione += letti;
    return letti;
}

inline bool attendi(InSequenza&) { return true; }
