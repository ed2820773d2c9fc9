#include "parallelo.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <array>
#include <cstdlib>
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

// The reader at offsets against the line reader on the same file, and both
// against the model, from inizio, with dimensione the size the file had when
// asked.
void confronta(CopioneFile& file, std::size_t inizio, off_t dimensione, const Misure& misure,
               const lettrino::Resoconto& atteso) {
    SCOPED_TRACE(testing::Message() << "inizio " << inizio << ", dimensione " << dimensione << ", pezzo "
                                    << misure.pezzo << ", blocco " << misure.blocco << ", fili " << misure.fili);
    const lettrino::Resoconto parallelo =
        lettrino::contaInParallelo(file, static_cast<off_t>(inizio), dimensione, misure);
    InSequenza sequenza{file, static_cast<off_t>(inizio)};
    const lettrino::Conteggio sequenziale = lettrino::contaRighe(sequenza);
    EXPECT_EQ(parallelo.conteggio.vocali, sequenziale.vocali);
    EXPECT_EQ(parallelo.conteggio.consonanti, sequenziale.consonanti);
    EXPECT_EQ(parallelo.conteggio.vocali, atteso.conteggio.vocali);
    EXPECT_EQ(parallelo.conteggio.consonanti, atteso.conteggio.consonanti);
    EXPECT_EQ(parallelo.posizione, sequenza.posizione);
    EXPECT_EQ(parallelo.posizione, atteso.posizione);
}

const std::array<Misure, 6> misureProva{{
    {.pezzo = 4096, .blocco = 4096, .fili = 1},
    {.pezzo = 4096, .blocco = 4096, .fili = 3},
    {.pezzo = 8192, .blocco = 12288, .fili = 2},
    {.pezzo = 65536, .blocco = 4096, .fili = 4},
    {.pezzo = 135168, .blocco = 69632, .fili = 2},  // blocks longer than a line may be
    {.pezzo = 4096, .blocco = 8192, .fili = 64},    // more threads than pieces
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
            const lettrino::Resoconto atteso = modello::suFile(file, inizio);
            for (const Misure& misure : misureProva) confronta(file, inizio, static_cast<off_t>(n), misure, atteso);
        }
    }
}

TEST(Parallelo, UnErroreAMetaContaCioCheLoPrecede) {
    std::mt19937 caso(7);
    for (int volta = 0; volta < 12; ++volta) {
        CopioneFile file{.testo = testoCasuale(caso)};
        const std::size_t n = file.testo.size();
        // Anywhere, and on and about the page edges.
        const std::size_t pagine = n / lettrino::pagina;
        const std::size_t bordo = pagine > 0 ? (1 + caso() % pagine) * lettrino::pagina : 0;
        for (const std::size_t guasto : {caso() % n, bordo, bordo + 1, bordo - std::min<std::size_t>(bordo, 2)}) {
            file.guasto = guasto;
            SCOPED_TRACE(testing::Message() << "file " << volta << ", guasto " << guasto);
            // From the start, before the failure, or after it (on the page it spoils).
            const std::size_t inizio = volta % 3 == 0   ? 0
                                       : volta % 3 == 1 ? caso() % (guasto + 1)
                                                        : std::min(n, guasto + 1 + caso() % 5000);
            const lettrino::Resoconto atteso = modello::suFile(file, inizio);
            for (const Misure& misure : misureProva) confronta(file, inizio, static_cast<off_t>(n), misure, atteso);
        }
    }
}

TEST(Parallelo, LettureCorteEInterrotte) {
    std::mt19937 caso(11);
    for (int volta = 0; volta < 8; ++volta) {
        CopioneFile file{
            .testo = testoCasuale(caso), .perLettura = 1 + caso() % 9000, .interrotteOgni = 2 + caso() % 5};
        const lettrino::Resoconto atteso = modello::suFile(file, 0);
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
        const lettrino::Resoconto atteso = modello::suFile(file, 0);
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
    const lettrino::Resoconto atteso = modello::suFile(file, GetParam().inizio);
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

TEST(Processori, AlmenoUno) {
    EXPECT_GE(lettrino::processori(), 1U);
    EXPECT_EQ(lettrino::processoriDellaMacchina(), std::max(1U, std::thread::hardware_concurrency()));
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

TEST(FileRegolare, PosizioneEDimensione) {
    char nome[] = "/tmp/lettrino-XXXXXX";
    const int d = mkstemp(nome);
    ASSERT_GE(d, 0);
    unlink(nome);
    ASSERT_EQ(write(d, "uno\ndue\n", 8), 8);
    lseek(d, 3, SEEK_SET);
    const auto file = lettrino::fileRegolare({d});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->posizione, 3);
    EXPECT_EQ(file->dimensione, 8);
    std::array<char, 3> letti{};
    EXPECT_EQ(lettrino::leggiDa({d}, letti.data(), 3, 4), 3);
    EXPECT_EQ(std::string(letti.data(), 3), "due");
    EXPECT_EQ(lseek(d, 0, SEEK_CUR), 3);           // a read at an offset leaves the offset alone
    EXPECT_FALSE(lettrino::fileRegolare({d}, 9));  // too small
    EXPECT_TRUE(lettrino::fileRegolare({d}, 8));
    lettrino::posiziona({d}, 6);
    EXPECT_EQ(lseek(d, 0, SEEK_CUR), 6);
    close(d);

    std::array<int, 2> tubo{};
    ASSERT_EQ(pipe(tubo.data()), 0);
    EXPECT_FALSE(lettrino::fileRegolare({tubo[0]}));
    close(tubo[0]);
    close(tubo[1]);
}

}  // namespace
