// The adder of reports: its numbers against 128-bit integers, and its reader
// on every split of its input into pieces.

#include "somma.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using lettrino::Numero;
using lettrino::Somma;

std::string decimale(const Numero& n) {
    std::string testo;
    lettrino::scriviDecimale(testo, n);
    return testo;
}

// An independent reference: numbers in limbs of nine digits, least significant first.
using Blocchi = std::vector<std::uint64_t>;
constexpr std::uint64_t base = 1000000000;

void aggiungi(Blocchi& n, std::string_view cifre) {
    Blocchi altro;
    for (auto fine = cifre.size(); fine > 0; fine = fine > 9 ? fine - 9 : 0) {
        const auto inizio = fine > 9 ? fine - 9 : 0;
        altro.push_back(std::stoull(std::string(cifre.substr(inizio, fine - inizio))));
    }
    if (n.size() < altro.size()) n.resize(altro.size(), 0);
    std::uint64_t riporto = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        n[i] += (i < altro.size() ? altro[i] : 0) + riporto;
        riporto = n[i] / base;
        n[i] %= base;
    }
    if (riporto != 0) n.push_back(riporto);
}

std::string decimale(const Blocchi& n) {
    std::string testo = n.empty() ? "0" : std::to_string(n.back());
    for (std::size_t i = n.size() - (n.empty() ? 0 : 1); i-- > 0;) {
        const std::string blocco = std::to_string(n[i]);
        testo += std::string(9 - blocco.size(), '0') + blocco;
    }
    return testo;
}

struct Addizione {
    std::string_view a, b, somma;
};

TEST(Numero, AddizioniConRiporti) {
    const Addizione casi[] = {
        {"0", "0", "0"},
        {"", "7", "7"},
        {"9", "1", "10"},
        {"1", "999", "1000"},
        {"999", "1", "1000"},
        {"5", "5", "10"},
        {"123", "877", "1000"},
        {"99999999999999999999", "1", "100000000000000000000"},
        {"18446744073709551615", "18446744073709551615", "36893488147419103230"},
        {"9223372036854775807", "9223372036854775809", "18446744073709551616"},
        {"1000000000000000000000", "1", "1000000000000000000001"},
    };
    for (const auto& [a, b, somma] : casi) {
        Numero n;
        lettrino::aggiungi(n, a);
        lettrino::aggiungi(n, b);
        EXPECT_EQ(decimale(n), somma) << a << " + " << b;
    }
}

// Many additions of numbers of every length up to 60 digits, with long runs
// of nines, against arithmetic in limbs of nine digits.
TEST(Numero, ComeABlocchi) {
    std::mt19937_64 caso(22);
    for (int giro = 0; giro < 200; ++giro) {
        Numero n;
        Blocchi atteso;
        for (int volta = 0; volta < 50; ++volta) {
            std::string cifre;
            const auto quante = caso() % 60 + 1;
            const bool nove = caso() % 4 == 0;
            for (std::uint64_t i = 0; i < quante; ++i) cifre += nove ? '9' : static_cast<char>('0' + caso() % 10);
            cifre.erase(0, std::min(cifre.find_first_not_of('0'), cifre.size() - 1));
            lettrino::aggiungi(n, cifre);
            aggiungi(atteso, cifre);
        }
        ASSERT_EQ(decimale(n), decimale(atteso));
    }
}

struct Caso {
    std::string_view ingresso;
    std::string_view totale;  // the report, if the input is reports
    std::uint64_t riga;       // else the line the error names
    std::string_view errore;  // and what it says
};

using namespace std::string_view_literals;

const Caso casi[] = {
    {""sv, "Vocali: 0 \nConsonanti: 0\n"sv, 0, {}},
    {"Vocali: 3 \nConsonanti: 1\n"sv, "Vocali: 3 \nConsonanti: 1\n"sv, 0, {}},
    {"Vocali: 3 \nConsonanti: 1"sv, "Vocali: 3 \nConsonanti: 1\n"sv, 0, {}},
    {"Vocali: 007 \nConsonanti: 000\nVocali: 5 \nConsonanti: 0\n"sv, "Vocali: 12 \nConsonanti: 0\n"sv, 0, {}},
    {"Vocali: 18446744073709551615 \nConsonanti: 1\nVocali: 1 \nConsonanti: 99999999999999999999\n"sv,
     "Vocali: 18446744073709551616 \nConsonanti: 100000000000000000000\n"sv,
     0,
     {}},
    {"Vocali: 3 \0\nConsonanti: 1\n"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Vocali: 3\nConsonanti: 1\n"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Vocali:  3 \nConsonanti: 1\n"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Vocali: -1 \nConsonanti: 1\n"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"\0Vocali: 3 \nConsonanti: 1\n"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Consonanti: 1\n"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Vocali: 3 \nConsonanti: 1 \n"sv, {}, 2, "expected \"Consonanti: N\""sv},
    {"Vocali: 3 \nConsonanti: 1\0"sv, {}, 2, "expected \"Consonanti: N\""sv},
    {"Vocali: 3 \nConsonanti: 1\r\n"sv, {}, 2, "expected \"Consonanti: N\", found a carriage return (CR)"sv},
    {"Vocali: 3 \r\nConsonanti: 1\r\n"sv, {}, 1, "expected \"Vocali: N \", found a carriage return (CR)"sv},
    {"Vocali: 3\r\nConsonanti: 1\r\n"sv, {}, 1, "expected \"Vocali: N \", found a carriage return (CR)"sv},
    {"Vocali: \r3 \nConsonanti: 1\n"sv, {}, 1, "found a carriage return (CR)"sv},
    {"Vocali: 3 \nConsonanti: \n"sv, {}, 2, "expected \"Consonanti: N\""sv},
    {"Vocali: 3 \nVocali: 3 \n"sv, {}, 2, "expected \"Consonanti: N\""sv},
    {"Vocali: 3 \nConsonanti: 1\n\n"sv, {}, 3, "expected \"Vocali: N \""sv},
    {"Vocali: 3 \nConsonanti: 1\nVocali: 3 \nConsonanti: 1\nciao\n"sv, {}, 5, "expected \"Vocali: N \""sv},
    // Cut short by the end of the input.
    {"Voc"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Vocali: 3"sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Vocali: 3 "sv, {}, 1, "expected \"Vocali: N \""sv},
    {"Vocali: 3 \n"sv, {}, 1, "ends without its \"Consonanti: N\" line"sv},
    {"Vocali: 3 \nConsonanti: 1\nVocali: 3 \n"sv, {}, 3, "ends without its \"Consonanti: N\" line"sv},
    {"Vocali: 3 \nCons"sv, {}, 2, "expected \"Consonanti: N\""sv},
    {"Vocali: 3 \nConsonanti: "sv, {}, 2, "expected \"Consonanti: N\""sv},
};

// Reads the pieces in turn, then the end; the report, or the error with its line.
std::string leggiTutto(const std::vector<std::string_view>& pezzi) {
    Somma somma;
    bool bene = true;
    for (const auto pezzo : pezzi) bene = bene && lettrino::leggi(somma, pezzo);
    bene = bene && lettrino::termina(somma);
    if (bene) return lettrino::rapporto(somma);
    return "line " + std::to_string(somma.riga) + ": " + std::string(somma.errore);
}

std::string atteso(const Caso& caso) {
    if (caso.errore.empty()) return std::string(caso.totale);
    return "line " + std::to_string(caso.riga) + ": ";
}

// Every way to cut the input in two, and a byte at a time: pieces may end
// anywhere, inside a label, a count or between a report's lines.
TEST(Somma, OgniTaglio) {
    for (const auto& caso : casi) {
        const std::string_view s = caso.ingresso;
        std::vector<std::vector<std::string_view>> tagli;
        for (std::size_t dove = 0; dove <= s.size(); ++dove) tagli.push_back({s.substr(0, dove), s.substr(dove)});
        std::vector<std::string_view> byte;
        for (std::size_t i = 0; i < s.size(); ++i) byte.push_back(s.substr(i, 1));
        tagli.push_back(byte);
        for (const auto& pezzi : tagli) {
            const std::string esito = leggiTutto(pezzi);
            if (caso.errore.empty()) {
                ASSERT_EQ(esito, atteso(caso)) << testing::PrintToString(std::string(s));
            } else {
                ASSERT_EQ(esito.rfind(atteso(caso), 0), 0U) << testing::PrintToString(std::string(s)) << ": " << esito;
                ASSERT_NE(esito.find(caso.errore), std::string::npos) << testing::PrintToString(std::string(s));
            }
        }
    }
}

// A stream that stops being reports is refused at the byte that shows it,
// with no need to read on, and stays refused.
TEST(Somma, RifiutaSubito) {
    for (const std::string_view inizio : {"x"sv, "Vocali: 3 \0"sv, "Vocali: 3 \nConsonanti: 1\nV\n"sv}) {
        Somma somma;
        EXPECT_FALSE(lettrino::leggi(somma, inizio)) << testing::PrintToString(std::string(inizio));
        const auto errore = somma.errore;
        EXPECT_FALSE(lettrino::leggi(somma, "Vocali: 1 \nConsonanti: 1\n"));
        EXPECT_FALSE(lettrino::termina(somma));
        EXPECT_EQ(somma.errore, errore);
    }
}

// Leading zeros are read but not kept: memory follows the digits that count.
TEST(Somma, GliZeriInTestaNonSiTengono) {
    Somma somma;
    ASSERT_TRUE(lettrino::leggi(somma, "Vocali: "));
    const std::string zeri(1 << 20, '0');
    for (int volta = 0; volta < 4; ++volta) ASSERT_TRUE(lettrino::leggi(somma, zeri));
    ASSERT_TRUE(lettrino::leggi(somma, "42 \nConsonanti: 0\n"));
    EXPECT_LT(somma.cifre.capacity(), std::size_t{1000});
    ASSERT_TRUE(lettrino::termina(somma));
    EXPECT_EQ(lettrino::rapporto(somma), "Vocali: 42 \nConsonanti: 0\n");
}

}  // namespace
