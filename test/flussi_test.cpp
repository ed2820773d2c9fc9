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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "conta.hpp"
#include "copione.hpp"
#include "modello.hpp"
#include "parola.hpp"
#include "processo.hpp"

namespace {

const std::string lettrinoParola = LETTRINO;
const std::string lettrinoSpazi = LETTRINO_SPAZI;
const std::string lettrinoLunghe = LETTRINO_LUNGHE;

// Every kind of standard input the readers tell apart.
enum class Via { file, tubo, presa, terminale, presaAPacchetti, presaADatagrammi, tuboAPacchetti };

const char* nomeDi(Via via) {
    const char* nomi[] = {"file",          "tubo", "presa", "terminale", "presaAPacchetti", "presaADatagrammi",
                          "tuboAPacchetti"};
    return nomi[static_cast<int>(via)];
}

bool aMessaggi(Via via) {
    return via == Via::presaAPacchetti || via == Via::presaADatagrammi || via == Via::tuboAPacchetti;
}

bool presa(Via via) { return via == Via::presa || via == Via::presaAPacchetti || via == Via::presaADatagrammi; }

// The bytes of the message that a write of n bytes makes, or 0 for a
// stream: a pipe cuts a write into packets of a page.
std::size_t messaggioDi(Via via, std::size_t n) {
    if (via == Via::tuboAPacchetti) return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return aMessaggi(via) ? n : 0;
}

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
    if (presa(via)) {
        const int tipo = via == Via::presa ? SOCK_STREAM : via == Via::presaAPacchetti ? SOCK_SEQPACKET : SOCK_DGRAM;
        EXPECT_EQ(socketpair(AF_UNIX, tipo, 0, coppia), 0);
        const int grande = 1 << 20;  // for messages far longer than 64 KiB
        setsockopt(coppia[1], SOL_SOCKET, SO_SNDBUF, &grande, sizeof grande);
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
        if (via == Via::presaADatagrammi) {
            // Datagrams have no end but an empty one, which reads as the
            // end: one for the program, one for the reader after it.
            send(coppia[1], "", 0, 0);
            send(coppia[1], "", 0, 0);
        } else if (presa(via)) {
            shutdown(coppia[1], SHUT_WR);
        } else {
            close(coppia[1]);
        }
    });
    Lettura l{eseguiDa(programma, coppia[0]), ""};
    l.resto = leggiFinoAllaFine(coppia[0]);  // while the writer ends
    scrittore.join();
    close(coppia[0]);
    if (presa(via)) close(coppia[1]);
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
// first write, then the second; where the input has messages, the rest of
// the message that holds the word's end is gone.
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
        SCOPED_TRACE(testing::PrintToString(primo.substr(0, 30)));
        const auto atteso = modello::parola(primo + secondo, primo.size() + secondo.size(), std::int64_t{1} << 30);
        ASSERT_LE(atteso.dopo, primo.size()) << "the word must end in the first write";
        const auto conteggio = modello::conta(atteso.parola);
        const Lettura l = leggiDa(via, lettrinoParola, {primo, secondo});
        escePulito(l.esito);
        EXPECT_EQ(l.esito.uscita, rapporto(conteggio.vocali, conteggio.consonanti));
        // The first write as the scripted source of its messages says where
        // the reader leaves it.
        const Copione scritto{.testo = primo, .messaggio = messaggioDi(via, primo.size())};
        EXPECT_EQ(l.resto, primo.substr(dopoCon(scritto, atteso.dopo)) + secondo);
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

TEST_P(Vie, LettrinoSpaziLeggeIMessaggiInteri) {
    // 300 writes of 1,000 bytes of lines, each cut inside a line, then one
    // of 100,000 bytes: where they are messages, each is read whole, however
    // little room the buffer has left and however long it is.
    std::vector<std::string> scritture;
    std::string tutto;
    std::string righe;
    while (righe.size() < 100000) righe += "ciao mondo, Perch\xC3\xA9?\n";
    for (int i = 0; i < 300; ++i) scritture.push_back(righe.substr(i % 7, 1000));
    scritture.push_back(righe.substr(0, 100000));
    for (const std::string& scrittura : scritture) tutto += scrittura;
    const auto atteso = modello::righe(tutto, tutto.size());
    const Lettura l = leggiDa(GetParam(), lettrinoSpazi, scritture);
    escePulito(l.esito);
    EXPECT_EQ(l.esito.uscita, rapporto(atteso.vocali, atteso.consonanti));
    EXPECT_EQ(l.resto, "");
}

TEST_P(Vie, LettrinoLungheLeggeIMessaggiInteri) {
    // One write of 70,000 bytes holding a line of 69,979: where it is a
    // message, a read of 64 KiB of it would lose the rest and the line feed.
    const Via via = GetParam();
    if (via == Via::terminale) GTEST_SKIP() << "a terminal ends with an error, which lettrino-lunghe reports";
    std::string scrittura = "ciao\n" + std::string(69979, 'b') + "\n";
    while (scrittura.size() < 70000) scrittura += "x\n";
    scrittura.resize(70000);
    const Lettura lunghe = leggiDa(via, lettrinoLunghe, {scrittura});
    EXPECT_TRUE(WIFEXITED(lunghe.esito.stato) && WEXITSTATUS(lunghe.esito.stato) == 1) << lunghe.esito.stato;
    EXPECT_EQ(lunghe.esito.uscita, "(standard input):2: 69979 bytes\n");
    EXPECT_EQ(lunghe.esito.errori, "");
    const Lettura spazi = leggiDa(via, lettrinoSpazi, {scrittura});
    escePulito(spazi.esito);
    EXPECT_EQ(spazi.esito.uscita, rapporto(3, 1));  // up to the line
}

TEST_P(Vie, LettrinoSpaziSiFermaPocoOltreLaRigaTroppoLunga) {
    // A line too long, then 4 MiB: line by line the program reads the first
    // 65,536 bytes of the line and no more; from a pipe or a stream socket on
    // more than one CPU, less than 256 KiB more. What it leaves is all there.
    const Via via = GetParam();
    if (aMessaggi(via) || via == Via::terminale) GTEST_SKIP() << "the bytes it leaves are those of its stream";
    const std::string prima = "ciao\n";
    std::string dopo;
    while (dopo.size() < (std::size_t{4} << 20)) dopo += "dopo\n";
    const std::string tutto = prima + std::string(70000, 'b') + "\n" + dopo;
    const Lettura l = leggiDa(via, lettrinoSpazi, {tutto});
    escePulito(l.esito);
    EXPECT_EQ(l.esito.uscita, rapporto(3, 1));
    ASSERT_LE(l.resto.size(), tutto.size());
    const std::size_t letti = tutto.size() - l.resto.size();
    EXPECT_GE(letti, prima.size() + 65536);
    EXPECT_LT(letti, prima.size() + 65536 + (std::size_t{256} << 10));
    if (via == Via::file) {
        EXPECT_EQ(letti, prima.size() + 65536);
    }
    EXPECT_EQ(l.resto, tutto.substr(letti));
}

// Lines past the first buffer, then a line too long, and nothing more while
// the writer keeps the pipe open, as a writer that pauses or waits for an
// answer does: the count ends at that line, as line by line, with no wait
// for more input or for its end.
TEST(Flussi, LettrinoSpaziNonAttendeDopoLaRigaTroppoLunga) {
    std::string dati;
    while (dati.size() < (std::size_t{600} << 10)) dati += "ciao\n";
    const auto righe = static_cast<long long>(dati.size() / 5);
    dati += std::string(70000, 'b') + "\n";
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    fcntl(tubo[1], F_SETFD, FD_CLOEXEC);
    const Avviato figlio = avvia(lettrinoSpazi, [&] { dup2(tubo[0], 0); });
    close(tubo[0]);
    std::thread scrittore([&] { scriviTutto(tubo[1], dati); });
    // The pipe stays open while the program runs, 20 s at most.
    bool finito = false;
    for (int volte = 0; volte < 2000 && !finito; ++volte) {
        siginfo_t come{};
        finito = waitid(P_PID, static_cast<id_t>(figlio.pid), &come, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                 come.si_pid == figlio.pid;
        if (!finito) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    scrittore.join();  // all written, or told by EPIPE that the program has gone
    close(tubo[1]);
    const Esito esito = finisci(figlio);
    EXPECT_TRUE(finito) << "it waited on a pipe still open after a line too long";
    escePulito(esito);
    EXPECT_EQ(esito.uscita, rapporto(3 * righe, righe));
}

TEST_P(Vie, LettrinoLeggeUnMessaggioIntero) {
    // A word of 100,000 letters in one write, longer than the buffer.
    const Lettura l = leggiDa(GetParam(), lettrinoParola, {std::string(100000, 'b') + " resto", "dopo\n"});
    escePulito(l.esito);
    EXPECT_EQ(l.esito.uscita, rapporto(0, 100000));
}

// Three spaces, NUL bytes, letters: the limite-th character falls on the
// fifth letter, and the rest stays.
void scriviFinoAlLimite(int d, std::size_t limite) {
    scriviTutto(d, "   ");
    const std::string zeri(1 << 20, '\0');
    std::size_t scritti = 3;
    while (scritti + zeri.size() <= limite - 5) {
        scriviTutto(d, zeri);
        scritti += zeri.size();
    }
    scriviTutto(d, std::string(limite - 5 - scritti, '\0') + "abcdefghij\n");
}

// As from the file below. Elsewhere than on Linux a pipe cannot be peeked
// at and is read a byte at a time, 2^30 reads that take many minutes: there
// the pipe's case is the reader's own, below.
TEST(Flussi, IlLimiteDiCaratteriDaUnaPipeEDaUnaPresa) {
#ifdef __linux__
    const Via viePerIlLimite[] = {Via::tubo, Via::presa};
#else
    const Via viePerIlLimite[] = {Via::presa};
#endif
    for (const Via via : viePerIlLimite) {
        SCOPED_TRACE(nomeDi(via));
        const Lettura l = leggiDa(via, lettrinoParola, [](int d) { scriviFinoAlLimite(d, std::size_t{1} << 30); });
        escePulito(l.esito);
        EXPECT_EQ(l.esito.uscita, rapporto(2, 3));
        EXPECT_EQ(l.resto, "fghij\n");
    }
}

// The word reader's limit, made small, through a real pipe.
TEST(Flussi, IlLimiteDiCaratteriDaUnaPipeNelLettore) {
    constexpr std::int64_t limite = std::int64_t{1} << 20;
    int coppia[2];
    ASSERT_EQ(pipe(coppia), 0);
    std::thread scrittore([&] {
        scriviFinoAlLimite(coppia[1], limite);
        close(coppia[1]);
    });
    lettrino::Descrittore ingresso{coppia[0]};
    lettrino::Conteggio parola;
    const bool letta = lettrino::leggiParola(
        ingresso, [&](std::string_view s) { parola += lettrino::contaLettrino(s); }, lettrino::Confini{.caratteri = limite});
    const std::string resto = leggiFinoAllaFine(coppia[0]);
    scrittore.join();
    close(coppia[0]);
    EXPECT_TRUE(letta);
    EXPECT_EQ(parola.vocali, 2);
    EXPECT_EQ(parola.consonanti, 3);
    EXPECT_EQ(resto, "fghij\n");
}

const Via vie[] = {
    Via::file,          Via::tubo, Via::presa, Via::terminale, Via::presaAPacchetti, Via::presaADatagrammi,
#ifdef __linux__
    Via::tuboAPacchetti
#endif
};

INSTANTIATE_TEST_SUITE_P(Ogni, Vie, testing::ValuesIn(vie),
                         [](const testing::TestParamInfo<Via>& info) { return std::string(nomeDi(info.param)); });

// The counts of a report.
lettrino::Conteggio contiDi(const std::string& rapporto) {
    long long vocali = -1;
    long long consonanti = -1;
    EXPECT_EQ(std::sscanf(rapporto.c_str(), "Vocali: %lld \nConsonanti: %lld\n", &vocali, &consonanti), 2) << rapporto;
    return {vocali, consonanti};
}

// A pipe (coppia[0] read, coppia[1] written) or a stream socket.
void apri(Via via, int coppia[2]) {
    if (via == Via::presa) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, coppia), 0);
    } else {
        ASSERT_EQ(pipe(coppia), 0);
    }
    fcntl(coppia[1], F_SETFD, FD_CLOEXEC);
}

void chiudiScrittura(Via via, int coppia[2]) {
    if (via == Via::presa) {
        shutdown(coppia[1], SHUT_WR);
    } else {
        close(coppia[1]);
    }
}

// Two lettrino on one pipe or socket, and a reader after them: each byte
// goes to one of the three, as it would with readers of single bytes, so
// the letters they count add up to those of the input (words whose counts
// differ, so that a word counted twice and one lost show).
TEST(Condivisi, DueLettrinoSullaStessaPipe) {
    const std::string ingresso = "uno tre quattro cinque\n";
    const auto tutte = modello::conta(ingresso);
    for (const Via via : {Via::tubo, Via::presa}) {
        for (int volta = 0; volta < 2; ++volta) {
            SCOPED_TRACE(testing::Message() << nomeDi(via) << ", run " << volta);
            int coppia[2];
            apri(via, coppia);
            const auto prepara = [&] { dup2(coppia[0], 0); };
            const Avviato primo = avvia(lettrinoParola, prepara);
            const Avviato secondo = avvia(lettrinoParola, prepara);
            // The input comes once both wait for it, and stays open a while,
            // as with (printf ...; sleep 0.2) |.
            std::thread chiusura([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                scriviTutto(coppia[1], ingresso);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                chiudiScrittura(via, coppia);
            });
            const Esito a = finisci(primo);
            const Esito b = finisci(secondo);
            chiusura.join();
            const auto resto = modello::conta(leggiFinoAllaFine(coppia[0]));
            close(coppia[0]);
            if (via == Via::presa) close(coppia[1]);
            escePulito(a);
            escePulito(b);
            const auto contiA = contiDi(a.uscita);
            const auto contiB = contiDi(b.uscita);
            EXPECT_EQ(contiA.vocali + contiB.vocali + resto.vocali, tutte.vocali);
            EXPECT_EQ(contiA.consonanti + contiB.consonanti + resto.consonanti, tutte.consonanti);
        }
    }
}

// lettrino beside a reader of single bytes on the same pipe or socket: for
// a word within the bytes it reads singly, the letters add up; for a longer
// one, it counts no letter the other reader took, and may take some past
// its word that nobody counts.
TEST(Condivisi, AccantoAUnLettoreDiByteSingoli) {
    for (const Via via : {Via::tubo, Via::presa}) {
        for (const std::size_t lunga : {std::size_t{2000}, std::size_t{150000}}) {
            SCOPED_TRACE(testing::Message() << nomeDi(via) << ", a word of " << lunga);
            const std::string ingresso = std::string(lunga, 'a') + " resto\n";
            const auto tutte = modello::conta(ingresso);
            int coppia[2];
            apri(via, coppia);
            std::thread scrittore([&] {
                scriviTutto(coppia[1], ingresso);
                chiudiScrittura(via, coppia);
            });
            std::string presi;
            std::thread altro([&] {
                char b;
                while (read(coppia[0], &b, 1) == 1) presi += b;
            });
            const Esito esito = eseguiDa(lettrinoParola, coppia[0]);
            scrittore.join();
            altro.join();
            close(coppia[0]);
            if (via == Via::presa) close(coppia[1]);
            escePulito(esito);
            const auto contati = contiDi(esito.uscita);
            const auto altri = modello::conta(presi);
            if (lunga < 4096) {
                EXPECT_EQ(contati.vocali + altri.vocali, tutte.vocali);
                EXPECT_EQ(contati.consonanti + altri.consonanti, tutte.consonanti);
            } else {
                EXPECT_LE(contati.vocali + altri.vocali, tutte.vocali);
                EXPECT_LE(contati.consonanti + altri.consonanti, tutte.consonanti);
            }
        }
    }
}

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

TEST(Guasti, UnAltroLettoreTraLoSguardoELaLettura) {
    // The preloaded library takes bytes of the pipe or socket just after
    // lettrino first peeks at it, past the bytes it reads singly: lettrino
    // counts the word of the bytes it consumed, takes no byte past the white
    // space that ends it but those of the read that took it, and the end of
    // the input there is no failure. Everything is written first, so that
    // each peek sees all the pipe holds.
    const std::size_t singoli = 4096;
    struct Caso {
        std::string ingresso;
        std::size_t furto;
        long long vocali;
        long long consonanti;
        std::string resto;      // what the next reader gets, or its end
        std::size_t oltre = 0;  // bytes of it that lettrino may take: those of one read
    };
    const Caso casi[] = {
        {std::string(10000, 'a') + " ", 1, 9999, 0, ""},
        {std::string(10000, 'a') + " " + std::string(20000, 'b'), 1, 9999, 0, std::string(20000, 'b')},
        {std::string(70000, 'a') + " " + std::string(300000, 'b'), 4096, 70000 - 4096, 0, std::string(300000, 'b'),
         65535},
        {std::string(singoli, 'a') + " " + std::string(10, 'b'), 1, singoli, 10, ""},
        {std::string(5000, 'a'), 2000, singoli, 0, ""},
    };
    for (const Via via : {Via::tubo, Via::presa}) {
        for (const Caso& caso : casi) {
            SCOPED_TRACE(testing::Message()
                         << nomeDi(via) << ", " << caso.ingresso.size() << " bytes, " << caso.furto << " taken");
            int coppia[2];
            apri(via, coppia);
            const int grande = 1 << 20;
            if (via == Via::presa) {
                setsockopt(coppia[1], SOL_SOCKET, SO_SNDBUF, &grande, sizeof grande);
            } else {
                ASSERT_GE(fcntl(coppia[1], F_SETPIPE_SZ, grande), grande);
            }
            scriviTutto(coppia[1], caso.ingresso);
            chiudiScrittura(via, coppia);
            const std::string furto = std::to_string(caso.furto);
            const Esito esito = eseguiConGuasto(lettrinoParola, "furto", [&] {
                dup2(coppia[0], 0);
                setenv("LETTRINO_FURTO", furto.c_str(), 1);
            });
            const std::string resto = leggiFinoAllaFine(coppia[0]);
            close(coppia[0]);
            if (via == Via::presa) close(coppia[1]);
            escePulito(esito);
            EXPECT_EQ(esito.uscita, rapporto(caso.vocali, caso.consonanti));
            EXPECT_TRUE(caso.resto.ends_with(resto)) << resto.size();
            EXPECT_LE(caso.resto.size() - std::min(resto.size(), caso.resto.size()), caso.oltre);
        }
    }
}

TEST(Guasti, UnTeeCheNonCopiaNullaNonEIlFineDelTubo) {
    // Linux's tee answers 0, as at the end of the input, also when another
    // reader empties the pipe between tee's wait for data and its copy, its
    // writer still there; the preloaded library makes the first peek past
    // the bytes read singly do so. The input has not ended: lettrino reads
    // on to the white space that ends its word, or to the real end.
    const std::string parola(10000, 'a');
    const struct {
        std::string ingresso;
        std::string resto;
    } casi[] = {{parola + " bbb", "bbb"}, {parola, ""}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.ingresso.size());
        int tubo[2];
        ASSERT_EQ(pipe(tubo), 0);
        ASSERT_GE(fcntl(tubo[1], F_SETPIPE_SZ, 1 << 20), 1 << 20);
        scriviTutto(tubo[1], caso.ingresso);
        close(tubo[1]);
        const Esito esito = eseguiConGuasto(lettrinoParola, "teevuoto", [&] { dup2(tubo[0], 0); });
        const std::string resto = leggiFinoAllaFine(tubo[0]);
        close(tubo[0]);
        escePulito(esito);
        EXPECT_EQ(esito.uscita, rapporto(static_cast<long long>(parola.size()), 0));
        EXPECT_TRUE(resto == caso.resto) << resto.size() << " bytes left";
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

// Under a limit on the address space, from where the programs can no
// longer be loaded to where they no longer lack memory: whatever they
// cannot have, they make do with less and report the same counts, silent,
// with status 0. A limit too small even to load the program ends it before
// main, with the loader's 127. Address sanitizers and an emulator need far
// more address space than the program.
#if defined(__SANITIZE_ADDRESS__) || defined(LETTRINO_EMULATORE)
#define LETTRINO_SENZA_LIMITI 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LETTRINO_SENZA_LIMITI 1
#endif
#endif

TEST(Memoria, SenzaMemoriaSiFaConMeno) {
#ifdef LETTRINO_SENZA_LIMITI
    GTEST_SKIP() << "sanitizers and emulators need more address space";
#else
    std::string righe;
    while (righe.size() < 200000) righe += "ciao mondo, Perch\xC3\xA9?\n";
    const auto tutte = modello::righe(righe, righe.size());
    const FileTemporaneo file(righe);
    struct Caso {
        std::string programma;
        bool daTubo;  // else from the file
        std::string atteso;
    };
    const Caso casi[] = {
        {lettrinoParola, true, rapporto(3, 1)},
        {lettrinoParola, false, rapporto(3, 1)},
        {lettrinoSpazi, true, rapporto(tutte.vocali, tutte.consonanti)},
        {lettrinoSpazi, false, rapporto(tutte.vocali, tutte.consonanti)},
    };
    const auto sotto = [&](const Caso& caso, rlim_t limite) {
        int tubo[2] = {-1, -1};
        if (caso.daTubo) {
            EXPECT_EQ(pipe(tubo), 0);
            fcntl(tubo[1], F_SETFD, FD_CLOEXEC);
        }
        std::thread scrittore([&] {
            if (!caso.daTubo) return;
            scriviTutto(tubo[1], righe);
            close(tubo[1]);
        });
        lseek(file.descrittore, 0, SEEK_SET);
        const Esito esito = esegui(caso.programma, [&] {
            dup2(caso.daTubo ? tubo[0] : file.descrittore, 0);
            const rlimit spazio{limite, limite};
            setrlimit(RLIMIT_AS, &spazio);
        });
        if (caso.daTubo) close(tubo[0]);  // a writer still blocked now fails and ends
        scrittore.join();
        return esito;
    };
    const auto caricato = [](const Esito& esito) {
        return !(WIFEXITED(esito.stato) && WEXITSTATUS(esito.stato) == 127);
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.programma + (caso.daTubo ? " from a pipe" : " from a file"));
        // The least limit the program loads under, to 4 KiB.
        rlim_t basso = 256 << 10;
        rlim_t alto = 64 << 20;
        ASSERT_TRUE(caricato(sotto(caso, alto)));
        while (alto - basso > 4096) {
            const rlim_t mezzo = (basso + alto) / 2 / 4096 * 4096;
            (caricato(sotto(caso, mezzo)) ? alto : basso) = mezzo;
        }
        for (rlim_t limite = alto; limite < alto + (rlim_t{1536} << 10); limite += 8192) {
            const Esito esito = sotto(caso, limite);
            if (!caricato(esito)) continue;  // the loader failed, in a later step
            escePulito(esito);
            EXPECT_EQ(esito.uscita, caso.atteso) << limite / 1024 << " KiB";
        }
    }
#endif
}

}  // namespace
