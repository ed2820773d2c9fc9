#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lettrino {

// The command line of a program with no options of its own beyond --help
// and --version, read as leggiComando reads it: its operands in order, a
// lone - among them (standard input), and everything after -- an operand,
// however it begins.
struct Argomenti {
    std::vector<std::string_view> operandi;
    bool aiuto = false;     // --help
    bool versione = false;  // --version
    std::string sbaglio;    // GNU's message for the first argument wrong, or empty
};

Argomenti leggiArgomenti(int argc, const char* const* argv);

}  // namespace lettrino
