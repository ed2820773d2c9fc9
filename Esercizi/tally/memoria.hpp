#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace lettrino {

// Reads go to whole pages at page offsets in multiples of this, which is
// what O_DIRECT asks of a file's reads: a descriptor opened with it reads
// as well as any other.
inline constexpr std::size_t pagina = 4096;

struct LiberaPagine {
    void operator()(char* p) const noexcept { ::operator delete (p, std::align_val_t{pagina}); }
};

// Buffers live on the heap, not on a stack: the programs run with small
// stacks, threads included.
using Pagine = std::unique_ptr<char[], LiberaPagine>;

// n bytes starting on a page; empty if there is no memory.
inline Pagine pagine(std::size_t n) noexcept {
    return Pagine(static_cast<char*>(::operator new (n, std::align_val_t{pagina}, std::nothrow)));
}

}  // namespace lettrino
