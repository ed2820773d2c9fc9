#include "opzioni.hpp"

#include <array>
#include <optional>

#include "nome.hpp"

namespace lettrino {

namespace {

struct Lunga {
    std::string_view nome;
    bool valore;  // it takes one
};

constexpr std::array<Lunga, 5> lunghe{{
    {"files0-from", true},
    {"help", false},
    {"recursive", false},
    {"total", true},
    {"version", false},
}};

std::optional<Totale> quandoTotale(std::string_view quando) {
    if (quando == "auto") return Totale::automatico;
    if (quando == "always") return Totale::sempre;
    if (quando == "only") return Totale::solo;
    if (quando == "never") return Totale::mai;
    return std::nullopt;
}

// The long option named nome or by a prefix of it alone; sbaglio says why not.
const Lunga* trovaLunga(std::string_view nome, std::string& sbaglio) {
    const Lunga* trovata = nullptr;
    for (const Lunga& lunga : lunghe) {
        if (lunga.nome == nome) return &lunga;
        if (lunga.nome.substr(0, nome.size()) != nome) continue;
        if (trovata != nullptr) {
            sbaglio = "option '--" + std::string(nome) + "' is ambiguous";
            return nullptr;
        }
        trovata = &lunga;
    }
    if (trovata == nullptr) sbaglio = "unrecognized option '--" + std::string(nome) + "'";
    return trovata;
}

void applica(Opzioni& opzioni, const Lunga& lunga, std::string_view valore) {
    if (lunga.nome == "files0-from") {
        opzioni.nomiDa = valore;
        opzioni.conNomiDa = true;
    } else if (lunga.nome == "help") {
        opzioni.aiuto = true;
    } else if (lunga.nome == "recursive") {
        opzioni.ricorsivo = true;
    } else if (lunga.nome == "total") {
        if (const auto quando = quandoTotale(valore)) {
            opzioni.totale = *quando;
        } else {
            opzioni.sbaglio = "invalid argument '" + std::string(valore) + "' for '--total'";
        }
    } else {
        opzioni.versione = true;
    }
}

}  // namespace

Opzioni leggiOpzioni(const std::vector<std::string_view>& argomenti) {
    Opzioni opzioni;
    bool soloOperandi = false;
    for (std::size_t i = 0; i < argomenti.size() && opzioni.sbaglio.empty(); ++i) {
        const std::string_view a = argomenti[i];
        if (soloOperandi || a == "-" || a.empty() || a[0] != '-') {
            opzioni.operandi.emplace_back(a);
        } else if (a == "--") {
            soloOperandi = true;
        } else if (a.substr(0, 2) == "--") {
            const std::string_view corpo = a.substr(2);
            const std::size_t uguale = corpo.find('=');
            const Lunga* lunga = trovaLunga(corpo.substr(0, uguale), opzioni.sbaglio);
            if (lunga == nullptr) break;
            if (!lunga->valore && uguale != std::string_view::npos) {
                opzioni.sbaglio = "option '--" + std::string(lunga->nome) + "' doesn't allow an argument";
            } else if (lunga->valore && uguale == std::string_view::npos && i + 1 == argomenti.size()) {
                opzioni.sbaglio = "option '--" + std::string(lunga->nome) + "' requires an argument";
            } else {
                applica(opzioni, *lunga,
                        !lunga->valore ? std::string_view{}
                        : uguale != std::string_view::npos ? corpo.substr(uguale + 1)
                                                           : argomenti[++i]);
            }
        } else {
            for (const char c : a.substr(1)) {
                if (c == 'r') {
                    opzioni.ricorsivo = true;
                } else {
                    opzioni.sbaglio = std::string("invalid option -- '") + c + "'";
                    break;
                }
            }
        }
    }
    if (opzioni.sbaglio.empty() && opzioni.conNomiDa && !opzioni.operandi.empty()) {
        opzioni.sbaglio = "extra operand " + quotaNome(opzioni.operandi.front()) + "\nfile operands cannot be combined with --files0-from";
    }
    return opzioni;
}

}  // namespace lettrino
