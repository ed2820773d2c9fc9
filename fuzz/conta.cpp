// The kernels, each that this CPU runs, against the plain models at any
// length and offset: the counts, the characters, the first byte that may
// start white space, and the characters before it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modello.hpp"
#include "nucleo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    if (n == 0) return 0;
    // A fresh buffer of exactly the text, so that ASan sees any read past it.
    const std::size_t scarto = dati[0] % 64;
    std::vector<unsigned char> buffer(scarto + n - 1);
    if (n > 1) std::memcpy(buffer.data() + scarto, dati + 1, n - 1);
    const unsigned char* p = buffer.data() + scarto;
    const std::size_t lunghezza = n - 1;
    const std::string_view testo(reinterpret_cast<const char*>(p), lunghezza);
    const auto atteso = modello::conta(testo);
    const std::size_t attesi = modello::caratteri(p, lunghezza);
    const std::size_t spazio = modello::primoSpazio(p, lunghezza);
    for (const auto& nucleo : lettrino::nucleiEseguibili()) {
        for (const auto conta : {nucleo.conta, nucleo.contaSenzaCorse}) {
            const auto c = conta(p, lunghezza);
            if (c.vocali != atteso.vocali || c.consonanti != atteso.consonanti) std::abort();
        }
        if (nucleo.contaCaratteri(p, lunghezza) != attesi) std::abort();
        if (nucleo.primoSpazio(p, lunghezza) != spazio) std::abort();
        const lettrino::Tratto tratto = nucleo.primoSpazioContato(p, lunghezza);
        if (tratto.byte != spazio || tratto.caratteri != modello::caratteri(p, spazio)) std::abort();
    }
    const auto c = lettrino::contaLettrino(testo);
    if (c.vocali != atteso.vocali || c.consonanti != atteso.consonanti) std::abort();
    return 0;
}
