/*
 * Turns argv into operands, two flags and an error message, with the parsing left to leggiComando.
 */
#include "argomenti.hpp"

#include <algorithm>
#include <array>

#include "comando.hpp"

namespace lettrino {

Argomenti leggiArgomenti(int argc, const char* const* argv) {
    static constexpr std::array<Opzione, 2> tabella{{{"help"}, {"version"}}};
    // Skips the program name; with argc 0 the range is empty rather than starting past its end.
    const std::vector<std::string_view> argomenti(argv + std::min(argc, 1), argv + argc);
    Comando comando = leggiComando(tabella, argomenti);
    Argomenti letti{std::move(comando.operandi), false, false, std::move(comando.sbaglio)};
    // Whatever is not help sets versione, so a third entry in tabella needs its own case.
    for (const Scelta& scelta : comando.scelte) {
        (scelta.opzione.nome == "help" ? letti.aiuto : letti.versione) = true;
    }
    return letti;
}

}  // namespace lettrino
