// Every kernel this CPU runs against a plain walk of the text, on every
// length and alignment, with sequences that straddle the 64-byte blocks.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lettere.hpp"
#include "nucleo.hpp"
#include "spazi.hpp"
#include "utf8.hpp"

namespace {

struct Piano {
    lettrino::Conteggio conteggio;
    std::size_t caratteri = 0;
};

// The counting rule read straight: decode, then classify.
Piano camminata(const unsigned char* p, std::size_t n) {
    Piano piano;
    for (std::size_t i = 0; i < n; ++piano.caratteri) {
        const auto c = lettrino::decodifica(p + i, n - i);
        i += c.lunghezza;
        if (lettrino::eVocale(c.valore)) {
            ++piano.conteggio.vocali;
        } else if (lettrino::eLettera(c.valore)) {
            ++piano.conteggio.consonanti;
        }
    }
    return piano;
}

std::size_t primoForseSpazioPiano(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && !(p[i] <= 0x20 && lettrino::eSpazio(p[i])) && p[i] != 0xC2 && (p[i] < 0xE1 || p[i] > 0xE3)) ++i;
    return i;
}

// Text made of fragments of every kind the kernels tell apart, malformed
// ones included, in a fixed pseudo-random order.
std::string miscuglio(std::size_t byte, unsigned seme) {
    static const std::vector<std::string> pezzi = {
        "a", "e", "i", "o", "u", "b", "Z", "y", " ", "\n", "\t", "1", "@", "[", "`", "{", "\x7F", "\xC3\xA0",
        "\xC3\x97", "\xC2\xAA", "\xC2\xA0", "\xCE\xB1", "\xCD\xBE", "\xD0\xB4", "\xD7\x90", "\xCC\x81", "\xE3\x81\x8B",
        "\xE3\x80\x81", "\xE3\x81\x80", "\xE3\x82\xA0", "\xE3\x83\xBB", "\xE3\x83\xBC", "\xE3\x84\x85", "\xE4\xB8\xAD",
        "\xE2\x80\xA8", "\xE2\x82\xAC", "\xE1\x9A\x80", "\xEA\xB0\x80", "\xED\x9F\xBB", "\xEF\xBC\xA1", "\xEF\xBF\xBD",
        "\xF0\x9D\x90\x80", "\xF0\xB1\x8D\x90", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF3\xA0\x80\x81",
        "\xF0\xAE\xAF\xB0", "\xF0\x9F\x98\x80",
        // malformed: stray continuations, bad leads, overlongs, surrogates, cut sequences
        "\x80", "\xBF", "\xC0\x81", "\xC1", "\xF5", "\xFF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xE4\xB8", "\xF0\x9D\x90", "\xC3", "\xE0\xA0", "\xF8\x88\x80\x80\x80"};
    std::mt19937 caso(seme);
    std::string testo;
    while (testo.size() < byte) testo += pezzi[caso() % pezzi.size()];
    testo.resize(byte);
    return testo;
}

void confronta(const lettrino::Nucleo& nucleo, const unsigned char* p, std::size_t n) {
    const Piano atteso = camminata(p, n);
    const auto c = nucleo.conta(p, n);
    ASSERT_EQ(c.vocali, atteso.conteggio.vocali) << nucleo.nome << " n=" << n;
    ASSERT_EQ(c.consonanti, atteso.conteggio.consonanti) << nucleo.nome << " n=" << n;
    ASSERT_EQ(nucleo.contaCaratteri(p, n), atteso.caratteri) << nucleo.nome << " n=" << n;
    ASSERT_EQ(nucleo.primoForseSpazio(p, n), primoForseSpazioPiano(p, n)) << nucleo.nome << " n=" << n;
}

TEST(Nuclei, CiSonoTutti) {
    const auto nuclei = lettrino::nucleiEseguibili();
    ASSERT_FALSE(nuclei.empty());
    EXPECT_STREQ(nuclei.front().nome, "portabile");
    EXPECT_STREQ(lettrino::nucleoScelto().nome, nuclei.back().nome);
}

TEST(Nuclei, OgniLunghezzaEAllineamento) {
    const std::string testo = miscuglio(400, 1);
    const auto* base = reinterpret_cast<const unsigned char*>(testo.data());
    for (const auto& nucleo : lettrino::nucleiEseguibili()) {
        for (std::size_t inizio = 0; inizio < 64; ++inizio) {
            for (std::size_t n = 0; inizio + n <= 330; ++n) confronta(nucleo, base + inizio, n);
        }
    }
}

TEST(Nuclei, TestiLunghi) {
    for (unsigned seme = 2; seme < 10; ++seme) {
        const std::string testo = miscuglio(100000 + seme * 37, seme);
        const auto* p = reinterpret_cast<const unsigned char*>(testo.data());
        for (const auto& nucleo : lettrino::nucleiEseguibili()) confronta(nucleo, p, testo.size());
    }
}

TEST(Nuclei, SoloAsciiESoloSpazi) {
    // Long runs with nothing to stop at, and a white space at every place.
    for (std::string testo : {std::string(5000, 'a'), std::string(5000, 'Q'), std::string(5000, '\xE5')}) {
        const auto* p = reinterpret_cast<const unsigned char*>(testo.data());
        for (const auto& nucleo : lettrino::nucleiEseguibili()) {
            confronta(nucleo, p, testo.size());
            for (std::size_t k : {0, 1, 31, 32, 63, 64, 65, 4999}) {
                std::string con = testo;
                con[k] = ' ';
                const auto* q = reinterpret_cast<const unsigned char*>(con.data());
                EXPECT_EQ(nucleo.primoForseSpazio(q, con.size()), k) << nucleo.nome;
            }
        }
    }
}

}  // namespace
