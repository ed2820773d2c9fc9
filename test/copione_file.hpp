#pragma once

// A scripted regular file for the reader that counts at offsets: its text,
// then as many zero bytes as buco says (the hole of a sparse file, which
// costs no memory); reads of at most perLettura bytes, interrupted now and
// then; bad bytes from guasto to guastoFine, where reads fail with EIO.
// Threads may read it side by side. InSequenza reads the same file as the
// line reader would, one read after the other, for comparison.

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
    off_t buco = 0;
    off_t guasto = std::numeric_limits<off_t>::max();      // the first bad byte
    off_t guastoFine = std::numeric_limits<off_t>::max();  // one past the last
    // A read that would take a bad byte fails whole, as a disk fails a
    // request; else it stops short before it, and fails only there.
    bool richiesteIntere = false;
    std::size_t perLettura = std::numeric_limits<std::size_t>::max();
    std::size_t interrotteOgni = 0;  // every this many reads fails with EINTR first (0: none)

    std::atomic<std::size_t> letture{0};
    std::atomic<bool> disallineata{false};  // a read of bytes not in whole pages, to a page, from a page

    off_t dimensione() const { return static_cast<off_t>(testo.size()) + buco; }
    // Whether [a, b) holds a bad byte.
    bool guastoIn(off_t a, off_t b) const { return guasto < guastoFine && a < guastoFine && guasto < b; }
};

inline ssize_t leggiDa(CopioneFile& c, char* dove, std::size_t quanti, off_t da) {
    const std::size_t numero = c.letture++;
    if (c.interrotteOgni > 1 && numero % c.interrotteOgni == 0) {
        errno = EINTR;
        return -1;
    }
    const off_t resto = std::max(c.dimensione() - da, off_t{0});
    auto n = static_cast<std::size_t>(std::min<off_t>(resto, static_cast<off_t>(std::min(quanti, c.perLettura))));
    // A read from a bad byte fails even past the end.
    if (c.guastoIn(da, da + 1) || (c.richiesteIntere && c.guastoIn(da, da + static_cast<off_t>(n)))) {
        errno = EIO;
        return -1;
    }
    if (c.guastoIn(da, da + static_cast<off_t>(n))) n = static_cast<std::size_t>(c.guasto - da);
    if (n == 0) return 0;
    constexpr std::size_t pagina = 4096;  // at the end, where a read finds nothing, O_DIRECT fails it alike
    if (quanti % pagina != 0 || da % static_cast<off_t>(pagina) != 0 ||
        reinterpret_cast<std::uintptr_t>(dove) % pagina != 0)
        c.disallineata = true;
    const auto nelTesto =
        static_cast<std::size_t>(std::clamp(static_cast<off_t>(c.testo.size()) - da, off_t{0}, static_cast<off_t>(n)));
    if (nelTesto > 0) std::memcpy(dove, c.testo.data() + da, nelTesto);
    std::memset(dove + nelTesto, 0, n - nelTesto);
    return static_cast<ssize_t>(n);
}

// The file read from where it stands, as a descriptor is: posiziona moves
// it there, reads at an offset do not.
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
inline ssize_t leggiDa(InSequenza& s, char* dove, std::size_t quanti, off_t da) {
    return leggiDa(s.file, dove, quanti, da);
}
inline void posiziona(InSequenza& s, off_t dove) { s.posizione = dove; }
