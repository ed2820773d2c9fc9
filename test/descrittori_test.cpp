// The reads, waits and checks of descriptors that the readers build on:
// how each kind of descriptor is read (flusso.cpp), and the positioned
// reads of a regular file (file.cpp).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file.hpp"
#include "flusso.hpp"

namespace {

TEST(Flusso, IlModoDiLetturaDaCioCheIlDescrittoreSaFare) {
    // A pipe's mode needs its first byte: the writer's end alone tells
    // whether it writes packets.
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    ASSERT_EQ(write(tubo[1], "ciao", 4), 4);
    int flusso[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, flusso), 0);
    ASSERT_EQ(write(flusso[1], "ciao", 4), 4);
    int pacchetti[2];  // no such Unix sockets on macOS: datagrams again
#ifdef __linux__
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pacchetti), 0);
    int tuboDiretto[2];
    ASSERT_EQ(pipe2(tuboDiretto, O_DIRECT), 0);
    ASSERT_EQ(write(tuboDiretto[1], "ciao", 4), 4);
    int scrittoreDiretto[2];
    ASSERT_EQ(pipe(scrittoreDiretto), 0);
    ASSERT_EQ(fcntl(scrittoreDiretto[1], F_SETFL, O_DIRECT), 0);
    ASSERT_EQ(write(scrittoreDiretto[1], "ciao", 4), 4);
    int tuboVuoto[2];  // no writer: the end of the input, a plain pipe
    ASSERT_EQ(pipe(tuboVuoto), 0);
    close(tuboVuoto[1]);
#else
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, pacchetti), 0);
#endif
    int datagrammi[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagrammi), 0);
    const int nulla = open("/dev/null", O_RDONLY);
    char percorso[] = "/tmp/lettrino-accesso-XXXXXX";
    const int file = mkstemp(percorso);
    unlink(percorso);
    const std::pair<int, lettrino::Accesso> casi[] = {
#ifdef __linux__
        {tubo[0], lettrino::Accesso::sbirciandoTubo},
        {tuboDiretto[0], lettrino::Accesso::aMessaggi},
        {scrittoreDiretto[0], lettrino::Accesso::aMessaggi},
        {tuboVuoto[0], lettrino::Accesso::sbirciandoTubo},
#else
        {tubo[0], lettrino::Accesso::aByte},
#endif
        {flusso[0], lettrino::Accesso::sbirciandoPresa},
        {pacchetti[0], lettrino::Accesso::aMessaggi},
        {datagrammi[0], lettrino::Accesso::aMessaggi},
        {nulla, lettrino::Accesso::aByte},
        {file, lettrino::Accesso::aBlocchi},
        {-1, lettrino::Accesso::aByte},
    };
    for (const auto& [numero, accesso] : casi) {
        EXPECT_EQ(lettrino::accessoAdatto(lettrino::Descrittore{numero}), accesso) << numero;
    }
    // Neither telling the access nor peeking takes a byte.
    for (const int numero : {tubo[0], flusso[0]}) {
        const lettrino::Accesso accesso = lettrino::accessoAdatto(lettrino::Descrittore{numero});
        if (!lettrino::sbirciando(accesso)) continue;
        char visti[8] = {};
        EXPECT_EQ(lettrino::sbircia(lettrino::Descrittore{numero}, accesso, visti, sizeof visti), 4);
        EXPECT_EQ(read(numero, visti + 4, 4), 4);
        EXPECT_EQ(std::string(visti, 8), "ciaociao");
    }
    std::vector<int> aperti = {tubo[0],      tubo[1],       flusso[0],     flusso[1], pacchetti[0],
                               pacchetti[1], datagrammi[0], datagrammi[1], nulla,     file};
#ifdef __linux__
    for (const int d : {tuboDiretto[0], tuboDiretto[1], scrittoreDiretto[0], scrittoreDiretto[1], tuboVuoto[0]}) {
        aperti.push_back(d);
    }
#endif
    for (const int d : aperti) close(d);
}

#ifdef __linux__
TEST(Flusso, UnTuboAPacchettiSiRiconosceAlPrimoByte) {
    // The mode of a pipe whose first packet comes later: telling it waits.
    int tubo[2];
    ASSERT_EQ(pipe2(tubo, O_DIRECT), 0);
    std::thread scrittore([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(tubo[1], "ciao", 4), 4);
    });
    EXPECT_EQ(lettrino::accessoAdatto(lettrino::Descrittore{tubo[0]}), lettrino::Accesso::aMessaggi);
    scrittore.join();
    close(tubo[0]);
    close(tubo[1]);
}
#endif

TEST(Flusso, LaMisuraDiUnMessaggioNonLoConsuma) {
    // Longer than the room given, and than 64 KiB: its whole length where
    // the system tells it, else more than the room; the message stays.
    for (const int tipo : {SOCK_DGRAM,
#ifdef __linux__
                           SOCK_SEQPACKET
#endif
         }) {
        int coppia[2];
        ASSERT_EQ(socketpair(AF_UNIX, tipo, 0, coppia), 0);
        const int grande = 1 << 20;
        setsockopt(coppia[1], SOL_SOCKET, SO_SNDBUF, &grande, sizeof grande);
        const std::string messaggio(100000, 'b');
        ASSERT_EQ(send(coppia[1], messaggio.data(), messaggio.size(), 0), static_cast<ssize_t>(messaggio.size()));
        std::vector<char> stanza(messaggio.size());
        const ssize_t corta = lettrino::misuraMessaggio(lettrino::Descrittore{coppia[0]}, stanza.data(), 1000);
#ifdef __linux__
        EXPECT_EQ(corta, static_cast<ssize_t>(messaggio.size()));
#else
        EXPECT_GT(corta, 1000);
#endif
        EXPECT_EQ(lettrino::misuraMessaggio(lettrino::Descrittore{coppia[0]}, stanza.data(), stanza.size()),
                  static_cast<ssize_t>(messaggio.size()));
        EXPECT_EQ(read(coppia[0], stanza.data(), stanza.size()), static_cast<ssize_t>(messaggio.size()));
        close(coppia[0]);
        close(coppia[1]);
    }
#ifdef __linux__
    // A pipe's packets: at most a page each.
    int tubo[2];
    ASSERT_EQ(pipe2(tubo, O_DIRECT), 0);
    char stanza[8];
    EXPECT_EQ(lettrino::misuraMessaggio(lettrino::Descrittore{tubo[0]}, stanza, sizeof stanza), sysconf(_SC_PAGESIZE));
    close(tubo[0]);
    close(tubo[1]);
#endif
}

TEST(Flusso, SoloUnDescrittoreNonBloccanteSiAttende) {
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    // Blocking: EAGAIN from it is a fault, and attendi says so at once.
    errno = 0;
    EXPECT_FALSE(lettrino::attendi(lettrino::Descrittore{tubo[0]}));
    EXPECT_EQ(errno, EAGAIN);
    // Non-blocking, with data: ready.
    fcntl(tubo[0], F_SETFL, O_NONBLOCK);
    ASSERT_EQ(write(tubo[1], "x", 1), 1);
    EXPECT_TRUE(lettrino::attendi(lettrino::Descrittore{tubo[0]}));
    close(tubo[0]);
    close(tubo[1]);
}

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
