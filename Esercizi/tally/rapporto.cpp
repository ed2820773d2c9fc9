/*
 * Lays out the report by moving one write cursor through a fixed array, so the order of the
 * appends is the order of the text.
 */
#include "rapporto.hpp"

#include <algorithm>
#include <charconv>

namespace lettrino {

namespace {

// Appends to the report, never past its end (which 64 bytes never reach).
struct Scrittura {
    char* dove;
    char* fine;
};

void aggiungi(Scrittura& w, std::string_view parte) noexcept {
    const auto quanti = std::min<std::size_t>(parte.size(), static_cast<std::size_t>(w.fine - w.dove));
    w.dove = std::copy_n(parte.data(), quanti, w.dove);
}

// A number that does not fit is left out whole, the cursor unmoved, while text is cut short.
void aggiungi(Scrittura& w, std::int64_t numero) noexcept {
    const auto esito = std::to_chars(w.dove, w.fine, numero);
    if (esito.ec == std::errc{}) w.dove = esito.ptr;
}

}  // namespace

Rapporto formattaRapporto(Conteggio conteggio) noexcept {
    Rapporto r{};
    Scrittura w{r.byte.data(), r.byte.data() + r.byte.size()};
    aggiungi(w, primaDelleVocali);
    aggiungi(w, conteggio.vocali);
    aggiungi(w, traIConteggi);
    aggiungi(w, conteggio.consonanti);
    aggiungi(w, dopoLeConsonanti);
    // Counts 3 and 5 give 8 + 1 + 14 + 1 + 1 = 25 bytes.
    r.lunghezza = static_cast<std::size_t>(w.dove - r.byte.data());
    return r;
}

}  // namespace lettrino
