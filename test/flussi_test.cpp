// The built programs under odd streams: every kind of input the word reader
// reads its own way, with what it leaves for the next reader; a terminal
// that fails part way, a writer that dribbles, lines about the bound
// everywhere, the word limit; faults only a preloaded library can give
// (descriptors that cannot seek, EAGAIN from a blocking read, a poll that
// cannot wait); O_DIRECT input and a tiny stack.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "modello.hpp"
#include "processo.hpp"

namespace {

const std::string lettrinoParola = LETTRINO;
const std::string lettrinoSpazi = LETTRINO_SPAZI;

// Every kind of standard input the word reader tells apart.
enum class Via { file, tubo, presa, terminale, presaAPacchetti, tuboAPacchetti };

const char* nomeDi(Via via) {
    const char* nomi[] = {"file", "tubo", "presa", "terminale", "presaAPacchetti", "tuboAPacchetti"};
    return nomi[static_cast<int>(via)];
}

bool aMessaggi(Via via) { return via == Via::presaAPacchetti || via == Via::tuboAPacchetti; }

void scriviTutto(int d, const std::string& dati) {
    for (std::size_t fatti = 0; fatti < dati.size();) {
        const ssize_t n = write(d, dati.data() + fatti, dati.size() - fatti);
        if (n <= 0) return;  // the reader has gone
        fatti += static_cast<std::size_t>(n);
    }
}

std::string leggiFinoAllaFine(int d) {
    std::string resto;
    char b[65536];
    for (ssize_t n; (n = read(d, b, sizeof b)) > 0;) resto.append(b, static_cast<std::size_t>(n));
    return resto;  // the end, or EIO from a terminal whose other side closed
}

struct Lettura {
    Esito esito;
    std::string resto;  // what the next reader of the same input reads
};

// Runs programma with what scrivi writes on standard input (beside it,
// for pipes and sockets), then reads what it left.
Lettura leggiDa(Via via, const std::string& programma, const std::function<void(int)>& scrivi) {
    if (via == Via::file) {
        const FileTemporaneo file;
        scrivi(file.descrittore);
        lseek(file.descrittore, 0, SEEK_SET);
        Lettura l{eseguiDa(programma, file.descrittore), ""};
        l.resto = file.resto();
        return l;
    }
    if (via == Via::terminale) {
        // A raw pseudo-terminal passes the bytes as they are; it holds
        // little, so it is written beside the child, and its rest read
        // while the writer ends.
        const int padrone = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(padrone, 0);
        EXPECT_EQ(grantpt(padrone), 0);
        EXPECT_EQ(unlockpt(padrone), 0);
        const int servo = open(ptsname(padrone), O_RDWR | O_NOCTTY | O_CLOEXEC);  // only the writer holds it
        termios modo{};
        tcgetattr(servo, &modo);
        cfmakeraw(&modo);
        tcsetattr(servo, TCSANOW, &modo);
        std::thread scrittore([&] {
            scrivi(servo);
            close(servo);
        });
        Lettura l{eseguiDa(programma, padrone), ""};
        l.resto = leggiFinoAllaFine(padrone);
        scrittore.join();
        close(padrone);
        return l;
    }
    int coppia[2];
    if (via == Via::presa || via == Via::presaAPacchetti) {
        EXPECT_EQ(socketpair(AF_UNIX, via == Via::presa ? SOCK_STREAM : SOCK_SEQPACKET, 0, coppia), 0);
    } else {
#ifdef __linux__
        EXPECT_EQ(pipe2(coppia, via == Via::tuboAPacchetti ? O_DIRECT : 0), 0);
#else
        EXPECT_EQ(pipe(coppia), 0);
#endif
    }
    // Pipe and socket: coppia[0] is read, coppia[1] written, beside the
    // child, which must not hold it.
    fcntl(coppia[1], F_SETFD, FD_CLOEXEC);
    std::thread scrittore([&] {
        scrivi(coppia[1]);
        if (via == Via::tubo || via == Via::tuboAPacchetti) {
            close(coppia[1]);
        } else {
            shutdown(coppia[1], SHUT_WR);
        }
    });
    Lettura l{eseguiDa(programma, coppia[0]), ""};
    l.resto = leggiFinoAllaFine(coppia[0]);  // while the writer ends
    scrittore.join();
    close(coppia[0]);
    if (via == Via::presa || via == Via::presaAPacchetti) close(coppia[1]);
    return l;
}

// Each of messaggi is one write, one message where the input has messages.
Lettura leggiDa(Via via, const std::string& programma, const std::vector<std::string>& messaggi) {
    return leggiDa(via, programma, [&messaggi](int d) {
        for (const auto& m : messaggi) scriviTutto(d, m);
    });
}

class Vie : public testing::TestWithParam<Via> {};

// Each case is the first write (message); a second one follows. What the
// next reader gets is what a reader of single bytes leaves: the rest of the
// first write, then the second; where the input has messages, only the
// second, for the rest of the message that holds the word's end is gone.
TEST_P(Vie, LaParolaEIlRestoComeLettiAUnByteAllaVolta) {
    const Via via = GetParam();
    const std::string lunga = [] {
        std::string s;
        for (int i = 0; i < 30000; ++i) s += i % 3 == 0 ? "\xC3\xA9" : i % 3 == 1 ? "\xE3\x81\x82" : "\xE4\xB8\xAD";
        return s;
    }();
    const std::string primi[] = {
        "ciao mondo\n",
        "\n\t   Perch\xC3\xA9 l'uomo\n",
        "ciao\xC2\xA0mondo",
        "\xE3\x80\x80\xE3\x81\x82\xE3\x81\x8B\xE2\x80\xAF\xE3\x81\x95",
        "ab\xE2 cd",
        "x\xE2\x80 y",
        "\xC2 x",
        "x\xE2\x80"
        "A y",
        "a\xE3\x80\x81"
        "b\xE2\x81\x9E\xE1\x9A\x81\xE2\x80\x8B c",
        "\xFF\xFE z",
        "\xE2\x80\xA8\xE2\x81\x9F\xC2\x85"
        "uno\xE3\x80\x80"
        "due",
        // Longer than a pipe holds: peeked at again and again.
        lunga + " resto",
        lunga + "\xE3\x80\x80resto",
        std::string(200000, ' ') + "ciao x",
        std::string(100000, 'a') + "\xC2\xA0x",
    };
    const std::string secondo = "dopo\n";
    for (const std::string& primo : primi) {
        // A message longer than a window loses its rest to any reader;
        // a packet of a pipe holds at most 4096 bytes.
        if (aMessaggi(via) && primo.size() > 4096) continue;
        SCOPED_TRACE(testing::PrintToString(primo.substr(0, 30)));
        const auto atteso = modello::parola(primo + secondo, primo.size() + secondo.size(), std::int64_t{1} << 30);
        ASSERT_LE(atteso.dopo, primo.size()) << "the word must end in the first write";
        const auto conteggio = modello::conta(atteso.parola);
        const Lettura l = leggiDa(via, lettrinoParola, {primo, secondo});
        escePulito(l.esito);
        EXPECT_EQ(l.esito.uscita, rapporto(conteggio.vocali, conteggio.consonanti));
        EXPECT_EQ(l.resto, aMessaggi(via) ? secondo : primo.substr(atteso.dopo) + secondo);
    }
}

TEST_P(Vie, UnaParolaCheFinisceConLIngresso) {
    const Lettura l = leggiDa(GetParam(), lettrinoParola, {"\n ciao"});
    escePulito(l.esito);
    // A terminal whose other side closed ends with EIO, which cuts the word.
    EXPECT_EQ(l.esito.uscita, GetParam() == Via::terminale ? rapporto(0, 0) : rapporto(3, 1));
    EXPECT_EQ(l.resto, "");
}

TEST_P(Vie, LettrinoSpaziLeggeTutto) {
    const Lettura l = leggiDa(GetParam(), lettrinoSpazi, {"ciao mondo\n", "Perch\xC3\xA9\n"});
    escePulito(l.esito);
    EXPECT_EQ(l.esito.uscita, rapporto(6, 9));
    EXPECT_EQ(l.resto, "");
}

TEST(Flussi, IlLimiteDiCaratteriDaUnaPipeEDaUnaPresa) {
    // As from the file below: three spaces, NUL bytes, letters; the 2^30th
    // character falls on the fifth letter, and the rest stays.
    constexpr std::size_t limite = std::size_t{1} << 30;
    for (const Via via : {Via::tubo, Via::presa}) {
        SCOPED_TRACE(nomeDi(via));
        const Lettura l = leggiDa(via, lettrinoParola, [](int d) {
            scriviTutto(d, "   ");
            const std::string zeri(1 << 20, '\0');
            std::size_t scritti = 3;
            while (scritti + zeri.size() <= limite - 5) {
                scriviTutto(d, zeri);
                scritti += zeri.size();
            }
            scriviTutto(d, std::string(limite - 5 - scritti, '\0') + "abcdefghij\n");
        });
        escePulito(l.esito);
        EXPECT_EQ(l.esito.uscita, rapporto(2, 3));
        EXPECT_EQ(l.resto, "fghij\n");
    }
}

const Via vie[] = {Via::file,          Via::tubo, Via::presa, Via::terminale, Via::presaAPacchetti,
#ifdef __linux__
                   Via::tuboAPacchetti
#endif
};

INSTANTIATE_TEST_SUITE_P(Ogni, Vie, testing::ValuesIn(vie),
                         [](const testing::TestParamInfo<Via>& info) { return std::string(nomeDi(info.param)); });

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
        {lettrinoParola, "ciao mondo", rapporto(3, 1)},
        // A word the error cuts short is no word.
        {lettrinoParola, "   abc", rapporto(0, 0)},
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
         {std::pair{lettrinoParola, rapporto(1, 5)}, std::pair{lettrinoSpazi, rapporto(7, 11)}}) {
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
    const Esito esito = eseguiDa(lettrinoParola, file.descrittore);
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(3, 1));
    EXPECT_EQ(lseek(file.descrittore, 0, SEEK_CUR), 6);
    EXPECT_EQ(eseguiCon(lettrinoParola, "\n ciao").uscita, rapporto(3, 1));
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
    const Esito esito = eseguiDa(lettrinoParola, file.descrittore);
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(2, 3));  // a, e; b, c, d
    EXPECT_EQ(file.resto(), "fghij\n");
}

#ifdef __linux__  // LD_PRELOAD
// Runs programma with a fault of the preloaded library.
Esito eseguiConGuasto(const std::string& programma, const char* guasto, const std::function<void()>& prepara) {
    return esegui(programma, [&] {
        prepara();
#ifdef LETTRINO_EMULATORE
        setenv("QEMU_SET_ENV", "LD_PRELOAD=" LETTRINO_FINTO, 1);  // for the program, not the emulator
#else
        setenv("LD_PRELOAD", LETTRINO_FINTO, 1);
#endif
        setenv("LETTRINO_FINTO", guasto, 1);
        // Sanitized programs must not mind a library loaded before theirs.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    });
}

TEST(Guasti, UnFileCheNonSiSpostaSiLeggeAUnByteAllaVolta) {
    // A regular file whose lseek fails, as some FUSE files do: read in
    // blocks, its rest would be gone.
    const FileTemporaneo file("uno due\n");
    const Esito esito = eseguiConGuasto(lettrinoParola, "nonsposta", [&] { dup2(file.descrittore, 0); });
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(2, 1));
    EXPECT_EQ(file.resto(), "due\n");
}

TEST(Guasti, UnFileCheNonRiavvolgePerdeLaParola) {
    // It said where it stood, then could not move back: what followed the
    // word is consumed, and that is reported as the read error it is.
    const FileTemporaneo file("uno due\n");
    const Esito esito = eseguiConGuasto(lettrinoParola, "nonriavvolge", [&] { dup2(file.descrittore, 0); });
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(0, 0));
}

TEST(Guasti, EagainDaUnaLetturaBloccanteEUnErrore) {
    // As cat takes it; waiting would spin for ever (status 99 from the
    // library).
    for (const auto& programma : {lettrinoParola, lettrinoSpazi}) {
        const FileTemporaneo file("ciao mondo\n");
        const Esito esito = eseguiConGuasto(programma, "eagain", [&] { dup2(file.descrittore, 0); });
        escePulito(esito);
        EXPECT_EQ(esito.uscita, rapporto(0, 0)) << programma;
    }
}

TEST(Guasti, SePollNonPuoAttendereNonSiGira) {
    // A poll that answers POLLNVAL, as macOS does for devices, on a
    // non-blocking pipe that stays empty for a while: the programs wait
    // some other way instead of calling poll over and over.
    for (const auto& programma : {lettrinoParola, lettrinoSpazi}) {
        int tubo[2];
        ASSERT_EQ(pipe(tubo), 0);
        fcntl(tubo[0], F_SETFL, O_NONBLOCK);
        std::thread scrittore([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            scriviTutto(tubo[1], "ciao mondo\n");
            close(tubo[1]);
        });
        const Esito esito = eseguiConGuasto(programma, "poll", [&] {
            dup2(tubo[0], 0);
            close(tubo[1]);
        });
        scrittore.join();
        close(tubo[0]);
        escePulito(esito);
        EXPECT_EQ(esito.uscita, programma == lettrinoParola ? rapporto(3, 1) : rapporto(5, 4));
    }
}

#endif

// A file opened with O_DIRECT, on a file system that allows it (tmpfs does
// not): -1 and a message if it cannot be had here.
int apertoDiretto(const std::string& percorso, const std::string& contenuto) {
    {
        const int d = open(percorso.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        scriviTutto(d, contenuto);
        close(d);
    }
#ifdef O_DIRECT
    const int d = open(percorso.c_str(), O_RDONLY | O_DIRECT);
    if (d < 0) std::cout << "no O_DIRECT in " << percorso << ": " << std::strerror(errno) << "\n";
    return d;
#else
    return -1;
#endif
}

std::string testoLungo() {
    std::string s = "ciao mondo\n";
    while (s.size() < 200000) s += "Perch\xC3\xA9 l'uomo\n";
    return s;
}

void leggeComeCat(const std::string& programma, const std::string& atteso) {
    const std::string percorso = std::string(LETTRINO_CARTELLA) + "/diretto-" + std::to_string(getpid());
    const int d = apertoDiretto(percorso, testoLungo());
    unlink(percorso.c_str());
    if (d < 0) GTEST_SKIP() << "O_DIRECT cannot be had in " << LETTRINO_CARTELLA;
    const Esito esito = eseguiDa(programma, d);
    close(d);
    escePulito(esito);
    EXPECT_EQ(esito.uscita, atteso);
}

TEST(Diretto, LettrinoLeggeUnIngressoODirect) { leggeComeCat(lettrinoParola, rapporto(3, 1)); }

TEST(Diretto, LettrinoSpaziLeggeUnIngressoODirect) {
    const auto conteggio = modello::righe(testoLungo(), testoLungo().size());
    leggeComeCat(lettrinoSpazi, rapporto(conteggio.vocali, conteggio.consonanti));
}

// Runs programma with a stack of 32 KiB, as under ulimit -s 32.
Esito conPilaPiccola(const std::string& programma, const std::string& dati) {
    const FileTemporaneo file(dati);
    return esegui(programma, [&] {
        dup2(file.descrittore, 0);
        const rlimit pila{32 * 1024, 32 * 1024};
        setrlimit(RLIMIT_STACK, &pila);
    });
}

TEST(Pila, LettrinoGiraConUnaPilaDi32KiB) {
    const Esito esito = conPilaPiccola(lettrinoParola, testoLungo());
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(3, 1));
}

TEST(Pila, LettrinoSpaziGiraConUnaPilaDi32KiB) {
    const auto conteggio = modello::righe(testoLungo(), testoLungo().size());
    const Esito esito = conPilaPiccola(lettrinoSpazi, testoLungo());
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(conteggio.vocali, conteggio.consonanti));
}

}  // namespace
