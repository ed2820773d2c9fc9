/*
 * Checks the counting on strings in memory, bottom to top: decoding one UTF-8 character, counting
 * characters, telling vowels and white space, tallying a whole text and formatting the report.
 * Expected results are written out in tables of cases, except for white space, where they are
 * worked out from the encodings that modello lists. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "conta.hpp"
#include "lettere.hpp"
#include "nucleo.hpp"
#include "modello.hpp"
#include "rapporto.hpp"
#include "spazi.hpp"
#include "utf8.hpp"

namespace {

using lettrino::contaLettrino;

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// and underscores. The text is a std::string, not a C string, so that a case can hold a NUL byte.
struct CasoConteggio {
    const char* nome;
    std::string testo;
    std::int64_t vocali;
    std::int64_t consonanti;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoConteggio. Failures then show the case's name rather than its raw, perhaps malformed, bytes.
void PrintTo(const CasoConteggio& caso, std::ostream* os) { *os << caso.nome; }

class Conteggi : public testing::TestWithParam<CasoConteggio> {};

TEST_P(Conteggi, ContaVocaliEConsonanti) {
    const auto& caso = GetParam();
    const auto conteggio = contaLettrino(caso.testo);
    EXPECT_EQ(conteggio.vocali, caso.vocali);
    EXPECT_EQ(conteggio.consonanti, caso.consonanti);
}

using namespace std::string_literals;

// A vowel is one of the plain lowercase aeiou, and any other letter is a consonant: "Perché?"
// gives 1 for e and 5 for P, r, c, h and é. Malformed bytes count as neither and must not swallow
// what follows: in E0 41 the A still counts. Some literals are split because a hex escape takes in
// the hex digits after it, so "\x80a" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Tally, Conteggi,
    testing::Values(
        CasoConteggio{"vuoto", "", 0, 0}, CasoConteggio{"vocali", "aeiou", 5, 0},
        CasoConteggio{"vocaliMaiuscole", "AEIOU", 0, 5}, CasoConteggio{"vocaliAccentate", "àèìòù", 0, 5},
        CasoConteggio{"ciaoMondo", "ciao mondo", 5, 4}, CasoConteggio{"perche", "Perché?", 1, 5},
        CasoConteggio{"apostrofo", "l'uomo", 3, 2}, CasoConteggio{"semivocali", "ywjkx", 0, 5},
        CasoConteggio{"cifreEPunteggiatura", "123 !?", 0, 0}, CasoConteggio{"accentoCombinante", "e\u0301", 1, 0},
        CasoConteggio{"latino1Lettere", "ßñçÿ\u00AA\u00BA\u00B5", 0, 7},
        CasoConteggio{"perEDiviso", "\u00D7\u00F7", 0, 0},
        CasoConteggio{"latino1Confini", "\u00BF\u00C0\u00D6\u00D8\u00F6\u00F8\u00FF", 0, 6},
        CasoConteggio{"greco", "αβγ", 0, 3}, CasoConteggio{"cirillico", "дом", 0, 3},
        CasoConteggio{"kana", "かな", 0, 2}, CasoConteggio{"ideogrammi", "中文", 0, 2},
        CasoConteggio{"grassettoMatematico", "\U0001D400", 0, 1},
        CasoConteggio{"lettereModificatoreETitolo", "\u02B0\u01C5", 0, 2}, CasoConteggio{"aLargaPiena", "\uFF41", 0, 1},
        CasoConteggio{"numeroRomanoECerchiata", "\u2160\u24B6", 0, 0},
        CasoConteggio{"cjkEstensioneH", "\U00031350", 0, 1}, CasoConteggio{"cjkDiUnicode15_1", "\U0002EBF0", 0, 0},
        CasoConteggio{"nonAssegnatoDopoLetteraDelBlocco", "\U000323AF\U000323B0", 0, 1},
        CasoConteggio{"sostitutoBenFormato", "\uFFFD", 0, 0}, CasoConteggio{"testaSpezzataPoiA", "\xE0\x41", 0, 1},
        CasoConteggio{"surrogato", "\xED\xA0\x80", 0, 0}, CasoConteggio{"sovralungo", "\xC0\x81", 0, 0},
        CasoConteggio{"sovralungoTreByte", "\xE0\x80\xA1", 0, 0},
        CasoConteggio{"oltre10FFFF", "\xF4\x90\x80\x80", 0, 0},
        CasoConteggio{"continuazioniSparse",
                      "\x80\xBF\x80"
                      "a",
                      1, 0},
        CasoConteggio{"testaSenzaSeguito",
                      "\xC3"
                      "a\xC3",
                      1, 0},
        CasoConteggio{"troncaPoiLettera",
                      "\xF0\x9F\x98"
                      "b",
                      0, 1},
        CasoConteggio{"byteMaiValidi",
                      "\xF5\xFF\xFE"
                      "e",
                      1, 0},
        CasoConteggio{"nul", "a\0b"s, 1, 1}, CasoConteggio{"troncaAllaFine", "ab\xE4\xB8", 1, 1}),
    [](const auto& info) { return std::string(info.param.nome); });

// lunghezza is how far the caller advances, esaminati how many bytes had to be looked at to
// decide. They differ on malformed input: E2 82 41 advances by 1 after examining 3, so that 82 and
// 41 are decoded again on their own. tronca is set where the input ends inside a sequence still
// valid so far.
struct CasoDecodifica {
    std::string byte;
    char32_t valore;
    int lunghezza;
    int esaminati;
    bool tronca;
};

TEST(Decodifica, SegueRfc3629) {
    const CasoDecodifica casi[] = {
        {"A", U'A', 1, 1, false},
        {"\xC3\xA9", 0xE9, 2, 2, false},
        {"\xE2\x82\xAC", 0x20AC, 3, 3, false},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, 4, false},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, 4, false},
        {"\xEF\xBF\xBD", 0xFFFD, 3, 3, false},
        {"\xED\x9F\xBF", 0xD7FF, 3, 3, false},
        {"\xEE\x80\x80", 0xE000, 3, 3, false},
        // Malformed: U+FFFD, one byte, after looking at what broke it.
        {"\x80", 0xFFFD, 1, 1, false},
        {"\xC1\xBF", 0xFFFD, 1, 1, false},
        {"\xE0\x9F\xBF", 0xFFFD, 1, 2, false},
        {"\xED\xA0\x80", 0xFFFD, 1, 2, false},
        {"\xF0\x8F\xBF\xBF", 0xFFFD, 1, 2, false},
        {"\xF4\x90\x80\x80", 0xFFFD, 1, 2, false},
        {"\xF5\x80\x80\x80", 0xFFFD, 1, 1, false},
        {"\xE2\x82"
         "A",
         0xFFFD, 1, 3, false},
        {"\xF0\x9F\x98"
         "A",
         0xFFFD, 1, 4, false},
        // Cut short by the end: more bytes could still complete it.
        {"\xC3", 0xFFFD, 1, 1, true},
        {"\xE2\x82", 0xFFFD, 1, 2, true},
        {"\xF0\x9F\x98", 0xFFFD, 1, 3, true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(testing::PrintToString(caso.byte));
        const auto c = lettrino::decodifica(reinterpret_cast<const unsigned char*>(caso.byte.data()), caso.byte.size());
        EXPECT_EQ(c.valore, caso.valore);
        EXPECT_EQ(c.lunghezza, caso.lunghezza);
        EXPECT_EQ(c.esaminati, caso.esaminati);
        EXPECT_EQ(c.tronca, caso.tronca);
    }
}

// The six are a, E2, 82, b, C3 A9 and F0: the cut sequence in the middle counts once per byte, and
// so does the lone lead at the end.
TEST(Decodifica, ContaOgniByteMalformatoComeUnCarattere) {
    const std::string s =
        "a\xE2\x82"
        "b\xC3\xA9\xF0";
    EXPECT_EQ(lettrino::nucleoScelto().contaCaratteri(reinterpret_cast<const unsigned char*>(s.data()), s.size()), 6U);
}

// The scan goes up in code point order, so comparing with the ordered string catches a vowel
// missing as well as one too many.
TEST(Tally, LeVocaliSonoSoloCinque) {
    std::u32string vocali;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (lettrino::eVocale(c)) vocali += c;
    }
    EXPECT_EQ(vocali, U"aeiou");
}

TEST(Spazi, SpazioInDecideDaiPrimiByte) {
    // Every lead with the second and third bytes that matter, cut after each
    // byte: white space if it begins with one's UTF-8, maybe if the end cuts
    // one short and more may come.
    std::string dopo = {'\0', ' ', 'a', '\x7F', '\xC0', '\xC2', '\xE2', '\xE3', '\xFF'};
    // With the 64 continuation bytes, dopo holds 73 values, enough to try each lead with 73 × 73
    // pairs.
    for (int b = 0x80; b < 0xC0; ++b) dopo += static_cast<char>(b);
    for (int b0 = 0; b0 < 256; ++b0) {
        for (const char b1 : dopo) {
            for (const char b2 : dopo) {
                const unsigned char p[] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                           static_cast<unsigned char>(b2)};
                for (std::size_t n = 1; n <= 3; ++n) {
                    bool intero = false;
                    bool inizio = false;
                    for (const std::string& s : modello::codificheSpazi()) {
                        // Comparing the shorter of the two lengths stays inside both buffers. If
                        // they match, an encoding that fits in n bytes is white space already,
                        // whatever comes after it, while a longer one has only begun.
                        const bool uguali = std::memcmp(p, s.data(), std::min(n, s.size())) == 0;
                        intero = intero || (uguali && s.size() <= n);
                        inizio = inizio || (uguali && s.size() > n);
                    }
                    for (const bool finita : {false, true}) {
                        // A complete match wins whether or not the input is finished. A mere
                        // beginning is forse while more bytes may come, and no once finita says
                        // that none will.
                        const auto atteso = intero ? lettrino::Spazio::si
                                            : inizio && !finita ? lettrino::Spazio::forse
                                                                : lettrino::Spazio::no;
                        // The unary plus promotes the bytes to int, so that they print as hex
                        // numbers and not as characters.
                        ASSERT_EQ(lettrino::spazioIn(p, n, finita), atteso)
                            << std::hex << b0 << ' ' << +p[1] << ' ' << +p[2] << " n=" << n << " finita=" << finita;
                    }
                }
            }
        }
    }
}

struct CasoRapporto {
    lettrino::Conteggio conteggio;
    std::string byte;
};

// The space before the first line feed is part of the format. The largest int64_t values check
// that 19 digits fit on both lines.
TEST(Rapporto, ByteEsatti) {
    const CasoRapporto casi[] = {
        {{0, 0}, "Vocali: 0 \nConsonanti: 0\n"},
        {{3, 4}, "Vocali: 3 \nConsonanti: 4\n"},
        {{12, 7}, "Vocali: 12 \nConsonanti: 7\n"},
        {{INT64_MAX, INT64_MAX}, "Vocali: 9223372036854775807 \nConsonanti: 9223372036854775807\n"},
    };
    for (const auto& caso : casi) {
        EXPECT_EQ(lettrino::testo(lettrino::formattaRapporto(caso.conteggio)), caso.byte);
    }
    // The size must follow the digits, with no padding or terminator counted: 11 bytes for the
    // first line and 14 for the second make 25, and the second digit of 12 makes 26.
    EXPECT_EQ(lettrino::testo(lettrino::formattaRapporto({0, 0})).size(), 25U);
    EXPECT_EQ(lettrino::testo(lettrino::formattaRapporto({12, 7})).size(), 26U);
}

}  // namespace
