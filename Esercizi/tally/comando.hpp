#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lettrino {

// An option a program takes: its long name, its short letter, either of
// them empty ("" or '\0'), and whether it takes a value.
struct Opzione {
    std::string_view nome;
    char lettera = '\0';
    bool valore = false;
};

// An option met on the command line, by the table's entry, and its value.
struct Scelta {
    Opzione opzione;
    std::string_view valore;
};

struct Comando {
    std::vector<std::string_view> operandi;  // in order
    std::vector<Scelta> scelte;              // in order
    std::string sbaglio;                     // GNU's message for the first argument wrong, or empty
};

// Reads the arguments after the program's name by GNU's conventions, for
// the options of the table: short options may be joined (-ab), and one
// that takes a value takes the rest of its argument or the next one; a long
// one may be cut to any prefix no other one shares, and takes its value
// after = or as the next argument; -- ends the options, and a lone - is an
// operand. Operands and options may come in any order. The reading stops
// at the first error; an argument that is not plain is quoted in it as
// quotaNome quotes names.
Comando leggiComando(std::span<const Opzione> tabella, std::span<const std::string_view> argomenti);

}  // namespace lettrino
