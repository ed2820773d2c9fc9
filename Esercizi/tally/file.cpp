/*
 * Thin wrappers over the system calls for files, where one overload fetches the stat and hands it
 * to the other, which decides.
 */
#include "file.hpp"

#include <unistd.h>

namespace lettrino {

ssize_t leggiDa(Descrittore d, char* dove, std::size_t quanti, off_t da) noexcept {
    return pread(d.numero, dove, quanti, da);
}

std::optional<FileRegolare> fileRegolare(Descrittore d, off_t almeno) noexcept {
    struct stat stato {};
    if (fstat(d.numero, &stato) != 0) return std::nullopt;
    return fileRegolare(d, stato, almeno);
}

std::optional<FileRegolare> fileRegolare(Descrittore d, const struct stat& stato, off_t almeno) noexcept {
    if (!S_ISREG(stato.st_mode) || stato.st_size < almeno) return std::nullopt;
    // Moving by 0 from the current offset changes nothing and returns it, or -1 if the descriptor
    // cannot seek.
    const off_t posizione = lseek(d.numero, 0, SEEK_CUR);
    if (posizione < 0) return std::nullopt;
    return FileRegolare{posizione, stato.st_size};
}

void posiziona(Descrittore d, off_t dove) noexcept { lseek(d.numero, dove, SEEK_SET); }

}  // namespace lettrino
