// The line reader and the pipe reader over the scripted source against the
// plain model of the line rule, with the memory the input allows: the
// totals of the lines it lets through, messages of any size read whole.

#include "righe.hpp"

#include <cstdint>
#include <cstdlib>

#include "memoria.hpp"
#include "modello.hpp"
#include "sorgente.hpp"
#include "tubo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::uint8_t nonServe = 0;
    Copione sorgente = sorgenteDa(dati, n, 200000, &nonServe);  // lines past the bound
    sorgente.furti.clear();                                     // another reader beside: the word reader's concern
    Copione tubo = sorgente;
    const QuantaMemoria memoria = memoriaDa(impostazione(dati, n, 15));
    const lettrino::Conteggio totale = lettrino::contaRighe(sorgente, allocatore(memoria));
    // The word reader's setting 14 chooses the pipe reader's buffers, of one
    // to four pages, and its CPUs, one to six: a pipe or socket peeked at is
    // then counted by threads, any other source by the line reader.
    const std::uint8_t scelta = impostazione(dati, n, 14);
    const lettrino::MisureTubo misure{.blocco = lettrino::pagina * (1U + scelta % 4U), .fili = 1U + scelta / 4U % 6U};
    const lettrino::Conteggio perTubo = lettrino::contaTubo(tubo, misure, allocatore(memoria));
    // With no memory the reads take a page, and a longer message loses its
    // rest; with memory for the first buffer only, each read has room for
    // more than a page.
    if (memoria != QuantaMemoria::tutta && sorgente.messaggio > lettrino::pagina) return 0;
    const std::size_t disponibili = std::min(sorgente.guasto, sorgente.testo.size());
    const auto atteso = modello::righe(sorgente.testo, disponibili);
    if (totale.vocali != atteso.vocali || totale.consonanti != atteso.consonanti) std::abort();
    if (perTubo.vocali != atteso.vocali || perTubo.consonanti != atteso.consonanti) std::abort();
    return 0;
}
