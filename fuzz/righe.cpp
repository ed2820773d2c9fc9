// The line reader and the pipe reader over the scripted source against the
// plain model of the line rule, with the memory the input allows: the
// totals of the lines they let through, messages of any size read whole.
// And the running line count over the same bytes cut into pieces of the
// reads' sizes, each counted apart, in two blocks, and joined in order by
// the seam rule.

#include "righe.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "conto_righe.hpp"
#include "memoria.hpp"
#include "modello.hpp"
#include "sorgente.hpp"
#include "tubo.hpp"

namespace {

bool uguali(lettrino::Conteggio a, lettrino::Conteggio b) {
    return a.vocali == b.vocali && a.consonanti == b.consonanti;
}

lettrino::Conteggio cucito(std::string_view testo, const std::vector<std::size_t>& pezzi) {
    lettrino::ContoRighe tutto;
    for (std::size_t da = 0, k = 0; da < testo.size(); ++k) {
        const std::size_t n = std::min(std::max<std::size_t>(pezzi[k % pezzi.size()], 1), testo.size() - da);
        lettrino::ContoRighe pezzo;
        lettrino::aggiungi(pezzo, testo.substr(da, n / 2));
        lettrino::aggiungi(pezzo, testo.substr(da + n / 2, n - n / 2));
        lettrino::accoda(tutto, pezzo);
        da += n;
    }
    return lettrino::totale(tutto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::uint8_t nonServe = 0;
    Copione sorgente = sorgenteDa(dati, n, 200000, &nonServe);  // lines past the bound
    sorgente.furti.clear();                                     // another reader beside: the word reader's concern
    const std::size_t disponibili = std::min(sorgente.guasto, sorgente.testo.size());
    const auto atteso = modello::righe(sorgente.testo, disponibili);
    if (!uguali(cucito(std::string_view(sorgente.testo).substr(0, disponibili), sorgente.pezzi), atteso)) std::abort();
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
    if (!uguali(totale, atteso)) std::abort();
    if (!uguali(perTubo, atteso)) std::abort();
    return 0;
}
