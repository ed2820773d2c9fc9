// The built programs, run as a user would run them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "processo.hpp"

namespace {

// avvia passes these to execv, which does no PATH search, so they must be usable as file paths.
const std::string lettrino = LETTRINO;
const std::string lettrinoSpazi = LETTRINO_SPAZI;

// A temporary regular file with the given bytes, open for reading.

struct CasoProgramma {
    // Becomes the suffix of the test name, so it must be unique in the list and valid in a gtest
    // name.
    const char* nome;
    std::string ingresso;
    std::string parola;  // what lettrino prints
    std::string tutto;   // what lettrino-spazi prints
};

// Keeps inputs of 65,536 bytes and more out of gtest's messages.
void PrintTo(const CasoProgramma& caso, std::ostream* os) { *os << caso.nome; }

class Programmi : public testing::TestWithParam<CasoProgramma> {};

TEST_P(Programmi, DaUnaPipeEDaUnFile) {
    const auto& caso = GetParam();
    for (const auto& [programma, atteso] : {std::pair{lettrino, caso.parola}, std::pair{lettrinoSpazi, caso.tutto}}) {
        SCOPED_TRACE(programma);
        const Esito daPipe = eseguiCon(programma, caso.ingresso);
        escePulito(daPipe);
        EXPECT_EQ(daPipe.uscita, atteso);
        // Created anew for each program, because the child's reads move the offset shared with
        // this descriptor and the second program would find the file already consumed.
        const FileTemporaneo file(caso.ingresso);
        const Esito daFile = eseguiDa(programma, file.descrittore);
        escePulito(daFile);
        EXPECT_EQ(daFile.uscita, atteso);
    }
}

// The expected counts take just lowercase unaccented vowels as vowels: "AEIOU" gives 0 and 5, and
// in "Perché" the é is one of 5 consonants. Apostrophes, U+200B and malformed bytes count as
// neither, and U+200B does not end a word, unlike U+00A0. With 65,536 letters before the line
// feed, lettrino still counts its word while lettrino-spazi reports zeros.
INSTANTIATE_TEST_SUITE_P(
    Esempi, Programmi,
    testing::Values(
        CasoProgramma{"ciaoMondo", "ciao mondo\n", rapporto(3, 1), rapporto(5, 4)},
        CasoProgramma{"spaziPrima", "\n\t   Perché", rapporto(1, 5), rapporto(1, 5)},
        CasoProgramma{"apostrofo", "l'uomo", rapporto(3, 2), rapporto(3, 2)},
        CasoProgramma{"maiuscole", "AEIOU", rapporto(0, 5), rapporto(0, 5)},
        CasoProgramma{"spazioUnicode", "ciao\u00A0mondo", rapporto(3, 1), rapporto(5, 4)},
        CasoProgramma{"spazioLargoZero", "ciao\u200Bmondo", rapporto(5, 4), rapporto(5, 4)},
        CasoProgramma{"vuoto", "", rapporto(0, 0), rapporto(0, 0)},
        CasoProgramma{"soloACapo", "\n\n\n", rapporto(0, 0), rapporto(0, 0)},
        CasoProgramma{"dueRighe", "Ciao mondo\nArrivederci\n", rapporto(3, 1), rapporto(9, 11)},
        CasoProgramma{"crlf", "ciao\r\nmondo", rapporto(3, 1), rapporto(5, 4)},
        CasoProgramma{"malformato", "\xE0\x41 \xED\xA0\x80 \xC0\x81x", rapporto(0, 1), rapporto(0, 2)},
        CasoProgramma{"rigaMassima", std::string(65535, 'a') + "\nb", rapporto(65535, 0), rapporto(65535, 1)},
        CasoProgramma{"rigaTroppoLunga", std::string(65536, 'a') + "\nb", rapporto(65536, 0), rapporto(0, 0)},
        CasoProgramma{"rigaLungaInMezzo", "uno\n" + std::string(70000, 'b') + "\ndue", rapporto(2, 1), rapporto(2, 1)}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Programmi, NienteDaLeggere) {
    // On Linux a read from the closed descriptor or the directory fails instead of returning 0,
    // yet the report must be the same as for empty input.
    const std::function<void()> ingressi[] = {
        [] {},                                 // /dev/null
        [] { close(0); },                      // closed
        [] { dup2(open("/", O_RDONLY), 0); },  // a directory
    };
    for (const auto& programma : {lettrino, lettrinoSpazi}) {
        for (const auto& prepara : ingressi) {
            const Esito esito = esegui(programma, prepara);
            escePulito(esito);
            EXPECT_EQ(esito.uscita, rapporto(0, 0));
        }
    }
}

// Standard input stays /dev/null here, so zero counts also show that "file" was not opened as
// input.
TEST(Programmi, IgnoranoGliArgomenti) {
    for (const auto& programma : {lettrino, lettrinoSpazi}) {
        const Esito esito = esegui(programma, {}, {"--help", "-x", "file"});
        escePulito(esito);
        EXPECT_EQ(esito.uscita, rapporto(0, 0));
    }
}

TEST(Programmi, LasciaIlRestoAlProssimoLettore) {
    // { lettrino; cat; } < file, and the same through a pipe.
    const FileTemporaneo file("uno due\n");
    const Esito daFile = eseguiDa(lettrino, file.descrittore);
    escePulito(daFile);
    EXPECT_EQ(daFile.uscita, rapporto(2, 1));
    // The child moved the shared offset past "uno " and no further, 4 of the 8 bytes, so this
    // descriptor reads on from there.
    EXPECT_EQ(file.resto(), "due\n");

    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    // The literal is split because d is a hexadecimal digit and would join the \xA0 escape. The
    // length is 3 + 2 + 4 = 9 bytes, few enough for the pipe to hold without a writer thread.
    ASSERT_EQ(write(tubo[1],
                    "uno\xC2\xA0"
                    "due\n",
                    9),
              9);
    // With no writer left, the read below returns 0 instead of blocking if the program took too
    // much.
    close(tubo[1]);
    const Esito daPipe = eseguiDa(lettrino, tubo[0]);
    escePulito(daPipe);
    EXPECT_EQ(daPipe.uscita, rapporto(2, 1));
    char resto[16] = {};
    EXPECT_EQ(read(tubo[0], resto, sizeof resto), 4);
    EXPECT_STREQ(resto, "due\n");
    close(tubo[0]);
}

TEST(Programmi, AttendonoUnaPipeNonBloccante) {
    for (const auto& programma : {lettrino, lettrinoSpazi}) {
        // The data comes later, so the first reads find nothing yet.
        const Esito esito = eseguiConScrittore(
            programma,
            [](int scrittura) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                EXPECT_EQ(write(scrittura, "ciao ", 5), 5);
                // Makes lettrino-spazi meet an empty pipe again in the middle of a line, after
                // data has already come.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // lettrino may be done with its word by now: no matter if this fails.
                [[maybe_unused]] const ssize_t scritti = write(scrittura, "mondo\n", 6);
            },
            true);
        escePulito(esito);
        EXPECT_EQ(esito.uscita, programma == lettrino ? rapporto(3, 1) : rapporto(5, 4));
    }
}

TEST(Programmi, UscitaSenzaLettore) {
    for (const auto& programma : {lettrino, lettrinoSpazi}) {
        // By default a reader that has gone ends the program by SIGPIPE.
        const auto tuboChiuso = [] {
            int tubo[2];
            // This runs in the forked child, so it leaves by an exit status, distinct from the 127
            // of a failed execv, rather than by a gtest assertion.
            if (pipe(tubo) != 0) _exit(126);
            // With the sole read end gone before exec, the first write to standard output raises
            // SIGPIPE.
            close(tubo[0]);
            dup2(tubo[1], 1);
        };
        const Esito ucciso = esegui(programma, tuboChiuso);
        EXPECT_TRUE(WIFSIGNALED(ucciso.stato) && WTERMSIG(ucciso.stato) == SIGPIPE) << ucciso.stato;
        EXPECT_EQ(ucciso.errori, "");
        // With SIGPIPE ignored the write fails, unnoticed.
        const Esito ignorato = esegui(programma, [&] {
            signal(SIGPIPE, SIG_IGN);
            tuboChiuso();
        });
        escePulito(ignorato);
        // And with standard output closed.
        escePulito(esegui(programma, [] { close(1); }));
    }
}

}  // namespace
