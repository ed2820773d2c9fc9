// The word reader over the scripted source against the plain model of the
// word rule, by every way of reading, with the memory the input allows: the
// word, where the stream is left, and failed reads. Beside another reader,
// it counts only what it read, as long as it reads single bytes it gets
// what a reader of single bytes gets, and peeking it counts the word of the
// bytes it read, with at most the rest of one read past it.

#include "parola.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "modello.hpp"
#include "sorgente.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    std::uint8_t limiteScelto = 0;
    Copione sorgente = sorgenteDa(dati, n, 150000, &limiteScelto);  // past one buffer, and a long message
    const std::uint8_t singoli = impostazione(dati, n, 14);
    const QuantaMemoria memoria = memoriaDa(impostazione(dati, n, 15));
    const lettrino::Confini confini{
        // A small limit now and then, so that it is reached; else the real one.
        .caratteri = limiteScelto > 0 && limiteScelto < 128 ? limiteScelto : lettrino::limiteParola,
        .byteSingoli = singoli == 255 ? lettrino::primiByteSingoli : std::size_t{singoli} * 16,
        .memoria = allocatore(memoria)};
    const Copione prima = sorgente;

    std::string parola;
    const bool letta = lettrino::leggiParola(
        sorgente, [&](std::string_view pezzo) { parola += pezzo; }, confini);
    if (letta && sorgente.consumati.find(parola) == std::string::npos) std::abort();  // counted, and not read

    // A message longer than the buffer loses its rest where there is no
    // memory for a larger one: the page on the stack, or the first buffer.
    const std::size_t stanza = memoria == QuantaMemoria::nessuna      ? lettrino::pagina
                               : memoria == QuantaMemoria::soloIPrimi ? std::size_t{65536}
                                                                      : sorgente.testo.size();
    if (sorgente.messaggio > stanza) return 0;
    if (prima.furti.empty()) {
        const std::size_t disponibili = std::min(sorgente.guasto, sorgente.testo.size());
        const auto atteso = modello::parola(sorgente.testo, disponibili, confini.caratteri);
        if (letta != atteso.letta) std::abort();
        if (letta && (parola != atteso.parola || sorgente.posizione != dopoCon(sorgente, atteso.dopo))) std::abort();
        return 0;
    }
    if (!sorgente.primoBlocco && prima.errori.empty() && prima.guasto >= prima.testo.size() && prima.messaggio == 0) {
        // Read a byte at a time from start to end: what a reader of single
        // bytes gets, beside the same other reader.
        const VistiAByte visti = vistiAByte(prima);
        const auto atteso = modello::parola(visti.byte, visti.byte.size(), confini.caratteri);
        if (!letta || parola != atteso.parola) std::abort();
    }
    if (lettrino::sbirciando(prima.accesso) && prima.guasto >= prima.testo.size()) {
        // Interrupted reads and reads with nothing yet are tried again, and
        // the end of the input, however soon another reader brings it, is
        // no failure.
        const auto atteso = modello::parola(sorgente.consumati, sorgente.consumati.size(), confini.caratteri);
        if (!letta || parola != atteso.parola || !nullaOltre(sorgente, atteso.dopo)) std::abort();
    }
    return 0;
}
