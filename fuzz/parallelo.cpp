// The reader that counts a file in pieces, over a scripted file, against the
// plain model and the line reader: pieces and blocks of a few pages, one to
// three threads, any start, bad bytes anywhere (a run of them or all to the
// end, failing reads short of them or whole), short and interrupted reads,
// and a size asked that the file no longer has. Most of what can go wrong is
// in the merge: lines and sequences across the edges of pieces; and, with
// bad bytes, in what the line reader would have read.

#include "parallelo.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "copione_file.hpp"
#include "modello_file.hpp"
#include "righe.hpp"
#include "sorgente.hpp"

namespace {

bool uguali(lettrino::Conteggio a, lettrino::Conteggio b) {
    return a.vocali == b.vocali && a.consonanti == b.consonanti;
}

}  // namespace

// Settings: 0 the piece (bits 0-1), whole reads failing (bit 6), short
// reads (bit 7) of a size from 5; 1 the block; 2 the threads; 3 and 4 the
// start; 6 interruptions (bits 0-2) and how many bad bytes (bits 3-7, 0 for
// all to the end); 7 the size asked, off by up to 128,000 bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::array<std::uint8_t, 8> impostazioni{};
    const std::size_t lette = std::min(n, impostazioni.size());
    std::memcpy(impostazioni.data(), dati, lette);
    std::uint8_t nonServe = 0;
    const SorgenteFuzz sorgente = sorgenteDa(dati + lette, n - lette, 200000, &nonServe);  // its text and failure

    CopioneFile file{.testo = sorgente.testo, .richiesteIntere = (impostazioni[0] & 0x40U) != 0};
    if (sorgente.guasto < sorgente.testo.size()) {
        file.guasto = static_cast<off_t>(sorgente.guasto);
        const unsigned guasti = impostazioni[6] >> 3U;
        if (guasti > 0) file.guastoFine = file.guasto + static_cast<off_t>(guasti) * guasti * 67;
    }
    if ((impostazioni[0] & 0x80U) != 0) file.perLettura = 1 + std::size_t{impostazioni[5]} * 97;
    file.interrotteOgni = impostazioni[6] % 8;
    const lettrino::Misure misure{.pezzo = static_cast<off_t>(lettrino::pagina) * (1 + impostazioni[0] % 4),
                                  .perLettura = lettrino::pagina * (1 + impostazioni[1] % 20),
                                  .fili = 1U + impostazioni[2] % 3};
    const std::size_t inizio = (std::size_t{impostazioni[3]} * 257 + impostazioni[4]) % (file.testo.size() + 1);
    const auto dimensione =
        std::max<off_t>(0, static_cast<off_t>(file.testo.size()) + static_cast<std::int8_t>(impostazioni[7]) * 1000);
    const auto da = static_cast<off_t>(inizio);

    InSequenza programma{file, da};
    const lettrino::Conteggio contato = lettrino::contaFile(programma, da, dimensione, misure);
    InSequenza sequenza{file, da};
    const lettrino::Conteggio sequenziale = lettrino::contaRighe(sequenza);
    if (!uguali(contato, sequenziale) || programma.posizione != sequenza.posizione) std::abort();
    if (const auto atteso = modello::suFile(file, inizio)) {
        if (!uguali(contato, atteso->conteggio) || programma.posizione != atteso->posizione) std::abort();
    }
    // With no bad byte, the threads count it all by themselves.
    if (!file.guastoIn(0, std::numeric_limits<off_t>::max())) {
        const auto parallelo = lettrino::contaInParallelo(file, da, dimensione, misure);
        if (!parallelo || !uguali(parallelo->conteggio, contato) || parallelo->posizione != programma.posizione)
            std::abort();
    }
    return 0;
}
