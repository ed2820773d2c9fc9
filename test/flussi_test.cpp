// The built programs under odd streams: a terminal that fails part way, a
// writer that dribbles, lines about the bound everywhere, and the word limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "processo.hpp"

namespace {

const std::string lettrino = LETTRINO;
const std::string lettrinoSpazi = LETTRINO_SPAZI;

// A pseudo-terminal whose other side wrote dati and closed: reading the
// master gives the data (line feeds become CR LF), then EIO.
int terminaleChiuso(const std::string& dati) {
    const int padrone = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(padrone, 0);
    EXPECT_EQ(grantpt(padrone), 0);
    EXPECT_EQ(unlockpt(padrone), 0);
    const int servo = open(ptsname(padrone), O_RDWR | O_NOCTTY);
    EXPECT_GE(servo, 0);
    EXPECT_EQ(write(servo, dati.data(), dati.size()), static_cast<ssize_t>(dati.size()));
    close(servo);
    return padrone;
}

TEST(Flussi, UnErroreDiLetturaAMetaStrada) {
    struct Caso {
        std::string programma;
        std::string dati;
        std::string atteso;
    };
    const Caso casi[] = {
        // The lines before the error count, the partial last one too.
        {lettrinoSpazi, "ciao mondo\nsecondo", rapporto(8, 8)},
        {lettrino, "ciao mondo", rapporto(3, 1)},
        // A word the error cuts short is no word.
        {lettrino, "   abc", rapporto(0, 0)},
    };
    for (const auto& caso : casi) {
        const int padrone = terminaleChiuso(caso.dati);
        const Esito esito = eseguiDa(caso.programma, padrone);
        close(padrone);
        escePulito(esito);
        EXPECT_EQ(esito.uscita, caso.atteso) << caso.programma << " " << caso.dati;
    }
}

TEST(Flussi, UnoScrittoreCheGocciola) {
    const std::string dati = "  Perch\xC3\xA9 l'uomo\n\xE4\xB8\xAD ab\r\nfine";
    for (const auto& [programma, atteso] :
         {std::pair{lettrino, rapporto(1, 5)}, std::pair{lettrinoSpazi, rapporto(7, 11)}}) {
        const Esito esito = eseguiConScrittore(programma, [&dati](int scrittura) {
            for (const char b : dati) {
                if (write(scrittura, &b, 1) != 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        escePulito(esito);
        EXPECT_EQ(esito.uscita, atteso) << programma;
    }
}

TEST(Flussi, RigheAttornoAlLimiteInOgniPosto) {
    // A line of n a's, with or without a carriage return, first, in the
    // middle or last, terminated or not; "xe\n" lines around it.
    for (const std::size_t n : {65534U, 65535U, 65536U, 70000U}) {
        for (const bool cr : {false, true}) {
            const std::string lunga = std::string(n - (cr ? 1 : 0), 'a') + (cr ? "\r" : "");
            const bool passa = n <= 65535;
            const auto v = static_cast<long long>(n - (cr ? 1 : 0));
            struct Posto {
                std::string ingresso;
                long long vocali;
                long long consonanti;
            };
            const Posto posti[] = {
                {lunga + "\nxe\n", passa ? v + 1 : 0, passa ? 1 : 0},
                {"xe\n" + lunga + "\nxe\n", 1 + (passa ? v + 1 : 0), 1 + (passa ? 1 : 0)},
                {"xe\n" + lunga + "\n", 1 + (passa ? v : 0), 1},
                {"xe\nxe\n" + lunga, 2 + (passa ? v : 0), 2},
            };
            for (const auto& posto : posti) {
                const Esito esito = eseguiCon(lettrinoSpazi, posto.ingresso);
                escePulito(esito);
                EXPECT_EQ(esito.uscita, rapporto(posto.vocali, posto.consonanti)) << "n=" << n << " cr=" << cr;
            }
        }
    }
}

TEST(Flussi, UnaParolaCheFinisceConLIngresso) {
    const FileTemporaneo file("\n ciao");
    const Esito esito = eseguiDa(lettrino, file.descrittore);
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(3, 1));
    EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), 6);
    EXPECT_EQ(eseguiCon(lettrino, "\n ciao").uscita, rapporto(3, 1));
}

TEST(Flussi, IlLimiteDiCaratteriDellaParola) {
    // Three spaces, then NUL bytes (no white space, no letters) in a sparse
    // file, then letters: the 2^30th character falls on the fifth letter.
    constexpr off_t limite = off_t{1} << 30;
    const FileTemporaneo file("   ");
    ASSERT_EQ(ftruncate(file.descrittore, limite - 5), 0);
    lseek(file.descrittore, 0, SEEK_END);
    ASSERT_EQ(write(file.descrittore, "abcdefghij\n", 11), 11);
    lseek(file.descrittore, 0, SEEK_SET);
    const Esito esito = eseguiDa(lettrino, file.descrittore);
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(2, 3));  // a, e; b, c, d
    EXPECT_EQ(file.resto(), "fghij\n");
}

}  // namespace
