#include "parallelo.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "copione_file.hpp"
#include "file.hpp"
#include "modello_file.hpp"
#include "processori.hpp"
#include "righe.hpp"

namespace {

using lettrino::Misure;

// The file counted as the program counts it, at offsets with the line
// reader to fall back on, against the line reader alone on the same file,
// from inizio, with dimensione the size the file had when asked; and both
// against the model, where it can tell. On a file with no bad bytes, the
// reader at offsets gives the count by itself.
void confronta(CopioneFile& file, off_t inizio, off_t dimensione, const Misure& misure,
               const std::optional<lettrino::Resoconto>& atteso) {
    SCOPED_TRACE(testing::Message() << "inizio " << inizio << ", dimensione " << dimensione << ", pezzo "
                                    << misure.pezzo << ", perLettura " << misure.perLettura << ", fili " << misure.fili);
    InSequenza programma{file, inizio};
    const lettrino::Conteggio contato = lettrino::contaFile(programma, inizio, dimensione, misure);
    InSequenza sequenza{file, inizio};
    const lettrino::Conteggio sequenziale = lettrino::contaRighe(sequenza);
    EXPECT_EQ(contato.vocali, sequenziale.vocali);
    EXPECT_EQ(contato.consonanti, sequenziale.consonanti);
    EXPECT_EQ(programma.posizione, sequenza.posizione);
    if (atteso) {
        EXPECT_EQ(contato.vocali, atteso->conteggio.vocali);
        EXPECT_EQ(contato.consonanti, atteso->conteggio.consonanti);
        EXPECT_EQ(programma.posizione, atteso->posizione);
    }
    if (!file.guastoIn(0, std::numeric_limits<off_t>::max())) {
        const auto parallelo = lettrino::contaInParallelo(file, inizio, dimensione, misure);
        ASSERT_TRUE(parallelo);
        EXPECT_EQ(parallelo->conteggio.vocali, contato.vocali);
        EXPECT_EQ(parallelo->posizione, programma.posizione);
    }
}

const std::array<Misure, 6> misureProva{{
    {.pezzo = 4096, .perLettura = 4096, .fili = 1},
    {.pezzo = 4096, .perLettura = 4096, .fili = 3},
    {.pezzo = 8192, .perLettura = 12288, .fili = 2},
    {.pezzo = 65536, .perLettura = 4096, .fili = 4},
    {.pezzo = 135168, .perLettura = 69632, .fili = 2},  // reads longer than a line may be
    {.pezzo = 4096, .perLettura = 8192, .fili = 64},    // more threads than pieces
}};

// Letters of two, three and four bytes, and a cut one.
const std::array<std::string_view, 4> sequenze{"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9D\x90\x80", "\xE2\x82"};

std::string rigaDi(std::mt19937& caso, std::size_t lunghezza) {
    std::string riga;
    while (riga.size() < lunghezza) riga += caso() % 4 == 0 ? std::string(sequenze[caso() % 3]) : std::string("ao b");
    riga.resize(lunghezza);
    if (caso() % 2 == 0) riga.back() = '\r';
    return riga;
}

// Text, CR LF and bare line feeds, letters of every length and malformed
// bytes; lines about the bound, now and then; the final line of any length;
// and sequences laid across the page edges, where pieces and blocks end.
std::string testoCasuale(std::mt19937& caso) {
    static constexpr std::array<std::string_view, 10> parti{
        "ciao ", "mondo", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9D\x90\x80",
        "\r\n",  "\n",    "\xE2\x82", "\x80\xBF",     "AEIOU "};
    static constexpr std::array<std::size_t, 7> lunghe{61439, 65534, 65535, 65536, 65537, 70000, 150000};
    std::string testo;
    const std::size_t dimensione = 1 + caso() % 400000;
    const unsigned rare = caso() % 3;  // how rare the long lines are
    while (testo.size() < dimensione) {
        if (rare > 0 && caso() % (4000 * rare) == 0) {
            testo += '\n' + rigaDi(caso, lunghe[caso() % lunghe.size()]) + '\n';
        } else {
            testo += parti[caso() % parti.size()];
        }
    }
    if (caso() % 3 == 0) testo += rigaDi(caso, lunghe[caso() % lunghe.size()]);  // a final line with no line feed
    for (std::size_t bordo = lettrino::pagina; bordo + 4 < testo.size(); bordo += lettrino::pagina) {
        if (caso() % 3 != 0) continue;
        const std::string_view s = sequenze[caso() % sequenze.size()];
        testo.replace(bordo - 1 - caso() % (s.size() - 1), s.size(), s);
    }
    return testo;
}

TEST(Parallelo, ComeIlLettoreDiRigheSuFileCasuali) {
    std::mt19937 caso(20261221);
    for (int volta = 0; volta < 24; ++volta) {
        CopioneFile file{.testo = testoCasuale(caso)};
        SCOPED_TRACE(testing::Message() << "file " << volta << ", " << file.testo.size() << " bytes");
        const std::size_t n = file.testo.size();
        const std::array<std::size_t, 5> inizi{0, 1, lettrino::pagina - 1, lettrino::pagina + 7, caso() % n};
        for (const std::size_t inizio : inizi) {
            if (inizio > n) continue;
            const auto atteso = modello::suFile(file, inizio);
            for (const Misure& misure : misureProva) confronta(file, inizio, static_cast<off_t>(n), misure, atteso);
        }
    }
}

// Bad bytes anywhere, on and about the page edges, a run of them or all to
// the end, failing the reads that reach them short of them or whole; from
// the start, from before them, or from after the first (on the page it
// spoils). Where whole reads fail, only the line reader knows what it
// counts: how its reads fall decides which of them fail.
TEST(Parallelo, ByteGuastiComeIlLettoreDiRighe) {
    std::mt19937 caso(7);
    for (int volta = 0; volta < 24; ++volta) {
        CopioneFile file{.testo = testoCasuale(caso), .richiesteIntere = volta % 2 == 1};
        const std::size_t n = file.testo.size();
        const std::size_t pagine = n / lettrino::pagina;
        const std::size_t bordo = pagine > 0 ? (1 + caso() % pagine) * lettrino::pagina : 0;
        for (const std::size_t guasto : {caso() % n, bordo, bordo + 1, bordo - std::min<std::size_t>(bordo, 2)}) {
            file.guasto = static_cast<off_t>(guasto);
            file.guastoFine = volta / 2 % 2 == 0 ? std::numeric_limits<off_t>::max()
                                                 : static_cast<off_t>(guasto + 1 + caso() % 20000);
            SCOPED_TRACE(testing::Message() << "file " << volta << ", bad bytes from " << file.guasto << " to "
                                            << file.guastoFine << (file.richiesteIntere ? ", whole reads" : ""));
            const std::size_t inizio = volta % 3 == 0   ? 0
                                       : volta % 3 == 1 ? caso() % (guasto + 1)
                                                        : std::min(n, guasto + 1 + caso() % 5000);
            const auto atteso = modello::suFile(file, inizio);
            for (const Misure& misure : misureProva) confronta(file, inizio, static_cast<off_t>(n), misure, atteso);
        }
    }
}

struct CasoGuasto {
    const char* nome;
    std::size_t inizio;
    std::size_t guasto;
    std::size_t guastoFine;
};

void PrintTo(const CasoGuasto& caso, std::ostream* os) { *os << caso.nome; }

class GuastiParticolari : public testing::TestWithParam<CasoGuasto> {};

// 3,000 lines, then one too long from where lungaDa says, then more lines.
constexpr std::size_t lungaDa = 33000;
constexpr std::size_t dopoLunga = lungaDa + 65536;  // where the line reader stops

// Bad bytes where the line reader never reads: before its start, and after
// the first 65,536 bytes of the line too long; and right where it stops
// reading, and around. Reads fail short of them and whole.
TEST_P(GuastiParticolari, ComeIlLettoreDiRighe) {
    std::string testo;
    for (int i = 0; i < 3000; ++i) testo += i % 3 == 0 ? "ciao\n" : "mondo \xC3\xA9\n";
    testo.resize(lungaDa, 'x');
    testo += std::string(70000, 'b') + "\n";
    for (int i = 0; i < 3000; ++i) testo += "uno due\n";
    for (const bool intere : {false, true}) {
        SCOPED_TRACE(intere ? "whole reads fail" : "reads stop short");
        CopioneFile file{.testo = testo,
                         .guasto = static_cast<off_t>(GetParam().guasto),
                         .guastoFine = static_cast<off_t>(GetParam().guastoFine),
                         .richiesteIntere = intere};
        const auto atteso = modello::suFile(file, GetParam().inizio);
        for (const Misure& misure : misureProva)
            confronta(file, GetParam().inizio, static_cast<off_t>(testo.size()), misure, atteso);
    }
}

INSTANTIATE_TEST_SUITE_P(Parallelo, GuastiParticolari,
                         testing::Values(CasoGuasto{"primaDellInizioNellaSuaPagina", 12295, 12285, 12295},
                                         CasoGuasto{"ilBytePrimaDellInizio", 12295, 12294, 12295},
                                         CasoGuasto{"inizioDellaPaginaDellInizio", 4097, 4096, 4097},
                                         CasoGuasto{"inUnaPaginaPrima", 12295, 100, 200},
                                         CasoGuasto{"sullInizio", 12295, 12295, 12296},
                                         CasoGuasto{"doveSiFerma", 0, dopoLunga, dopoLunga + 1},
                                         CasoGuasto{"dopoDoveSiFerma", 0, dopoLunga + 1, dopoLunga + 5000},
                                         CasoGuasto{"nellaStessaPaginaDopo", 0, dopoLunga + 100, dopoLunga + 101},
                                         CasoGuasto{"lUltimoByteCheLegge", 0, dopoLunga - 1, dopoLunga},
                                         CasoGuasto{"primaDellaRigaLunga", 0, lungaDa - 10, lungaDa - 9}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Parallelo, LettureCorteEInterrotte) {
    std::mt19937 caso(11);
    for (int volta = 0; volta < 8; ++volta) {
        CopioneFile file{
            .testo = testoCasuale(caso), .perLettura = 1 + caso() % 9000, .interrotteOgni = 2 + caso() % 5};
        const auto atteso = modello::suFile(file, 0);
        for (const Misure& misure : misureProva)
            confronta(file, 0, static_cast<off_t>(file.testo.size()), misure, atteso);
    }
}

// The size is asked before reading: the file may have grown since, and is
// read on to its end, or shrunk, and ends where reads find its end.
TEST(Parallelo, FileCheCresceOCalaMentreSiLegge) {
    std::mt19937 caso(13);
    for (int volta = 0; volta < 8; ++volta) {
        CopioneFile file{.testo = testoCasuale(caso)};
        const auto n = static_cast<off_t>(file.testo.size());
        const auto atteso = modello::suFile(file, 0);
        for (const off_t dimensione : {off_t{0}, n / 3, n + 1, n + 100000}) {
            for (const Misure& misure : misureProva) confronta(file, 0, dimensione, misure, atteso);
        }
    }
}

struct CasoFile {
    const char* nome;
    std::string testo;
    std::size_t inizio;
};

void PrintTo(const CasoFile& caso, std::ostream* os) { *os << caso.nome; }

class FileParticolari : public testing::TestWithParam<CasoFile> {};

TEST_P(FileParticolari, ComeIlLettoreDiRighe) {
    CopioneFile file{.testo = GetParam().testo};
    const auto atteso = modello::suFile(file, GetParam().inizio);
    for (const Misure& misure : misureProva)
        confronta(file, GetParam().inizio, static_cast<off_t>(file.testo.size()), misure, atteso);
}

std::string righe(std::size_t quante) {
    std::string s;
    for (std::size_t i = 0; i < quante; ++i) s += "ciao mondo\n";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Parallelo, FileParticolari,
    testing::Values(CasoFile{"vuoto", "", 0}, CasoFile{"finitoPrimaDellInizio", righe(1000), 11000},
                    CasoFile{"lungaDentroUnPezzo", righe(1000) + std::string(70000, 'b') + "\n" + righe(10), 0},
                    CasoFile{"lungaAllInizio", righe(3) + std::string(65536, 'b') + "\nuno\n", 33},
                    CasoFile{"massimaConCrAllInizio", righe(3) + std::string(65534, 'b') + "\r\nuno\n", 33},
                    CasoFile{"nessunACapo", std::string(300000, 'a'), 5},
                    CasoFile{"ultimaMassimaSenzaACapo", righe(7000) + std::string(65535, 'e'), 0},
                    CasoFile{"ultimaTroppoLungaSenzaACapo", righe(7000) + std::string(65536, 'e'), 0},
                    CasoFile{"soloACapo", std::string(100000, '\n'), 3},
                    CasoFile{"letteraSuOgniBordo",
                             [] {
                                 std::string s = righe(20000);
                                 for (std::size_t b = 4096; b < s.size(); b += 4096)
                                     s.replace(b - 1 - b / 4096 % 3, 4, "\xF0\x9D\x90\x80");
                                 return s;
                             }(),
                             0}),
    [](const auto& info) { return std::string(info.param.nome); });

// Sizes and offsets beyond what a 32-bit size_t holds, in a sparse file:
// its text, then a hole, whose zero bytes make a line too long; from the
// start, and from inside the hole past 4 GiB.
TEST(Parallelo, FileOltre4GiB) {
    if constexpr (sizeof(off_t) < sizeof(std::int64_t)) GTEST_SKIP() << "off_t has 32 bits here";
    constexpr auto limite = static_cast<off_t>(lettrino::limiteRiga);
    const std::array<Misure, 3> misure{{lettrino::misurePer(1), lettrino::misurePer(4), misureProva[1]}};
    for (const std::int64_t grandezza : {std::int64_t{4290772994}, std::int64_t{4294967196}, std::int64_t{4294967295},
                                         std::int64_t{4294967296}, std::int64_t{8589934592}, std::int64_t{1} << 44}) {
        const auto dimensione = static_cast<off_t>(grandezza);
        CopioneFile file{.testo = "ciao\n", .buco = dimensione - 5};
        for (const Misure& m : misure) {
            confronta(file, 0, dimensione, m, lettrino::Resoconto{{3, 1}, 5 + limite});
            const auto nelBuco = static_cast<off_t>((std::int64_t{1} << 32) + 4097);
            confronta(
                file, nelBuco, dimensione, m,
                lettrino::Resoconto{{}, nelBuco >= dimensione ? nelBuco : std::min(dimensione, nelBuco + limite)});
        }
    }
}

// O_DIRECT wants whole pages, to a page, from a page offset: both readers
// read so, the line reader while its lines leave it room.
TEST(Parallelo, LeggonoPagineIntere) {
    CopioneFile file{.testo = righe(50000) + std::string(60000, 'x') + "\n" + righe(100)};
    for (const Misure& misure : misureProva) {
        (void)lettrino::contaInParallelo(file, 4097, static_cast<off_t>(file.testo.size()), misure);
    }
    InSequenza sequenza{file, 0};
    (void)lettrino::contaRighe(sequenza);
    EXPECT_FALSE(file.disallineata);
}

// Where there is no affinity mask, the CPUs of the machine: those online.
TEST(Processori, QuelliDellaMacchina) {
    const long inLinea = sysconf(_SC_NPROCESSORS_ONLN);
    ASSERT_GT(inLinea, 0);
    EXPECT_EQ(lettrino::processoriDellaMacchina(), static_cast<unsigned>(inLinea));
#ifndef __linux__
    EXPECT_EQ(lettrino::processori(), lettrino::processoriDellaMacchina());
#endif
}

#ifdef __linux__
TEST(Processori, QuelliDellAffinita) {
    // In a thread of its own, whose mask changes nothing else.
    std::thread([] {
        cpu_set_t tutti;
        ASSERT_EQ(sched_getaffinity(0, sizeof tutti, &tutti), 0);
        EXPECT_EQ(lettrino::processori(), static_cast<unsigned>(CPU_COUNT(&tutti)));
        int primo = 0;
        while (!CPU_ISSET(primo, &tutti)) ++primo;
        cpu_set_t uno;
        CPU_ZERO(&uno);
        CPU_SET(primo, &uno);
        ASSERT_EQ(sched_setaffinity(0, sizeof uno, &uno), 0);
        EXPECT_EQ(lettrino::processoriDellAffinita(), 1U);
        EXPECT_EQ(lettrino::processori(), 1U);
    }).join();
}
#endif

}  // namespace
