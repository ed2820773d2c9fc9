/*
 * Checks quotaNome in two ways. A table compares its result, byte for byte, with the exact quoting
 * expected for each name. A second test writes the quoted names into a bash script, runs it and
 * compares what the shell prints with the names themselves, so it accepts whatever quoting bash
 * reads back correctly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "nome.hpp"

namespace {

using lettrino::quotaNome;
using namespace std::string_literals;

struct CasoNome {
    std::string nome;
    std::string quotato;
};

class Nomi : public testing::TestWithParam<CasoNome> {};

TEST_P(Nomi, QuotaComeLs) { EXPECT_EQ(quotaNome(GetParam().nome), GetParam().quotato); }

// Printable stretches go in '...' and escaped bytes in $'...', each closed before the next opens:
// a, line feed, b gives 'a'$'\n''b'. The s suffix on the last name keeps its NUL, where a plain
// literal would end.
INSTANTIATE_TEST_SUITE_P(
    Nome, Nomi,
    testing::Values(CasoNome{"testi/a.txt", "testi/a.txt"}, CasoNome{"-a,b:c@d_e%f+g", "-a,b:c@d_e%f+g"},
                    CasoNome{"caffè/città", "caffè/città"}, CasoNome{"日本語", "日本語"},
                    CasoNome{"", "''"}, CasoNome{"a b", "'a b'"}, CasoNome{"total", "total"},
                    CasoNome{"it's", "'it'\\''s'"}, CasoNome{"'", "''\\'''"}, CasoNome{"a$b", "'a$b'"},
                    CasoNome{"*", "'*'"}, CasoNome{"a\nb", "'a'$'\\n''b'"}, CasoNome{"\n", "$'\\n'"},
                    CasoNome{"a\tb\r", "'a'$'\\t''b'$'\\r'"}, CasoNome{"\x1b[31m", "$'\\033''[31m'"},
                    CasoNome{"a\x7f", "'a'$'\\177'"}, CasoNome{"\x01\x02", "$'\\001\\002'"},
                    CasoNome{"a\xff", "'a'$'\\377'"},                 // malformed
                    CasoNome{"\xc3", "$'\\303'"},                     // cut sequence
                    CasoNome{"\xc2\x85x", "$'\\302\\205''x'"},       // C1 control NEL
                    CasoNome{"\xed\xa0\x80", "$'\\355\\240\\200'"},  // a surrogate
                    CasoNome{"a\0b"s, "'a'$'\\000''b'"}));

// Every byte between two letters, and some sequences, given back byte for
// byte by a shell that reads $'...'; where bash is missing, nothing to check.
TEST(Nome, LaShellRidaIlNome) {
    std::vector<std::string> nomi;
    // From 1, since a shell argument cannot hold a NUL; from 0x80 up, the byte alone between ASCII
    // letters is malformed UTF-8.
    for (int b = 1; b < 256; ++b) {
        std::string nome(3, 'a');
        nome[1] = static_cast<char>(b);
        nome[2] = 'b';
        nomi.push_back(nome);
    }
    for (const char* s : {"\xc3\xa8", "\xe2\x80\xa8", "\xf0\x9f\x98\x80'x y", "''", "\\", "$'\\n'"}) nomi.emplace_back(s);
    // printf reuses its format for each argument, and the NUL it puts after each keeps apart names
    // that contain line feeds.
    std::string copione = "printf '%s\\0'";
    for (const auto& nome : nomi) copione.append(" ").append(quotaNome(nome));
    copione += "\n";
    const std::string percorso = testing::TempDir() + "nome_test.sh";
    FILE* file = std::fopen(percorso.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fwrite(copione.data(), 1, copione.size(), file);
    std::fclose(file);
    std::string comando = "command -v bash >/dev/null && bash ";
    comando += percorso;
    FILE* shell = popen(comando.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string uscita;
    char blocco[4096];
    for (std::size_t n; (n = std::fread(blocco, 1, sizeof blocco, shell)) > 0;) uscita.append(blocco, n);
    const int stato = pclose(shell);
    // Looked at before the exit status, which is nonzero too when command -v finds no bash.
    if (uscita.empty()) GTEST_SKIP() << "no bash";
    ASSERT_EQ(stato, 0);
    std::string attesa;
    for (const auto& nome : nomi) attesa += nome + '\0';
    EXPECT_EQ(uscita, attesa);
}

}  // namespace
