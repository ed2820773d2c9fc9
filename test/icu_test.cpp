/*
 * Holds the letter table to ICU's general categories, code point by code point, when both have the
 * same Unicode version.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <string>

#include "lettere.hpp"

namespace {

TEST(Tabella, OgniPuntoDiCodiceComeIcu) {
    UVersionInfo v;
    u_getUnicodeVersion(v);
    // The fourth field of v is left out: the table's string must have three parts to match.
    const std::string icu = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
    if (lettrino::tabella::versioneUnicode != icu) {
        GTEST_SKIP() << "ICU speaks Unicode " << icu << ", the table " << lettrino::tabella::versioneUnicode
                     << ": no second opinion on this machine";
    }
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        const bool icu = (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
        // Surrogates are asked too; the first disagreement ends the test.
        ASSERT_EQ(lettrino::eLettera(static_cast<char32_t>(c)), icu) << "U+" << std::hex << c;
    }
}

}  // namespace
