// Every kernel this build has against a plain walk of the text: every
// length and alignment, every code point at every place of a 64-byte
// vector, malformed sequences of every kind, sequences that straddle the
// blocks or the end, long texts of many scripts, real running text among
// them. A kernel this CPU cannot run is skipped by name.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lettere.hpp"
#include "modello.hpp"
#include "nucleo.hpp"

namespace {

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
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
        "\xE4\xB8", "\xF0\x9D\x90", "\xC3", "\xE0\xA0", "\xEA\xB0", "\xF8\x88\x80\x80\x80"};
    std::mt19937 caso(seme);
    std::string testo;
    while (testo.size() < byte) testo += pezzi[caso() % pezzi.size()];
    testo.resize(byte);
    return testo;
}

// Runs of letters, marks, digits and signs of the scripts whose letters
// alternate with combining marks or lie in ranges of both, separated by
// spaces and punctuation, with a malformed byte now and then.
std::string scritture(std::size_t byte, unsigned seme) {
    static const std::vector<std::pair<char32_t, char32_t>> gamme = {
        {0x0900, 0x097F}, {0x0980, 0x09FF}, {0x0B80, 0x0BFF},   {0x0E00, 0x0E7F},  {0x1000, 0x109F},   {0x0600, 0x06FF},
        {0x0590, 0x05FF}, {0x0780, 0x07BF}, {0x0370, 0x03FF},   {0x0530, 0x058F},  {0x10A0, 0x10FF},   {0x1200, 0x139F},
        {0x0400, 0x04FF}, {0x3040, 0x30FF}, {0x4E00, 0x9FFF},   {0xAC00, 0xD7A3},  {0x1F600, 0x1F64F}, {0x0080, 0x02FF},
        {0x2000, 0x206F}, {0xFF00, 0xFFEF}, {0x20000, 0x2A6DF}, {0x10300, 0x1034F}};
    std::mt19937 caso(seme);
    std::string testo;
    while (testo.size() < byte) {
        const auto [primo, ultimo] = gamme[caso() % gamme.size()];
        for (unsigned k = caso() % 200; k > 0; --k) {
            const char32_t c = primo + caso() % (ultimo - primo + 1);
            testo += utf8(c);
            if (caso() % 7 == 0) testo += caso() % 2 ? " " : ", ";
            if (caso() % 500 == 0) testo += static_cast<char>(0x80 + caso() % 128);
        }
        testo += '\n';
    }
    testo.resize(byte);
    return testo;
}

// Chinese as it is written, ideographs that need no lookup with a few signs
// between, most from the two rows of its punctuation (letters among them:
// U+3005, U+3031, U+FF21); now and then kana, whose window takes one of
// those rows, and ASCII.
std::string cinese(std::size_t byte, unsigned seme) {
    std::mt19937 caso(seme);
    std::string testo;
    while (testo.size() < byte) {
        const unsigned tiro = caso() % 24;
        char32_t c = 0x4E00 + caso() % 0x5200;
        if (tiro < 2) {
            c = 0x3000 + caso() % 0x40;
        } else if (tiro < 4) {
            c = 0xFF00 + caso() % 0x40;
        } else if (tiro == 4 && caso() % 8 == 0) {
            for (unsigned k = caso() % 100; k > 0; --k) testo += utf8(0x3040 + caso() % 0xC0);
        } else if (tiro == 5) {
            c = caso() % 4 != 0 ? U'a' : U'\n';
        }
        testo += utf8(c);
    }
    testo.resize(byte);
    return testo;
}

// Sentences that people wrote, a few KiB of each family of scripts (test/testi, from MediaWiki's messages and
// CLDR, made by bench/prosa), repeated to a long text.
std::vector<std::pair<std::string, std::string>> testiVeri() {
    std::vector<std::pair<std::string, std::string>> testi;
    for (const char* nome :
         {"italiano", "multiscrittura", "cjk", "abugida", "destrorse", "alfabeti", "supplementari"}) {
        std::ifstream file(std::string(LETTRINO_TESTI) + "/" + nome, std::ios::binary);
        const std::string campione{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::string testo;
        while (!campione.empty() && testo.size() < 100000) testo += campione;
        testi.emplace_back(nome, std::move(testo));
    }
    return testi;
}

// The text with a byte in about every 500 overwritten by any value: real text, damaged.
std::string guasto(std::string testo, unsigned seme) {
    std::mt19937 caso(seme);
    for (std::size_t i = caso() % 500; i < testo.size(); i += 1 + caso() % 1000) testo[i] = static_cast<char>(caso());
    return testo;
}

class Nucleo : public testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        if (GetParam() >= lettrino::nucleiEseguibili().size()) {
            GTEST_SKIP() << "kernel " << nucleo().nome << ": this CPU lacks its instructions";
        }
    }
    const lettrino::Nucleo& nucleo() const { return lettrino::nucleiNoti()[GetParam()]; }
    const char* senzaCorse(decltype(lettrino::Nucleo::conta) conta) const {
        return conta == nucleo().conta ? "" : " without runs";
    }

    void confronta(const unsigned char* p, std::size_t n) const {
        const auto atteso = modello::conta({reinterpret_cast<const char*>(p), n});
        for (const auto conta : {nucleo().conta, nucleo().contaSenzaCorse}) {
            const auto c = conta(p, n);
            ASSERT_EQ(c.vocali, atteso.vocali) << nucleo().nome << senzaCorse(conta) << " n=" << n;
            ASSERT_EQ(c.consonanti, atteso.consonanti) << nucleo().nome << senzaCorse(conta) << " n=" << n;
        }
        ASSERT_EQ(nucleo().contaCaratteri(p, n), modello::caratteri(p, n)) << nucleo().nome << " n=" << n;
        ASSERT_EQ(nucleo().primoSpazio(p, n), modello::primoSpazio(p, n)) << nucleo().nome << " n=" << n;
        confrontaParole(p, n);
    }
    // The search and the count of one pass from every word on: the first
    // white space, and the characters before it.
    void confrontaParole(const unsigned char* p, std::size_t n) const {
        for (std::size_t i = 0; i < n;) {
            const std::size_t spazio = modello::primoSpazio(p + i, n - i);
            const lettrino::Tratto tratto = nucleo().primoSpazioContato(p + i, n - i);
            ASSERT_EQ(tratto.byte, spazio) << nucleo().nome << " from " << i << " n=" << n;
            ASSERT_EQ(tratto.caratteri, modello::caratteri(p + i, spazio)) << nucleo().nome << " from " << i << " n=" << n;
            i += spazio + 1;
        }
    }
    void confronta(const std::string& testo) const {
        confronta(reinterpret_cast<const unsigned char*>(testo.data()), testo.size());
    }
};

TEST(Nuclei, CiSonoTutti) {
    const auto noti = lettrino::nucleiNoti();
    const auto eseguibili = lettrino::nucleiEseguibili();
    ASSERT_FALSE(eseguibili.empty());
    ASSERT_LE(eseguibili.size(), noti.size());
    EXPECT_STREQ(eseguibili.front().nome, "portabile");
    EXPECT_STREQ(lettrino::nucleoScelto().nome, eseguibili.back().nome);
    std::string nomi;
    for (const auto& nucleo : noti) nomi += std::string(nomi.empty() ? "" : " ") + nucleo.nome;
    EXPECT_EQ(nomi, LETTRINO_NUCLEI_COSTRUITI);  // every kernel built, from the least capable
    std::string elenco;
    for (std::size_t i = 0; i < noti.size(); ++i) {
        elenco +=
            std::string(i == 0 ? "" : ", ") + noti[i].nome + (i < eseguibili.size() ? "" : " (skipped: not this CPU)");
    }
    std::cout << "kernels checked: " << elenco << "; chosen: " << lettrino::nucleoScelto().nome << '\n';
    RecordProperty("nuclei", elenco);
}

TEST_P(Nucleo, OgniLunghezzaEAllineamento) {
    const std::string testo = miscuglio(400, 1);
    const auto* base = reinterpret_cast<const unsigned char*>(testo.data());
    for (std::size_t inizio = 0; inizio < 64; ++inizio) {
        for (std::size_t n = 0; inizio + n <= 330; ++n) confronta(base + inizio, n);
    }
}

// Every code point, surrogates aside, encoded at every place of a 64-byte
// vector: a batch of them after a filler of each length, each batch
// checked on its own so that a wrong answer shows which.
TEST_P(Nucleo, OgniCodiceInOgniPosto) {
    constexpr char32_t perVolta = 4096;
    std::vector<std::int8_t> classe(0x110000);  // 1 vowel, 2 consonant
    for (char32_t c = 0; c < 0x110000; ++c) classe[c] = lettrino::eVocale(c) ? 1 : lettrino::eLettera(c) ? 2 : 0;
    const auto spazio = std::make_unique<unsigned char[]>(perVolta * 4 + 256);
    // 64-aligned, so that the filler sets the place in the vector.
    unsigned char* const base = spazio.get() + (64 - reinterpret_cast<std::uintptr_t>(spazio.get()) % 64);
    for (char32_t da = 0; da < 0x110000; da += perVolta) {
        std::string pezzo;
        lettrino::Conteggio atteso;
        std::size_t caratteri = 0;
        for (char32_t c = da; c < da + perVolta; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            pezzo += utf8(c);
            ++caratteri;
            atteso.vocali += classe[c] == 1;
            atteso.consonanti += classe[c] == 2;
        }
        for (std::size_t riempi = 0; riempi < 64; ++riempi) {
            std::fill(base, base + riempi, '-');
            std::copy(pezzo.begin(), pezzo.end(), base + riempi);
            const std::size_t n = riempi + pezzo.size();
            for (const auto conta : {nucleo().conta, nucleo().contaSenzaCorse}) {
                const auto c = conta(base, n);
                ASSERT_EQ(c.vocali, atteso.vocali) << nucleo().nome << senzaCorse(conta) << " from U+" << std::hex
                                                   << static_cast<std::uint32_t>(da);
                ASSERT_EQ(c.consonanti, atteso.consonanti) << nucleo().nome << senzaCorse(conta) << " from U+"
                                                           << std::hex << static_cast<std::uint32_t>(da);
            }
            ASSERT_EQ(nucleo().contaCaratteri(base, n), riempi + caratteri)
                << nucleo().nome << " from U+" << std::hex << static_cast<std::uint32_t>(da);
            const std::size_t spazio = modello::primoSpazio(base, n);
            const lettrino::Tratto tratto = nucleo().primoSpazioContato(base, n);
            ASSERT_EQ(tratto.byte, spazio) << nucleo().nome << " from U+" << std::hex << static_cast<std::uint32_t>(da);
            ASSERT_EQ(tratto.caratteri, modello::caratteri(base, spazio))
                << nucleo().nome << " from U+" << std::hex << static_cast<std::uint32_t>(da);
        }
    }
}

// Each kind of sequence, well formed or not, at every place around the
// first blocks and cut by the end of the text at each of its bytes, between
// ASCII letters that must still count.
TEST_P(Nucleo, SequenzeAiBordi) {
    static const std::vector<std::string> sequenze = {
        "\xC3\xA0", "\xC3\x97", "\xD0\xB4", "\xC4\x80", "\xCE\xB1", "\xCD\xBE", "\xDF\xBF", "\xC2\x80", "\xE0\xA4\x95",
        "\xE0\xA4\xBE", "\xE0\xA0\x80", "\xE1\x80\x80", "\xE3\x81\x8B", "\xE4\xB8\xAD", "\xEA\xB0\x80", "\xED\x9F\xBB",
        "\xEE\x80\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBF", "\xE3\x8F\xBF", "\xE3\x90\x80", "\xE4\xB6\xBF", "\xE4\xB7\x80",
        "\xE4\xB7\xBF", "\xE4\xB8\x80", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF0\xB1\x8D\x90", "\xF4\x8F\xBF\xBF",
        // stray continuations and leads that start nothing
        "\x80", "\xBF", "\x80\x80\x80\x80", "\xC0", "\xC1", "\xF5", "\xF8", "\xFE", "\xFF",
        // overlong forms, of letters too
        "\xC0\x80", "\xC1\x81", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x81\x81", "\xE0\x83\x80", "\xE0\x9E\x80",
        "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xF0\x80\x81\x81", "\xF0\x8F\xBF\xBF", "\xF0\x8E\xB0\x80",
        // surrogates, and beyond U+10FFFF
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF",
        // cut short, by ASCII or by another lead
        "\xC3", "\xE4\xB8", "\xE4", "\xE3\x90", "\xE3\x90\xE3\x81\x8B", "\xE4\xB7\xC3\xA0", "\xF0\x9F\x98", "\xF0\x9F",
        "\xE4\xB8\xE4\xB8\xAD", "\xC3\xC3\xA0", "\xF0\xC3\xA0", "\xE0\xA4\xF0\x9F\x98\x80",
        // cut where the lead alone says letter (Cyrillic, Latin Extended-A)
        "\xD0", "\xD0\xD0\xB4", "\xC4\xE4\xB8\xAD",
        // cut in a run of 64 letters whose lead starts others too (Hangul)
        "\xEA\xB0", "\xEA\xB0\xEA\xB0\x80", "\xE1\x84"};
    for (const auto& sequenza : sequenze) {
        for (std::size_t posto = 0; posto < 140; ++posto) {
            std::string testo = std::string(posto, 'b') + sequenza + std::string(72, 'a');
            for (std::size_t n = posto; n <= testo.size(); n += n < posto + 8 ? 1 : 16) {
                confronta(reinterpret_cast<const unsigned char*>(testo.data()), n);
            }
        }
    }
}

TEST_P(Nucleo, TestiLunghi) {
    for (unsigned seme = 2; seme < 10; ++seme) confronta(miscuglio(100000 + seme * 37, seme));
    for (unsigned seme = 1; seme < 6; ++seme) confronta(scritture(300000 + seme * 11, seme));
    for (unsigned seme = 1; seme < 4; ++seme) confronta(cinese(200000 + seme * 13, seme));
    for (const auto& [nome, testo] : testiVeri()) {
        SCOPED_TRACE(nome);
        ASSERT_GE(testo.size(), 100000U) << "test/testi/" << nome << " is missing or empty";
        const auto* base = reinterpret_cast<const unsigned char*>(testo.data());
        for (const std::size_t scarto : {0, 1, 7, 31}) confronta(base + scarto, testo.size() - scarto);
        confronta(guasto(testo, 3));
    }
}

// Each ASCII byte over runs long enough for the loops that count whole
// blocks at once: a total over many bytes could hide two classes swapped.
TEST_P(Nucleo, OgniByteAsciiInUnaCorsa) {
    for (int b = 0; b < 0x80; ++b) {
        SCOPED_TRACE(testing::Message() << "byte " << b);
        const std::string corsa(300, static_cast<char>(b));
        confronta(corsa);
        confronta("\xC3\xA0" + corsa);  // after a sequence, which the loops may take in a slower stride
    }
}

TEST_P(Nucleo, SoloAsciiESoloSpazi) {
    // Long runs with nothing to stop at, and a white space at every place.
    for (std::string testo : {std::string(5000, 'a'), std::string(5000, 'Q'), std::string(5000, '\xE5')}) {
        confronta(testo);
        for (std::size_t k : {0, 1, 31, 32, 63, 64, 65, 4999}) {
            std::string con = testo;
            con[k] = ' ';
            const auto* q = reinterpret_cast<const unsigned char*>(con.data());
            EXPECT_EQ(nucleo().primoSpazio(q, con.size()), k) << nucleo().nome;
            EXPECT_EQ(nucleo().primoSpazioContato(q, con.size()).byte, k) << nucleo().nome;
        }
    }
}

TEST_P(Nucleo, OgniSpazioFraLettereCheNePrendonoIByte) {
    // Letters and near misses that share the leads of white space, in runs
    // longer than a vector, each white space at every place of a vector, and
    // cut short at the end, where it may yet be white space.
    const std::string lettere[] = {"\xE3\x81\x82", "\xE3\x82\xAB", "\xC2\xAA", "\xE1\x9A\x81", "\xE2\x80\x8B",
                                   "\xE2\x81\x9E", "\xE3\x80\x81", "\xE2\x80\x8C", "\xE4\xB8\xAD"};
    for (const std::string& spazio : modello::codificheSpazi()) {
        for (const std::string& lettera : lettere) {
            std::string prima;
            while (prima.size() < 70) prima += lettera;
            for (std::size_t k = 0; k < 70; ++k) {
                const std::string testo = prima.substr(0, k) + spazio + lettera + lettera;
                const auto* q = reinterpret_cast<const unsigned char*>(testo.data());
                EXPECT_EQ(nucleo().primoSpazio(q, testo.size()), k) << nucleo().nome;
                EXPECT_EQ(nucleo().primoSpazioContato(q, testo.size()).byte, k) << nucleo().nome;
                confronta(testo);
                confronta(q, k + spazio.size() - 1);
            }
        }
    }
}

std::vector<std::size_t> indiciNoti() {
    std::vector<std::size_t> indici(lettrino::nucleiNoti().size());
    for (std::size_t i = 0; i < indici.size(); ++i) indici[i] = i;
    return indici;
}

INSTANTIATE_TEST_SUITE_P(Ogni, Nucleo, testing::ValuesIn(indiciNoti()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(lettrino::nucleiNoti()[info.param].nome);
                         });

}  // namespace
