#include "conta.hpp"

#include "lettere.hpp"
#include "utf8.hpp"

namespace lettrino {

Conteggio contaLettrino(std::string_view s) noexcept {
    std::int64_t cvoc = 0;
    std::int64_t ccons = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        char32_t c = p[i];
        if (c < 0x80) {
            ++i;
        } else {
            const Carattere d = decodifica(p + i, n - i);
            c = d.valore;
            i += d.lunghezza;
        }
        // The vowels are letters too: test them first so none counts twice.
        if (eVocale(c)) {
            ++cvoc;
        } else if (eLettera(c)) {
            ++ccons;
        }
    }
    return {cvoc, ccons};
}

}  // namespace lettrino
