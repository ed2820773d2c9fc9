// The command line by GNU's conventions, and its reading for the programs
// that take only --help and --version.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "argomenti.hpp"
#include "comando.hpp"

namespace {

using lettrino::Opzione;

// "al" is a whole name and a prefix of two others; c has no long name.
constexpr std::array<Opzione, 5> tabella{{
    {"alfa", 'a'},
    {"albero"},
    {"al"},
    {"beta", 'b', true},
    {"", 'c'},
}};

// One command line and what reading it against tabella must give. Where sbaglio is not empty,
// operandi and scelte hold what was gathered before the error, not nothing.
struct CasoComando {
    std::vector<std::string_view> argomenti;
    std::vector<std::string_view> operandi;
    std::vector<std::string> scelte;  // the long name, or -letter, and =value if it takes one
    std::string sbaglio;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoComando. The brackets keep an empty argument visible: {"a", ""} prints as [a][].
void PrintTo(const CasoComando& caso, std::ostream* os) {
    for (const std::string_view a : caso.argomenti) *os << '[' << a << ']';
}

// Flattens the choices, in their order, to strings that one EXPECT_EQ can compare. An option with
// a long name is told by it however it was typed, so -a and --alf both become "alfa"; only c,
// which has none, becomes "-c".
std::vector<std::string> scelte(const lettrino::Comando& comando) {
    std::vector<std::string> dette;
    for (const lettrino::Scelta& scelta : comando.scelte) {
        const Opzione& o = scelta.opzione;
        std::string detta = o.nome.empty() ? std::string("-") + o.lettera : std::string(o.nome);
        // The = is added even to an empty value, so "--beta=" gives "beta=".
        if (o.valore) detta.append("=").append(scelta.valore);
        dette.push_back(detta);
    }
    return dette;
}

class Comando : public testing::TestWithParam<CasoComando> {};

// All three results are compared after an error too: {"x", "-a", "-ax", "y", "-c"} stops at the
// letter x, keeping the operand x and two alfa, with y and -c left out.
TEST_P(Comando, LeggeComeGnu) {
    const CasoComando& caso = GetParam();
    const lettrino::Comando comando = lettrino::leggiComando(tabella, caso.argomenti);
    EXPECT_EQ(comando.sbaglio, caso.sbaglio);
    EXPECT_EQ(comando.operandi, caso.operandi);
    EXPECT_EQ(scelte(comando), caso.scelte);
}

// A whole name wins over longer ones it begins, so "--al" is al, while "--a" fits three names and
// is ambiguous. An option that needs a value takes the rest of its cluster ("-abv" gives beta=v)
// or else the next argument, even one that looks like an option ("-ab", "-c" gives beta=-c).
// Control characters in a message are expected in shell quoting.
INSTANTIATE_TEST_SUITE_P(
    Gnu, Comando,
    testing::Values(CasoComando{{}, {}, {}, ""},
                    CasoComando{{"a", "-", "", "b"}, {"a", "-", "", "b"}, {}, ""},
                    CasoComando{{"x", "--alfa", "y", "-c"}, {"x", "y"}, {"alfa", "-c"}, ""},
                    CasoComando{{"--alf", "--alb"}, {}, {"alfa", "albero"}, ""},
                    CasoComando{{"--al"}, {}, {"al"}, ""},
                    CasoComando{{"--a"}, {}, {}, "option '--a' is ambiguous"},
                    CasoComando{{"--a=1"}, {}, {}, "option '--a=1' is ambiguous"},
                    CasoComando{{"--beta=v", "--be", "w", "x"}, {"x"}, {"beta=v", "beta=w"}, ""},
                    CasoComando{{"--beta=", "--beta", "--alfa"}, {}, {"beta=", "beta=--alfa"}, ""},
                    CasoComando{{"--beta"}, {}, {}, "option '--beta' requires an argument"},
                    CasoComando{{"--alfa=x"}, {}, {}, "option '--alfa' doesn't allow an argument"},
                    CasoComando{{"--gamma=1"}, {}, {}, "unrecognized option '--gamma=1'"},
                    CasoComando{{"--=1"}, {}, {}, "unrecognized option '--=1'"},
                    CasoComando{{"--", "-a", "--alfa", "--", "-"}, {"-a", "--alfa", "--", "-"}, {}, ""},
                    CasoComando{{"-ac", "-ca"}, {}, {"alfa", "-c", "-c", "alfa"}, ""},
                    CasoComando{{"-abv", "x", "-ab", "-c"}, {"x"}, {"alfa", "beta=v", "alfa", "beta=-c"}, ""},
                    CasoComando{{"-ab"}, {}, {"alfa"}, "option requires an argument -- 'b'"},
                    CasoComando{{"x", "-a", "-ax", "y", "-c"}, {"x"}, {"alfa", "alfa"}, "invalid option -- 'x'"},
                    CasoComando{{"--gamma\n", "y"}, {}, {}, "unrecognized option '--gamma'$'\\n'"},
                    CasoComando{{"-\x01"}, {}, {}, "invalid option -- $'\\001'"}));

struct CasoArgomenti {
    std::vector<const char*> argv;  // after the program's name
    std::vector<std::string_view> operandi;
    bool aiuto;
    bool versione;
    std::string sbaglio;
};

void PrintTo(const CasoArgomenti& caso, std::ostream* os) {
    for (const char* a : caso.argv) *os << '[' << a << ']';
}

class Argomenti : public testing::TestWithParam<CasoArgomenti> {};

// Puts a program name first, as main would get it. No null pointer ends this argv, so the reader
// has to go by the count alone.
TEST_P(Argomenti, SoloAiutoEVersione) {
    const CasoArgomenti& caso = GetParam();
    std::vector<const char*> argv{"programma"};
    argv.insert(argv.end(), caso.argv.begin(), caso.argv.end());
    const lettrino::Argomenti argomenti = lettrino::leggiArgomenti(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(argomenti.sbaglio, caso.sbaglio);
    EXPECT_EQ(argomenti.operandi, caso.operandi);
    EXPECT_EQ(argomenti.aiuto, caso.aiuto);
    EXPECT_EQ(argomenti.versione, caso.versione);
}

// Prefixes work here too, "--vers" for version, but "--vero" is no prefix of it and is refused.
// The refused "--help=x" must leave aiuto false.
INSTANTIATE_TEST_SUITE_P(
    Gnu, Argomenti,
    testing::Values(CasoArgomenti{{}, {}, false, false, ""},
                    CasoArgomenti{{"f", "-", "g"}, {"f", "-", "g"}, false, false, ""},
                    CasoArgomenti{{"f", "--vers"}, {"f"}, false, true, ""},
                    CasoArgomenti{{"--he", "--version"}, {}, true, true, ""},
                    CasoArgomenti{{"--", "--help", "-x"}, {"--help", "-x"}, false, false, ""},
                    CasoArgomenti{{"--help=x"}, {}, false, false, "option '--help' doesn't allow an argument"},
                    CasoArgomenti{{"--vero"}, {}, false, false, "unrecognized option '--vero'"},
                    CasoArgomenti{{"-h"}, {}, false, false, "invalid option -- 'h'"}));

// With a count of 0 there is not even a program name to skip, and argv is null, so nothing may be
// read through it.
TEST(Argomenti, SenzaNome) {
    EXPECT_TRUE(lettrino::leggiArgomenti(0, nullptr).operandi.empty());
}

}  // namespace
