/*
 * Turns UnicodeData.txt into one flag per code point and compares eLettera with it from 0 to
 * 0x10FFFF, stopping at the first difference. The total of flags is then checked too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lettere.hpp"

namespace {

// Letters per UnicodeData.txt, read here independently of the generator.
std::vector<bool> lettereDa(const std::string& percorso) {
    // Code points the data has no line for, unassigned ones among them, stay false and must not be
    // letters.
    std::vector<bool> lettere(0x110000, false);
    std::ifstream file(percorso);
    std::string riga;
    char32_t primo = 0;
    while (std::getline(file, riga)) {
        std::istringstream campi(riga);
        std::string punto, nome, categoria;
        std::getline(campi, punto, ';');
        std::getline(campi, nome, ';');
        std::getline(campi, categoria, ';');
        const auto c = static_cast<char32_t>(std::stoul(punto, nullptr, 16));
        const bool intervallo = nome.find(", Last>") != std::string::npos;
        // A range takes two lines: First keeps its code point in primo and sets no flag, then Last
        // fills from primo to itself, both ends included, with its own category.
        if (nome.find(", First>") != std::string::npos) {
            primo = c;
            continue;
        }
        for (char32_t x = intervallo ? primo : c; x <= c; ++x) lettere[x] = categoria[0] == 'L';
    }
    return lettere;
}

TEST(Tabella, OgniPuntoDiCodiceComeUnicodeData) {
    const std::string percorso = std::string(LETTRINO_UCD) + "/UnicodeData.txt";
    if (!std::ifstream(percorso)) GTEST_SKIP() << "no " << percorso << ": install Debian's unicode-data";
    const auto lettere = lettereDa(percorso);
    std::size_t quante = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        ASSERT_EQ(lettrino::eLettera(c), lettere[c]) << "U+" << std::hex << static_cast<std::uint32_t>(c);
        quante += lettere[c];
    }
    EXPECT_EQ(quante, 136104U);  // letters of Unicode 15.0.0: a wrong file would differ
}

}  // namespace
