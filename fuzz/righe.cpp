// The line reader over the scripted source against the plain model of the
// line rule, with the memory the input allows: the totals of the lines it
// lets through, messages of any size read whole.

#include "righe.hpp"

#include <cstdint>
#include <cstdlib>

#include "modello.hpp"
#include "sorgente.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::uint8_t nonServe = 0;
    Copione sorgente = sorgenteDa(dati, n, 200000, &nonServe);  // lines past the bound
    sorgente.furti.clear();                                     // another reader beside: the word reader's concern
    const QuantaMemoria memoria = memoriaDa(impostazione(dati, n, 15));
    const lettrino::Conteggio totale = lettrino::contaRighe(sorgente, allocatore(memoria));
    // With no memory the reads take a page, and a longer message loses its
    // rest; with memory for the first buffer only, each read has room for
    // more than a page.
    if (memoria != QuantaMemoria::tutta && sorgente.messaggio > lettrino::pagina) return 0;
    const std::size_t disponibili = std::min(sorgente.guasto, sorgente.testo.size());
    const auto atteso = modello::righe(sorgente.testo, disponibili);
    if (totale.vocali != atteso.vocali || totale.consonanti != atteso.consonanti) std::abort();
    return 0;
}
