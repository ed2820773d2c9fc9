#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>

#include "flusso.hpp"

namespace lettrino {

// A read at a given offset, as pread(2): it neither uses nor moves the
// descriptor's offset, so that threads can read one file side by side.
ssize_t leggiDa(Descrittore d, char* dove, std::size_t quanti, off_t da) noexcept;

struct FileRegolare {
    off_t posizione;   // the descriptor's offset
    off_t dimensione;  // the file's size when asked
};

// The offset and size of a regular file of at least almeno bytes that can
// seek (some FUSE files cannot); nullopt for any other, whose offset is not
// even asked: a system call less for small inputs.
std::optional<FileRegolare> fileRegolare(Descrittore d, off_t almeno = 0) noexcept;
// The same, stato being what fstat(2) says of d.
std::optional<FileRegolare> fileRegolare(Descrittore d, const struct stat& stato, off_t almeno = 0) noexcept;

// Moves the descriptor's offset to dove.
void posiziona(Descrittore d, off_t dove) noexcept;

}  // namespace lettrino
