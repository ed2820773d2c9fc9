// lettrino-spazi end to end on regular files large enough to be counted with
// threads: against the plain model and against the same bytes through a
// pipe, which the line reader counts; from part way; the offset it leaves;
// O_DIRECT; small stacks; one CPU.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "modello.hpp"
#include "parallelo.hpp"
#include "processo.hpp"

namespace {

const std::string lettrinoSpazi = LETTRINO_SPAZI;

// Well over the size from which threads count: prose, several scripts, CR LF
// and malformed bytes, and lines that change where every piece's edges fall.
std::string testoGrande(std::size_t righeLunghe = 0, std::size_t dove = 0) {
    const auto dimensione = static_cast<std::size_t>(lettrino::sogliaParallela) * 3 / 2;
    std::string testo;
    for (std::size_t i = 0; testo.size() < dimensione; ++i) {
        testo +=
            "Perché? \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1, \xD0\x94\xD0\x9E\xD0\x9C, \xE4\xB8\xAD\xE6\x96\x87 "
            "\xF0\x9D\x90\x80";
        testo += std::string(i % 97, 'a');
        testo += i % 5 == 0 ? "\r\n" : i % 7 == 0 ? "\xE2\x82\n" : "\n";
        if (righeLunghe > 0 && testo.size() >= dove) {
            testo += std::string(70000, 'b') + "\n";
            --righeLunghe;
        }
    }
    return testo;
}

std::string atteso(const std::string& testo, std::size_t inizio = 0) {
    const std::string resto = testo.substr(inizio);
    const lettrino::Conteggio c = modello::righe(resto, resto.size());
    return rapporto(c.vocali, c.consonanti);
}

TEST(SpaziSuFile, ComeDaUnaPipe) {
    const std::string testo = testoGrande();
    const FileTemporaneo file(testo);
    const Esito daFile = eseguiDa(lettrinoSpazi, file.descrittore);
    escePulito(daFile);
    EXPECT_EQ(daFile.uscita, atteso(testo));
    EXPECT_EQ(daFile.uscita, eseguiCon(lettrinoSpazi, testo).uscita);
    EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), static_cast<off_t>(testo.size()));  // read to the end
}

// The count starts at the offset it finds, on a page or not, and leaves the
// offset where the line reader does: at the end, or after the first 65,536
// bytes of the line too long.
TEST(SpaziSuFile, DaMetaStradaEPosizioneDopo) {
    const std::string testo = testoGrande(1, static_cast<std::size_t>(lettrino::sogliaParallela) / 3);
    const std::size_t lunga = testo.find(std::string(70000, 'b'));
    const auto fine = static_cast<off_t>(testo.size());
    const auto fermo = static_cast<off_t>(lunga + 65536);
    // From inside the long line, what is left of it: too long still, then not.
    const std::array<std::pair<std::size_t, off_t>, 6> casi{
        {{0, fermo}, {4096, fermo}, {12345, fermo}, {lunga, fermo}, {lunga + 1, fermo + 1}, {lunga + 5000, fine}}};
    for (const auto& [inizio, dopo] : casi) {
        SCOPED_TRACE(inizio);
        const FileTemporaneo file(testo);
        lseek(file.descrittore, static_cast<off_t>(inizio), SEEK_SET);
        const Esito esito = eseguiDa(lettrinoSpazi, file.descrittore);
        escePulito(esito);
        EXPECT_EQ(esito.uscita, atteso(testo, inizio));
        EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), dopo);
    }
}

// GNU head leaves a seekable input right after the lines it printed.
TEST(SpaziSuFile, DopoHead) {
    const std::string testo = testoGrande();
    const FileTemporaneo file(testo);
    // { head -n 3 > /dev/null; lettrino-spazi; } < file, with head run here
    // rather than through the helper, which would put an emulator before it
    // in a cross build.
    const pid_t testa = fork();
    ASSERT_GE(testa, 0);
    if (testa == 0) {
        dup2(file.descrittore, 0);
        dup2(open("/dev/null", O_WRONLY), 1);
        execlp("head", "head", "-n", "3", static_cast<char*>(nullptr));
        _exit(127);
    }
    int stato = 0;
    ASSERT_EQ(waitpid(testa, &stato, 0), testa);
    ASSERT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0) << stato;
    const Esito esito = eseguiDa(lettrinoSpazi, file.descrittore);
    escePulito(esito);
    std::size_t terza = 0;
    for (int i = 0; i < 3; ++i) terza = testo.find('\n', terza) + 1;
    EXPECT_EQ(esito.uscita, atteso(testo, terza));
}

TEST(SpaziSuFile, ODirect) {
#ifdef O_DIRECT
    // tmpfs refuses O_DIRECT: a disk-backed folder, the build tree's first.
    const std::string testo = testoGrande(1, static_cast<std::size_t>(lettrino::sogliaParallela) * 5 / 4);
    for (const char* cartella : {".", "/var/tmp"}) {
        const std::string percorso = std::string(cartella) + "/lettrino-diretto-" + std::to_string(getpid());
        const int scrittura = open(percorso.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (scrittura < 0) continue;
        const bool scritto = write(scrittura, testo.data(), testo.size()) == static_cast<ssize_t>(testo.size());
        close(scrittura);
        const int diretto = open(percorso.c_str(), O_RDONLY | O_DIRECT);
        const int errore = errno;
        unlink(percorso.c_str());
        ASSERT_TRUE(scritto);
        if (diretto < 0 && errore == EINVAL) continue;
        ASSERT_GE(diretto, 0) << std::strerror(errore);
        const Esito esito = eseguiDa(lettrinoSpazi, diretto);
        escePulito(esito);
        EXPECT_EQ(esito.uscita, atteso(testo));
        close(diretto);
        return;
    }
    GTEST_SKIP() << "no folder here takes O_DIRECT";
#else
    GTEST_SKIP() << "no O_DIRECT on this system";
#endif
}

// The buffers are on the heap: stacks of 32 KiB do, for the threads too,
// whose stacks glibc sizes by the same limit.
TEST(SpaziSuFile, PilaPiccola) {
    const std::string grande = testoGrande();
    for (const std::string& testo : {grande, grande.substr(0, 100000)}) {
        const FileTemporaneo file(testo);
        const Esito esito = esegui(lettrinoSpazi, [&] {
            dup2(file.descrittore, 0);
            const rlimit limite{32 * 1024, 32 * 1024};
            setrlimit(RLIMIT_STACK, &limite);
        });
        escePulito(esito);
        EXPECT_EQ(esito.uscita, atteso(testo));
    }
}

#ifdef __linux__
TEST(SpaziSuFile, UnaSolaCpu) {
    const std::string testo = testoGrande(1, 100000);
    const FileTemporaneo file(testo);
    const Esito esito = esegui(lettrinoSpazi, [&] {
        dup2(file.descrittore, 0);
        cpu_set_t uno;
        CPU_ZERO(&uno);
        CPU_SET(sched_getcpu(), &uno);
        sched_setaffinity(0, sizeof uno, &uno);
    });
    escePulito(esito);
    EXPECT_EQ(esito.uscita, atteso(testo));
    EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), static_cast<off_t>(testo.find(std::string(70000, 'b')) + 65536));
}
#endif

}  // namespace
