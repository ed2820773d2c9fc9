#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace lettrino {

// Reads go to whole pages at page offsets in multiples of this, which is
// what O_DIRECT asks of a file's reads: a descriptor opened with it reads
// as well as any other.
inline constexpr std::size_t pagina = 4096;

// Memory is had from malloc and its kin, not from the nothrow operator new,
// which in libstdc++ throws inside and, with no memory for the exception
// either, ends the program.
struct Libera {
    void operator()(void* p) const noexcept { std::free(p); }
};

// Buffers live on the heap, not on a stack: the programs run with small
// stacks, threads included.
using Pagine = std::unique_ptr<char[], Libera>;

// n bytes starting on a page; empty if there is no memory.
inline Pagine pagine(std::size_t n) noexcept {
    void* p = nullptr;
    return Pagine(posix_memalign(&p, pagina, n) == 0 ? static_cast<char*>(p) : nullptr);
}

// n objects made as T{} makes them; empty if there is no memory.
template <class T>
std::unique_ptr<T[], Libera> vettore(std::size_t n) noexcept {
    static_assert(std::is_nothrow_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    T* p = n <= std::numeric_limits<std::size_t>::max() / sizeof(T) ? static_cast<T*>(std::malloc(n * sizeof(T)))
                                                                    : nullptr;
    if (p != nullptr) std::uninitialized_value_construct_n(p, n);
    return std::unique_ptr<T[], Libera>(p);
}

// Where a reader takes its buffers from: pagine, or in tests a source of
// memory that runs out.
using Memoria = Pagine (*)(std::size_t n) noexcept;

// A reader's buffer: pages of its own, or with no memory for them, bytes
// its caller lends it.
struct Area {
    Pagine proprie;
    char* dati = nullptr;
    std::size_t capacita = 0;
};

// A buffer of n bytes from memoria; with no bytes if there is no memory.
inline Area nuovaArea(std::size_t n, Memoria memoria) noexcept {
    Area area{memoria(n), nullptr, 0};
    if (area.proprie) {
        area.dati = area.proprie.get();
        area.capacita = n;
    }
    return area;
}

// Gives area room for at least capacita bytes, in whole pages, with its
// bytes [da, a) where they were; false, and area as it was, if there is
// no memory for that.
inline bool allarga(Area& area, std::size_t capacita, std::size_t da, std::size_t a, Memoria memoria) noexcept {
    capacita = (capacita + pagina - 1) / pagina * pagina;
    Pagine nuove = memoria(capacita);
    if (!nuove) return false;
    std::memcpy(nuove.get() + da, area.dati + da, a - da);
    area.proprie = std::move(nuove);
    area.dati = area.proprie.get();
    area.capacita = capacita;
    return true;
}

}  // namespace lettrino
