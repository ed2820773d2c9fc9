// The reader that counts a file in pieces, over a scripted file, against the
// plain model and the line reader: pieces and blocks of a few pages, one to
// three threads, any start, a failure anywhere, short and interrupted reads,
// and a size asked that the file no longer has. Most of what can go wrong is
// in the merge: lines and sequences across the edges of pieces.

#include "parallelo.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "copione_file.hpp"
#include "modello_file.hpp"
#include "righe.hpp"
#include "sorgente.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::array<std::uint8_t, 8> impostazioni{};
    const std::size_t lette = std::min(n, impostazioni.size());
    std::memcpy(impostazioni.data(), dati, lette);
    std::uint8_t nonServe = 0;
    const SorgenteFuzz sorgente = sorgenteDa(dati + lette, n - lette, 200000, &nonServe);  // its text and failure

    CopioneFile file{.testo = sorgente.testo, .guasto = sorgente.guasto};
    if ((impostazioni[0] & 0x80U) != 0) file.perLettura = 1 + std::size_t{impostazioni[5]} * 97;
    file.interrotteOgni = impostazioni[6] % 8;
    const lettrino::Misure misure{.pezzo = lettrino::pagina * (1 + impostazioni[0] % 4),
                                  .blocco = lettrino::pagina * (1 + impostazioni[1] % 20),
                                  .fili = 1U + impostazioni[2] % 3};
    const std::size_t inizio = (std::size_t{impostazioni[3]} * 257 + impostazioni[4]) % (file.testo.size() + 1);
    const auto dimensione =
        std::max<off_t>(0, static_cast<off_t>(file.testo.size()) + static_cast<std::int8_t>(impostazioni[7]) * 1000);

    const lettrino::Resoconto atteso = modello::suFile(file, inizio);
    const lettrino::Resoconto parallelo =
        lettrino::contaInParallelo(file, static_cast<off_t>(inizio), dimensione, misure);
    InSequenza sequenza{file, static_cast<off_t>(inizio)};
    const lettrino::Conteggio sequenziale = lettrino::contaRighe(sequenza);
    if (parallelo.conteggio.vocali != atteso.conteggio.vocali ||
        parallelo.conteggio.consonanti != atteso.conteggio.consonanti || parallelo.posizione != atteso.posizione ||
        sequenziale.vocali != atteso.conteggio.vocali || sequenziale.consonanti != atteso.conteggio.consonanti ||
        sequenza.posizione != atteso.posizione)
        std::abort();
    return 0;
}
