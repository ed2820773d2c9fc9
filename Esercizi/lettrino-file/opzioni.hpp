#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lettrino {

// When the total line is printed, as GNU wc's --total: auto when more than
// one input was given; solo prints the total alone, as the counters' report.
enum class Totale { automatico, sempre, solo, mai };

struct Opzioni {
    std::vector<std::string> operandi;  // in order; none means standard input
    std::string nomiDa;                 // --files0-from's file, or empty
    bool conNomiDa = false;
    bool ricorsivo = false;
    Totale totale = Totale::automatico;
    bool aiuto = false;
    bool versione = false;
    std::string sbaglio;  // what is wrong with the command line, or empty
};

// Reads the command line by GNU's conventions: short options may be joined
// (-r), a long one may be cut to any prefix no other one shares, and take
// its value after = or as the next argument; -- ends the options, and a
// lone - is an operand. Operands and options may come in any order.
Opzioni leggiOpzioni(const std::vector<std::string_view>& argomenti);

}  // namespace lettrino
