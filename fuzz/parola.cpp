// The word reader over a scripted source against the plain model of the
// word rule, by every way of reading: the word, where the stream is left,
// and failed reads.

#include "parola.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "modello.hpp"
#include "sorgente.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::uint8_t limiteScelto = 0;
    SorgenteFuzz sorgente = sorgenteDa(dati, n, 70000, &limiteScelto);  // past one window
    // A small limit now and then, so that it is reached; else the real one.
    const std::int64_t limite = limiteScelto > 0 && limiteScelto < 128 ? limiteScelto : lettrino::limiteParola;
    const std::size_t disponibili = std::min(sorgente.guasto, sorgente.testo.size());
    const auto atteso = modello::parola(sorgente.testo, disponibili, limite);

    std::string parola;
    const bool letta = lettrino::leggiParola(
        sorgente, [&](std::string_view pezzo) { parola += pezzo; }, limite);
    if (letta != atteso.letta) std::abort();
    if (letta && (parola != atteso.parola || sorgente.posizione != dopoCon(sorgente, atteso.dopo))) std::abort();
    return 0;
}
