/*
 * Sorts the arguments, in one pass by index, into operands, chosen options and at most one error
 * message. leggiComando runs the loop and lends its index to the long and short readers, which
 * move it on when a value is the next argument, so that it isn't read again as an option. Values
 * and operands are views into the caller's arguments, whose characters must outlive the Comando.
 */
#include "comando.hpp"

#include <algorithm>

#include "nome.hpp"

namespace lettrino {

namespace {

// The long option named nome or by a prefix of it alone; sbaglio says why
// not, of the argument a.
const Opzione* trovaLunga(std::span<const Opzione> tabella, std::string_view nome, std::string_view a,
                          std::string& sbaglio) {
    const Opzione* trovata = nullptr;
    bool ambigua = false;
    for (const Opzione& opzione : tabella) {
        if (opzione.nome.empty() || !opzione.nome.starts_with(nome)) continue;
        // A whole name wins at once, even after two longer names have already made it ambiguous,
        // so the table's order doesn't matter.
        if (opzione.nome == nome) return &opzione;
        if (trovata != nullptr) {
            ambigua = true;
        } else {
            trovata = &opzione;
        }
    }
    // An empty name, as in --=x, is a prefix of every name: without this test a table with one
    // long option would take it.
    if (nome.empty() || trovata == nullptr) {
        sbaglio = "unrecognized option " + quotaArgomento(a);
    } else if (ambigua) {
        sbaglio = "option " + quotaArgomento(a) + " is ambiguous";
    } else {
        return trovata;
    }
    return nullptr;
}

const Opzione* trovaCorta(std::span<const Opzione> tabella, char lettera) {
    const auto trovata = std::find_if(tabella.begin(), tabella.end(), [lettera](const Opzione& opzione) {
        // The test for '\0' keeps a NUL inside an argument from matching an option that has no
        // letter.
        return opzione.lettera != '\0' && opzione.lettera == lettera;
    });
    return trovata != tabella.end() ? &*trovata : nullptr;
}

// Reads the long option a, and its value from the next argument if it
// takes one and has none after =; false after an error.
bool leggiLunga(std::span<const Opzione> tabella, std::span<const std::string_view> argomenti, std::size_t& i,
                Comando& comando) {
    const std::string_view a = argomenti[i];
    const std::string_view corpo = a.substr(2);
    const std::size_t uguale = corpo.find('=');
    // Without an = uguale is npos, and substr gives the whole of corpo.
    const Opzione* opzione = trovaLunga(tabella, corpo.substr(0, uguale), a, comando.sbaglio);
    if (opzione == nullptr) return false;
    const std::string nome = "'--" + std::string(opzione->nome) + "'";
    if (!opzione->valore) {
        if (uguale != std::string_view::npos) {
            comando.sbaglio = "option " + nome + " doesn't allow an argument";
            return false;
        }
        comando.scelte.push_back({*opzione, {}});
    } else if (uguale != std::string_view::npos) {
        // --nome= gives an empty value here and leaves the next argument alone.
        comando.scelte.push_back({*opzione, corpo.substr(uguale + 1)});
    } else if (i + 1 < argomenti.size()) {
        // The next argument is taken whatever it looks like, even -- or another option.
        comando.scelte.push_back({*opzione, argomenti[++i]});
    } else {
        comando.sbaglio = "option " + nome + " requires an argument";
        return false;
    }
    return true;
}

// Reads the short options joined in a, and a value after the first that
// takes one; false after an error.
bool leggiCorte(std::span<const Opzione> tabella, std::span<const std::string_view> argomenti, std::size_t& i,
                Comando& comando) {
    const std::string_view a = argomenti[i];
    for (std::size_t j = 1; j < a.size(); ++j) {
        const Opzione* opzione = trovaCorta(tabella, a[j]);
        if (opzione == nullptr) {
            comando.sbaglio = "invalid option -- " + quotaArgomento(a.substr(j, 1));
            return false;
        }
        if (!opzione->valore) {
            comando.scelte.push_back({*opzione, {}});
        } else if (j + 1 < a.size()) {
            // With -abfile, where b takes a value, j is 2 and the value is "file"; an = there
            // would stay part of it.
            comando.scelte.push_back({*opzione, a.substr(j + 1)});
            return true;
        } else if (i + 1 < argomenti.size()) {
            comando.scelte.push_back({*opzione, argomenti[++i]});
            return true;
        } else {
            comando.sbaglio = "option requires an argument -- " + quotaArgomento(a.substr(j, 1));
            return false;
        }
    }
    return true;
}

}  // namespace

Comando leggiComando(std::span<const Opzione> tabella, std::span<const std::string_view> argomenti) {
    Comando comando;
    bool soloOperandi = false;
    for (std::size_t i = 0; i < argomenti.size(); ++i) {
        const std::string_view a = argomenti[i];
        if (soloOperandi || a == "-" || !a.starts_with('-')) {
            comando.operandi.push_back(a);
        } else if (a == "--") {
            soloOperandi = true;
        } else if (!(a.starts_with("--") ? leggiLunga(tabella, argomenti, i, comando)
                                         : leggiCorte(tabella, argomenti, i, comando))) {
            // What was read before the error stays in comando, so a caller must look at sbaglio
            // first.
            break;
        }
    }
    return comando;
}

}  // namespace lettrino
