// The running line count against the plain model of the line rule, the
// input added in blocks of every size, and counted in pieces apart that are
// then joined in order, as the parallel and pipe readers do.

#include "conto_righe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modello.hpp"

namespace {

constexpr std::size_t limite = lettrino::limiteRiga;

// Where the plain rule stops: the bytes that count, and their line feeds.
struct Fermata {
    std::size_t contati = 0;
    std::uint64_t aCapo = 0;
    bool troppoLunga = false;
};

Fermata ferma(std::string_view testo) {
    std::size_t inizio = 0;
    for (;;) {
        const std::size_t acapo = testo.find('\n', inizio);
        const std::size_t fine = acapo == std::string_view::npos ? testo.size() : acapo;
        if (fine - inizio >= limite) {
            return {inizio, static_cast<std::uint64_t>(std::count(testo.begin(), testo.begin() + inizio, '\n')), true};
        }
        if (acapo == std::string_view::npos) {
            return {testo.size(), static_cast<std::uint64_t>(std::count(testo.begin(), testo.end(), '\n')), false};
        }
        inizio = acapo + 1;
    }
}

lettrino::ContoRighe contaABlocchi(std::string_view testo, std::size_t blocco) {
    lettrino::ContoRighe conto;
    conto.numera = true;
    for (std::size_t da = 0; da < testo.size(); da += blocco) lettrino::aggiungi(conto, testo.substr(da, blocco));
    return conto;
}

void verifica(const lettrino::ContoRighe& conto, const std::string& testo) {
    const auto atteso = modello::righe(testo, testo.size());
    const Fermata fermata = ferma(testo);
    const lettrino::Conteggio totale = lettrino::totale(conto);
    EXPECT_EQ(totale.vocali, atteso.vocali);
    EXPECT_EQ(totale.consonanti, atteso.consonanti);
    EXPECT_EQ(conto.troppoLunga, fermata.troppoLunga);
    EXPECT_EQ(lettrino::contati(conto), fermata.contati);
    EXPECT_EQ(conto.aCapo, fermata.aCapo);
    if (fermata.troppoLunga) {
        EXPECT_EQ(lettrino::inizioRiga(conto), fermata.contati);  // the line too long starts there
        return;
    }
    const std::size_t ultimo = testo.rfind('\n');
    EXPECT_EQ(conto.byte, testo.size());
    EXPECT_EQ(conto.conACapo, ultimo != std::string::npos);
    if (!conto.conACapo) {
        EXPECT_EQ(conto.lunga, testo.size());
        return;
    }
    EXPECT_EQ(conto.primoACapo, testo.find('\n'));
    EXPECT_EQ(conto.dopoUltimoACapo, ultimo + 1);
    EXPECT_EQ(conto.lunga, testo.size() - ultimo - 1);
}

std::string ripeti(std::string_view s, std::size_t volte) {
    std::string r;
    for (std::size_t i = 0; i < volte; ++i) r += s;
    return r;
}

// Texts where the rule has something to decide: sequences whole, cut and
// malformed at the edges of lines and of blocks, the line bound exactly,
// carriage returns.
std::vector<std::string> testi() {
    const std::string fino(limite - 1, 'a');
    const std::string oltre(limite, 'b');
    return {
        "",
        "\n",
        "ciao",
        "Ciao mondo\nArrivederci\n",
        "ciao\r\nmondo",
        "\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80\xE0\xA4\x95\n\xC3",
        "\xC3\n\xA9\xE2\x82\n\xAC\xF0\x9F\x98",
        "\x80\x80\xC3\xA9\x80\x80\x80\xF0\x90\x80\x80\x80x\xE2\x82",
        "\xC3\xC3\xA9\xE2\xE2\x82\xAC\xF4\x90\x80\x80\xED\xA0\x80",
        fino + "\nb",
        fino.substr(1) + "\r\nb\xC3\xA9",
        oltre + "\nb",
        fino + "\r\nb",
        "uno\n" + oltre + "\ndue",
        "x\n" + fino,
        "x\n" + oltre,
        "x\n" + fino + "\xC3",
        "\xC3\xA9\n" + std::string(limite - 2, 'a') + "\xC3\xA9\n\xC3\xA9",
        ripeti("\xC3\xA8 perch\xC3\xA9 \xD0\xB4\xD0\xB0 \xE4\xB8\xAD\xE6\x96\x87\r\n", 9000),
        ripeti("\xE4\xB8\xAD", 30000) + "\n" + ripeti("\xF0\x9F\x98\x80", 20000),
        ripeti("a", 70000) + ripeti("\nuno", 10),
    };
}

const std::size_t blocchi[] = {1, 2, 3, 4, 5, 7, 4096, limite - 1, limite, limite + 1, 200000};

TEST(ContoRighe, OgniBlocco) {
    for (const std::string& testo : testi()) {
        for (const std::size_t blocco : blocchi) {
            SCOPED_TRACE(testing::Message() << testo.size() << " bytes in blocks of " << blocco);
            verifica(contaABlocchi(testo, blocco), testo);
        }
    }
}

// Pieces counted apart, each in blocks of its own, and joined in order: one
// after the other, and pairs joined first, so that what is joined has been
// joined itself.
TEST(ContoRighe, PezziCuciti) {
    for (const std::string& testo : testi()) {
        const std::size_t pezzi[] = {1, 2, 3, 5, 4093, limite - 1, limite + 3};
        for (const std::size_t pezzo : pezzi) {
            if (testo.size() / pezzo > 5000) continue;
            for (const std::size_t blocco : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
                SCOPED_TRACE(testing::Message()
                             << testo.size() << " bytes in pieces of " << pezzo << ", blocks of " << blocco);
                std::vector<lettrino::ContoRighe> conti;
                for (std::size_t da = 0; da < testo.size(); da += pezzo)
                    conti.push_back(contaABlocchi(std::string_view(testo).substr(da, pezzo), blocco));
                lettrino::ContoRighe inFila;
                for (const auto& conto : conti) lettrino::accoda(inFila, conto);
                verifica(inFila, testo);
                lettrino::ContoRighe aCoppie;
                for (std::size_t i = 0; i < conti.size(); i += 2) {
                    lettrino::ContoRighe coppia = conti[i];
                    if (i + 1 < conti.size()) lettrino::accoda(coppia, conti[i + 1]);
                    lettrino::accoda(aCoppie, coppia);
                }
                verifica(aCoppie, testo);
            }
        }
    }
}

// A reader bounded by the line reads whole pages while the line open leaves
// room for one, then just up to the bound.
TEST(ContoRighe, LettureEntroLaRiga) {
    struct Caso {
        std::size_t lunga;
        std::size_t stanza;
        std::size_t voluti;
    };
    const Caso casi[] = {
        {0, 65536, 65536},
        {0, 4096, 4096},
        {1, 65536, 61440},
        {4096, 65536, 61440},
        {4097, 65536, 57344},
        {limite - 4096, 65536, 4096},
        {limite - 4095, 65536, 4095},
        {limite - 1, 65536, 1},
        {100, 8192, 8192},
    };
    for (const Caso& caso : casi) {
        lettrino::ContoRighe conto;
        lettrino::aggiungi(conto, std::string(caso.lunga, 'a'));
        EXPECT_EQ(lettrino::entroLaRiga(conto, caso.stanza), caso.voluti) << caso.lunga << " " << caso.stanza;
    }
}

}  // namespace
