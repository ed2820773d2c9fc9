#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lettrino {

// The command line of a program with no options of its own beyond --help
// and --version: its operands in order, a lone - among them (standard
// input), and everything after -- an operand, however it begins.
struct Argomenti {
    std::vector<std::string_view> operandi;
    bool aiuto = false;     // --help
    bool versione = false;  // --version
    std::string sbaglio;    // the first argument that is no option known, quoted, or empty
};

Argomenti leggiArgomenti(int argc, const char* const* argv);

}  // namespace lettrino
