// lettrino-spazi end to end on regular files large enough to be counted with
// threads: against the plain model and against the same bytes through a
// pipe, which the line reader counts; from part way; the offset it leaves;
// O_DIRECT; small stacks; one CPU; sparse files larger than 4 GiB; little
// memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Sizes about multiples of 4 GiB, where offsets and sizes overflow a 32-bit
// size_t: the text, then a hole, whose zero bytes are a line too long. From
// the start, and from inside the hole past 4 GiB. Skipped where the file
// system refuses a file so large.
TEST(SpaziSuFile, FileSparsiOltre4GiB) {
    if constexpr (sizeof(off_t) < sizeof(std::int64_t)) GTEST_SKIP() << "off_t has 32 bits here";
    constexpr off_t limite = 65536;
    int provati = 0;
    for (const std::int64_t grandezza : {std::int64_t{4290772994}, std::int64_t{4294967196}, std::int64_t{4294967295},
                                         std::int64_t{4294967296}, std::int64_t{8589934592}}) {
        SCOPED_TRACE(grandezza);
        const auto dimensione = static_cast<off_t>(grandezza);
        const FileTemporaneo file("ciao\n");
        if (ftruncate(file.descrittore, dimensione) != 0) continue;
        ++provati;
        const Esito esito = eseguiDa(lettrinoSpazi, file.descrittore);
        escePulito(esito);
        EXPECT_EQ(esito.uscita, rapporto(3, 1));
        EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), 5 + limite);
        const auto nelBuco = static_cast<off_t>((std::int64_t{1} << 32) + 4097);
        if (nelBuco + lettrino::sogliaParallela > dimensione) continue;
        lseek(file.descrittore, nelBuco, SEEK_SET);
        const Esito dalBuco = eseguiDa(lettrinoSpazi, file.descrittore);
        escePulito(dalBuco);
        EXPECT_EQ(dalBuco.uscita, rapporto(0, 0));
        EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), nelBuco + limite);
    }
    if (provati == 0) GTEST_SKIP() << "no sparse file over 4 GiB here";
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizzato = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitizzato = true;
#else
constexpr bool sanitizzato = false;
#endif
#else
constexpr bool sanitizzato = false;
#endif

// With its address space limited to kib KiB, on one CPU or on all (where
// a process can be tied to one, on Linux).
Esito conMemoria(int ingresso, long kib, [[maybe_unused]] bool unaCpu) {
    return esegui(lettrinoSpazi, [=] {
        dup2(ingresso, 0);
        const rlimit limite{static_cast<rlim_t>(kib) * 1024, static_cast<rlim_t>(kib) * 1024};
        setrlimit(RLIMIT_AS, &limite);
#ifdef __linux__
        if (unaCpu) {
            cpu_set_t uno;
            CPU_ZERO(&uno);
            CPU_SET(sched_getcpu(), &uno);
            sched_setaffinity(0, sizeof uno, &uno);
        }
#endif
    });
}

bool pulito(const Esito& esito) {
    return WIFEXITED(esito.stato) && WEXITSTATUS(esito.stato) == 0 && esito.errori.empty();
}

// Where memory is short, threads or buffers fewer than it would have, and
// with no buffer at all the line reader: the program needs no more memory
// on a large file than the line reader on a pipe, and gives the same
// report. From the least address space the line reader does with up: first
// in small steps, where the buffers of the threads fail one by one, then in
// steps of a thread's stack.
TEST(SpaziSuFile, PocaMemoria) {
    if (sanitizzato) GTEST_SKIP() << "the sanitizers reserve far more address space than any limit here";
#ifdef LETTRINO_EMULATORE
    GTEST_SKIP() << "the limit would be the emulator's";
#endif
    const std::string testo = testoGrande();
    const FileTemporaneo file(testo);
    const std::string giusto = atteso(testo);
    const auto bastaAllaPipe = [&](long kib) {
        // An empty pipe: the line reader needs as much, whatever it reads.
        std::array<int, 2> tubo{};
        if (pipe(tubo.data()) != 0) return false;
        close(tubo[1]);
        const Esito esito = esegui(lettrinoSpazi, [&] {
            dup2(tubo[0], 0);
            const rlimit limite{static_cast<rlim_t>(kib) * 1024, static_cast<rlim_t>(kib) * 1024};
            setrlimit(RLIMIT_AS, &limite);
        });
        close(tubo[0]);
        return pulito(esito) && esito.uscita == rapporto(0, 0);
    };
    long basso = 256;
    long alto = 256 * 1024;
    if (!bastaAllaPipe(alto)) GTEST_SKIP() << "the line reader does not run in " << alto << " KiB here";
    while (alto - basso > 16) {
        const long mezzo = (basso + alto) / 2;
        (bastaAllaPipe(mezzo) ? alto : basso) = mezzo;
    }
    std::vector<long> limiti;
    for (long k = 0; k < 48; ++k) limiti.push_back(alto + k * 32);
    for (long k = 1; k <= 12; ++k) limiti.push_back(alto + k * 8 * 1024 + 512);
    for (const long kib : limiti) {
        for (const bool unaCpu : {true, false}) {
            SCOPED_TRACE(testing::Message() << kib << " KiB" << (unaCpu ? ", one CPU" : ""));
            lseek(file.descrittore, 0, SEEK_SET);
            const Esito esito = conMemoria(file.descrittore, kib, unaCpu);
            escePulito(esito);
            EXPECT_EQ(esito.uscita, giusto);
            EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), static_cast<off_t>(testo.size()));
        }
    }
}

}  // namespace
