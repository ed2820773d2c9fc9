// The finder of long lines: the lines it names are exactly those that stop
// the line reader, wherever the blocks are cut.

#include "lunghe.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lunghe = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // line, bytes

Lunghe trova(const std::string& testo, std::size_t blocco) {
    Lunghe trovate;
    const auto lunga = [&](std::uint64_t riga, std::uint64_t lunghezza) { trovate.emplace_back(riga, lunghezza); };
    lettrino::Misura misura;
    for (std::size_t da = 0; da < testo.size(); da += blocco)
        lettrino::misura(misura, std::string_view(testo).substr(da, blocco), lunga);
    lettrino::termina(misura, lunga);
    return trovate;
}

constexpr std::size_t limite = lettrino::limiteRiga;

struct Caso {
    std::string testo;
    Lunghe lunghe;
};

TEST(Lunghe, SoloLeRigheCheFermanoIlConto) {
    const std::string fino(limite - 1, 'a');  // the longest line that counts
    const std::string oltre(limite, 'b');     // the shortest that stops the count
    const Caso casi[] = {
        {"", {}},
        {"\n\n\n", {}},
        {fino + "\n" + fino, {}},
        {fino.substr(1) + "\r\n", {}},
        {fino + "\r\n", {{1, limite}}},  // the carriage return counts
        {oltre + "\n", {{1, limite}}},
        {oltre, {{1, limite}}},  // unterminated, at the end
        {"uno\n" + oltre + "x\ndue\n" + oltre + oltre, {{2, limite + 1}, {4, 2 * limite}}},
        {"\n" + fino + "\n\n" + oltre + "\n", {{4, limite}}},
    };
    for (const auto& caso : casi) {
        for (const std::size_t blocco :
             {std::size_t{1}, std::size_t{7}, limite - 1, limite, limite + 1, std::size_t{1} << 20}) {
            EXPECT_EQ(trova(caso.testo, blocco), caso.lunghe) << caso.testo.size() << " bytes in blocks of " << blocco;
        }
    }
}

}  // namespace
