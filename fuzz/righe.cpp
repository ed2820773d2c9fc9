// The line reader over a scripted source against the plain model of the
// line rule: the totals of the lines it lets through.

#include "righe.hpp"

#include <cstdint>
#include <cstdlib>

#include "modello.hpp"
#include "sorgente.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::uint8_t nonServe = 0;
    SorgenteFuzz sorgente = sorgenteDa(dati, n, 200000, &nonServe);  // lines past the bound
    // A stream: a source of messages loses what a read leaves of one, which
    // only the word reader reckons with.
    sorgente.messaggio = 0;
    const std::size_t disponibili = std::min(sorgente.guasto, sorgente.testo.size());
    const auto atteso = modello::righe(sorgente.testo, disponibili);

    lettrino::Scanner scanner;
    lettrino::Conteggio totale;
    while (const auto s = lettrino::prossimeRighe(scanner, sorgente)) {
        totale += lettrino::contaLettrino(*s);
    }
    if (totale.vocali != atteso.vocali || totale.consonanti != atteso.consonanti) std::abort();
    return 0;
}
