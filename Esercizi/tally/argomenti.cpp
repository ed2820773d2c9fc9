#include "argomenti.hpp"

#include "nome.hpp"

namespace lettrino {

Argomenti leggiArgomenti(int argc, const char* const* argv) {
    Argomenti argomenti;
    bool opzioni = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (!opzioni || a == "-" || !a.starts_with('-')) {
            argomenti.operandi.push_back(a);
        } else if (a == "--") {
            opzioni = false;
        } else if (a == "--help") {
            argomenti.aiuto = true;
        } else if (a == "--version") {
            argomenti.versione = true;
        } else if (argomenti.sbaglio.empty()) {
            argomenti.sbaglio = quotaNome(a);
        }
    }
    return argomenti;
}

}  // namespace lettrino
