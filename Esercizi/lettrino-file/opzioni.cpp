/*
 * Turns the arguments into an Opzioni: leggiComando sorts them against tabella, applica sets the
 * fields for one option at a time, and leggiOpzioni then checks options and operands together.
 * What is wrong is left in sbaglio, which the caller must look at before using the rest.
 */
#include "opzioni.hpp"

#include <array>
#include <optional>

#include "comando.hpp"
#include "nome.hpp"

namespace lettrino {

namespace {

// applica tells these apart by name, and its last branch takes whatever it does not name as
// version: a new entry needs a branch of its own there.
constexpr std::array<Opzione, 5> tabella{{
    {"files0-from", '\0', true},
    {"help"},
    {"recursive", 'r'},
    {"total", '\0', true},
    {"version"},
}};

std::optional<Totale> quandoTotale(std::string_view quando) {
    if (quando == "auto") return Totale::automatico;
    if (quando == "always") return Totale::sempre;
    if (quando == "only") return Totale::solo;
    if (quando == "never") return Totale::mai;
    return std::nullopt;
}

void applica(Opzioni& opzioni, const Scelta& scelta) {
    const std::string_view nome = scelta.opzione.nome;
    if (nome == "files0-from") {
        opzioni.nomiDa = scelta.valore;
        opzioni.conNomiDa = true;
    } else if (nome == "help") {
        opzioni.aiuto = true;
    } else if (nome == "recursive") {
        opzioni.ricorsivo = true;
    } else if (nome == "total") {
        if (const auto quando = quandoTotale(scelta.valore)) {
            // A later --total replaces an earlier one.
            opzioni.totale = *quando;
        } else {
            opzioni.sbaglio = "invalid argument " + quotaArgomento(scelta.valore) + " for '--total'";
        }
    } else {
        opzioni.versione = true;
    }
}

}  // namespace

Opzioni leggiOpzioni(const std::vector<std::string_view>& argomenti) {
    const Comando comando = leggiComando(tabella, argomenti);
    Opzioni opzioni;
    opzioni.operandi.assign(comando.operandi.begin(), comando.operandi.end());
    // The options met come before the argument found wrong, if any.
    for (const Scelta& scelta : comando.scelte) {
        // Stops at the first bad value: after --total=x, a --help is not applied and the error
        // stands.
        if (opzioni.sbaglio.empty()) applica(opzioni, scelta);
    }
    if (opzioni.sbaglio.empty()) opzioni.sbaglio = comando.sbaglio;
    // Checked last, so that an earlier error is not overwritten.
    if (opzioni.sbaglio.empty() && opzioni.conNomiDa && !opzioni.operandi.empty()) {
        opzioni.sbaglio = "extra operand " + quotaNome(opzioni.operandi.front()) + "\nfile operands cannot be combined with --files0-from";
    }
    return opzioni;
}

}  // namespace lettrino
