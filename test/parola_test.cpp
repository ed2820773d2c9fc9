#include "parola.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "conta.hpp"
#include "copione.hpp"

namespace {

using namespace std::string_literals;

struct CasoParola {
    std::string ingresso;
    std::string parola;
    std::size_t dopo;  // where the stream stands afterwards
};

// The word as the reader hands it over, or nullopt for a failed read. Every
// piece must be whole characters, so that counting the pieces one by one
// gives the counts of the word.
std::optional<std::string> parolaDa(Copione& sorgente, std::int64_t limite = lettrino::limiteParola) {
    std::string parola;
    lettrino::Conteggio aPezzi;
    const bool letta = lettrino::leggiParola(
        sorgente,
        [&](std::string_view pezzo) {
            parola += pezzo;
            aPezzi += lettrino::contaLettrino(pezzo);
        },
        limite);
    const auto intera = lettrino::contaLettrino(parola);
    EXPECT_EQ(aPezzi.vocali, intera.vocali);
    EXPECT_EQ(aPezzi.consonanti, intera.consonanti);
    if (!letta) return std::nullopt;
    return parola;
}

// A way of reading the source: its mode, the most a read or peek hands out,
// and the size of its messages if it has any.
struct Via {
    lettrino::Modo modo;
    std::size_t perLettura;
    std::size_t messaggio = 0;
};

std::string nomeDi(const Via& via) {
    const char* nomi[] = {"aByte", "aBlocchi", "aMessaggi", "sbirciandoTubo", "sbirciandoPresa"};
    return std::string(nomi[static_cast<int>(via.modo)]) + " perLettura=" + std::to_string(via.perLettura) +
           " messaggio=" + std::to_string(via.messaggio);
}

constexpr std::size_t molti = std::size_t{1} << 20;

// Every way the word reader reads: a byte at a time; a file in blocks, a
// pipe or a socket peeked at, whatever each read hands out; messages of one
// byte, a few, or more than a window holds; a pipe of packets.
const Via vie[] = {
    {lettrino::Modo::aByte, 1},
    {lettrino::Modo::aBlocchi, 1},
    {lettrino::Modo::aBlocchi, 3},
    {lettrino::Modo::aBlocchi, molti},
    {lettrino::Modo::sbirciandoTubo, 1},
    {lettrino::Modo::sbirciandoTubo, 3},
    {lettrino::Modo::sbirciandoTubo, molti},
    {lettrino::Modo::sbirciandoPresa, 3},
    {lettrino::Modo::sbirciandoPresa, molti},
    {lettrino::Modo::aMessaggi, molti, 1},
    {lettrino::Modo::aMessaggi, molti, 5},
    {lettrino::Modo::aMessaggi, molti, 30000},
    {lettrino::Modo::sbirciandoTubo, molti, 5},
};

// Where the stream stands after a reader of single bytes stopped at dopo:
// with messages, at the end of the one that holds the last byte it took.
std::size_t dopoCon(const Via& via, std::size_t dopo, std::size_t dimensione) {
    if (via.messaggio == 0 || dopo == 0) return dopo;
    return std::min(dimensione, (dopo + via.messaggio - 1) / via.messaggio * via.messaggio);
}

// Every way of reading must leave the word and the position a reader of
// single bytes leaves, whatever the reads hand out.
void verifica(const CasoParola& caso, std::int64_t limite = lettrino::limiteParola) {
    SCOPED_TRACE(testing::PrintToString(caso.ingresso.substr(0, 40)));
    for (const Via& via : vie) {
        SCOPED_TRACE(nomeDi(via));
        Copione sorgente{
            .testo = caso.ingresso, .perLettura = via.perLettura, .modo = via.modo, .messaggio = via.messaggio};
        EXPECT_EQ(parolaDa(sorgente, limite), caso.parola);
        EXPECT_EQ(sorgente.posizione, dopoCon(via, caso.dopo, caso.ingresso.size()));
        EXPECT_EQ(sorgente.disallineate, 0U) << "a block read O_DIRECT would refuse";
        if (via.modo == lettrino::Modo::aByte) {
            EXPECT_LE(sorgente.richiestaMassima, 1U) << "reads ahead of the word";
        }
    }
}

TEST(Parola, PrimaParolaESoloLei) {
    const CasoParola casi[] = {
        {"ciao mondo\n", "ciao", 5},
        {"\n\t   Perché", "Perché", 12},
        {"l'uomo", "l'uomo", 6},
        {"uno due", "uno", 4},
        {"", "", 0},
        {"\n\n\n", "", 3},
        {" \v\f\r\t", "", 5},
        {"ciao\u200Bmondo", "ciao\u200Bmondo", 12},
        {"ciao\u180E\uFEFFmondo x", "ciao\u180E\uFEFFmondo", 16},
        {"\xC2\xA0\xC2\xA0x y", "x", 6},
        {"a\0b c"s, "a\0b"s, 4},
    };
    for (const auto& caso : casi) verifica(caso);
}

TEST(Parola, OgniSpazioChiudeLaParola) {
    const char32_t spazi[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                              0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                              0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char32_t spazio : spazi) {
        std::string codifica;
        if (spazio < 0x80) {
            codifica = std::string(1, static_cast<char>(spazio));
        } else if (spazio < 0x800) {
            codifica = {static_cast<char>(0xC0 | (spazio >> 6)), static_cast<char>(0x80 | (spazio & 0x3F))};
        } else {
            codifica = {static_cast<char>(0xE0 | (spazio >> 12)), static_cast<char>(0x80 | ((spazio >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (spazio & 0x3F))};
        }
        verifica({"ciao" + codifica + "mondo", "ciao", 4 + codifica.size()});
        verifica({codifica + "mondo" + codifica, "mondo", 5 + 2 * codifica.size()});
    }
    // Near misses of the lead bytes of white space are not white space.
    for (const std::string quasi : {"\xC2\xA1", "\xE1\x9A\x81", "\xE2\x80\x8B", "\xE2\x81\x9E", "\xE3\x80\x81"}) {
        verifica({"a" + quasi + "b c", "a" + quasi + "b", quasi.size() + 3});
    }
}

TEST(Parola, ByteMalformatiRestanoNellaParola) {
    const CasoParola casi[] = {
        {"ab\xE2 cd", "ab\xE2", 4},
        {"ab\xE2\x80", "ab\xE2\x80", 4},
        {"x\xE2\x80"
         "A y",
         "x\xE2\x80"
         "A",
         5},
        // A space cut short is no space.
        {"x\xE2\x80 y", "x\xE2\x80", 4},
        {"x\xE3\x80", "x\xE3\x80", 3},
        {"\xC2 x", "\xC2", 2},
        {"\xFF\xFE", "\xFF\xFE", 2},
    };
    for (const auto& caso : casi) verifica(caso);
}

TEST(Parola, IlLimiteContaICaratteriSpaziInclusi) {
    verifica({"abcdef", "abc", 3}, 3);
    verifica({"  abcdef", "ab", 4}, 4);
    verifica({"   x", "", 2}, 2);
    verifica({"aé b", "aé", 3}, 2);
    verifica({"abc def", "abc", 3}, 3);
    verifica({"abc def", "abc", 4}, 4);
    // The last character broke off at the byte after it, which deciding so
    // consumed: the block reader gives back only what lies beyond.
    verifica({"ab\xE2x", "ab\xE2", 4}, 3);
    verifica({"ab\xE2\x80x", "ab\xE2", 5}, 3);
    // The lead byte looked two bytes ahead; the limit falls on the next one.
    verifica({"a\xE2\x80x", "a\xE2\x80", 4}, 3);
    // F4 looked three bytes ahead, past the stray bytes after it, however
    // the block reader takes those (found by fuzzing).
    verifica({"a\xF4\x82\x82x y", "a\xF4\x82\x82", 5}, 4);
}

TEST(Parola, LimiteInUnaParolaLunga) {
    // Long enough for several blocks, so the limit falls where the block
    // reader counts lazily; mixed widths and malformed bytes on the way.
    std::string testo;
    for (int i = 0; i < 40000; ++i) testo += i % 7 == 0 ? "\xE2\x82" : i % 3 == 0 ? "é" : i % 5 == 0 ? "中" : "a";
    const std::string ingresso = testo + " resto";
    const auto* p = reinterpret_cast<const unsigned char*>(ingresso.data());
    const auto caratteri = static_cast<std::int64_t>(lettrino::nucleoScelto().contaCaratteri(p, testo.size()));
    for (const std::int64_t limite :
         {std::int64_t{1}, std::int64_t{1000}, std::int64_t{39999}, caratteri - 1, caratteri}) {
        SCOPED_TRACE(limite);
        // The first limite characters by plain decoding, and how far
        // deciding them looked.
        std::size_t fine = 0;
        std::size_t visto = 0;
        for (std::int64_t i = 0; i < limite; ++i) {
            const auto c = lettrino::decodifica(p + fine, ingresso.size() - fine);
            visto = std::max(visto, fine + c.esaminati);
            fine += c.lunghezza;
        }
        verifica({ingresso, ingresso.substr(0, fine), std::max(fine, visto)}, limite);
    }
}

TEST(Parola, LettureInterrotteOSenzaDatiSiRipetono) {
    for (const int errore : {EINTR, EAGAIN, EWOULDBLOCK}) {
        for (const Via& via : vie) {
            SCOPED_TRACE(nomeDi(via));
            if (via.messaggio > 0) continue;
            Copione sorgente{.testo = "  ciao mondo",
                             .perLettura = std::min<std::size_t>(via.perLettura, 2),
                             .errori = {{0, errore}, {3, errore}},
                             .modo = via.modo};
            EXPECT_EQ(parolaDa(sorgente), "ciao");
            EXPECT_EQ(sorgente.posizione, 7U);
            EXPECT_EQ(sorgente.attese, errore == EINTR ? 0U : 2U);
        }
    }
}

TEST(Parola, SenzaDatiSuUnaSorgenteBloccanteEUnErrore) {
    // EAGAIN where waiting cannot help is the fault it is, as for cat.
    for (const Via& via : vie) {
        SCOPED_TRACE(nomeDi(via));
        Copione sorgente{.testo = "ciao mondo", .errori = {{0, EAGAIN}}, .modo = via.modo, .bloccante = true};
        EXPECT_EQ(parolaDa(sorgente), std::nullopt);
        EXPECT_EQ(sorgente.attese, 1U);
    }
}

TEST(Parola, UnErroreAbbandonaLaParola) {
    for (const Via& via : vie) {
        SCOPED_TRACE(nomeDi(via));
        if (via.messaggio > 0) continue;
        // Peeking and consuming are two reads per step.
        const std::size_t passo = lettrino::sbirciando(via.modo) ? 2 : 1;
        for (const std::size_t lettura : {0, 1, 3, 4}) {
            Copione sorgente{
                .testo = "ciao mondo", .perLettura = 1, .errori = {{lettura * passo, EIO}}, .modo = via.modo};
            EXPECT_EQ(parolaDa(sorgente), std::nullopt) << lettura;
        }
        // An error after the word was read changes nothing.
        Copione sorgente{.testo = "ciao mondo", .perLettura = 1, .errori = {{5 * passo + 1, EIO}}, .modo = via.modo};
        EXPECT_EQ(parolaDa(sorgente), "ciao");
    }
}

TEST(Parola, UnRiavvolgimentoFallitoAbbandonaLaParola) {
    // The probe said the file seeks, the seek back failed: what follows the
    // word is gone for the next reader, and the word is reported lost.
    Copione sorgente{.testo = "ciao mondo", .modo = lettrino::Modo::aBlocchi, .riavvolgiFallisce = true};
    EXPECT_EQ(parolaDa(sorgente), std::nullopt);
    // Nothing to give back: nothing to fail.
    Copione finita{.testo = "  ciao", .modo = lettrino::Modo::aBlocchi, .riavvolgiFallisce = true};
    EXPECT_EQ(parolaDa(finita), "ciao");
}

TEST(Parola, SeNonSiPuoSbirciareSiLeggeUnByteAllaVolta) {
    // No pipe for tee to copy into: read on a byte at a time, where peeking
    // left off.
    for (const std::size_t quando : {0, 2}) {
        Copione sorgente{.testo = "  ciao mondo",
                         .perLettura = 4,
                         .errori = {{quando, ENOTSUP}},
                         .modo = lettrino::Modo::sbirciandoTubo};
        EXPECT_EQ(parolaDa(sorgente), "ciao") << quando;
        EXPECT_EQ(sorgente.posizione, 7U) << quando;
    }
}

TEST(Flusso, IlModoDiLetturaDaCioCheIlDescrittoreSaFare) {
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    int flusso[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, flusso), 0);
    int pacchetti[2];  // no such Unix sockets on macOS: datagrams again
#ifdef __linux__
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pacchetti), 0);
#else
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, pacchetti), 0);
#endif
    int datagrammi[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagrammi), 0);
    const int nulla = open("/dev/null", O_RDONLY);
    char percorso[] = "/tmp/lettrino-modo-XXXXXX";
    const int file = mkstemp(percorso);
    unlink(percorso);
    const std::pair<int, lettrino::Modo> casi[] = {
#ifdef __linux__
        {tubo[0], lettrino::Modo::sbirciandoTubo},
#else
        {tubo[0], lettrino::Modo::aByte},
#endif
        {flusso[0], lettrino::Modo::sbirciandoPresa},
        {pacchetti[0], lettrino::Modo::aMessaggi},
        {datagrammi[0], lettrino::Modo::aMessaggi},
        {nulla, lettrino::Modo::aByte},
        {file, lettrino::Modo::aBlocchi},
        {-1, lettrino::Modo::aByte},
    };
    for (const auto& [numero, modo] : casi) {
        EXPECT_EQ(lettrino::modoDiLettura(lettrino::Descrittore{numero}), modo) << numero;
    }
    // Peeking leaves the bytes where they were.
    ASSERT_EQ(write(tubo[1], "ciao", 4), 4);
    ASSERT_EQ(write(flusso[1], "ciao", 4), 4);
    for (const auto& [numero, modo] : {casi[0], casi[1]}) {
        if (!lettrino::sbirciando(modo)) continue;
        char visti[8] = {};
        EXPECT_EQ(lettrino::sbircia(lettrino::Descrittore{numero}, modo, visti, sizeof visti), 4);
        EXPECT_EQ(read(numero, visti + 4, 4), 4);
        EXPECT_EQ(std::string(visti, 8), "ciaociao");
    }
    for (const int d : {tubo[0], tubo[1], flusso[0], flusso[1], pacchetti[0], pacchetti[1], datagrammi[0],
                        datagrammi[1], nulla, file}) {
        close(d);
    }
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

TEST(Parola, UnDescrittoreChiusoNonDaParola) {
    lettrino::Descrittore chiuso{-1};
    EXPECT_FALSE(lettrino::leggiParola(chiuso, [](std::string_view) {}));
}

}  // namespace

namespace {

TEST(Parola, LunghiTrattiDiLettereChePotrebberoEssereSpazi) {
    // Letters and near misses whose lead bytes may start white space, in
    // runs long enough for the chunked scan, then each kind of white space
    // at every offset within a chunk.
    const std::string lettere[] = {"\xE3\x81\x82", "\xE3\x82\xAB", "\xC2\xAA", "\xE1\x9A\x81", "\xE2\x80\x8B",
                                   "\xE2\x81\x9E", "\xE3\x80\x81", "a",        "\xE4\xB8\xAD"};
    const std::string spazi[] = {" ",
                                 "\n",
                                 "\xC2\x85",
                                 "\xC2\xA0",
                                 "\xE1\x9A\x80",
                                 "\xE2\x80\x80",
                                 "\xE2\x80\x8A",
                                 "\xE2\x80\xA8",
                                 "\xE2\x80\xAF",
                                 "\xE2\x81\x9F",
                                 "\xE3\x80\x80"};
    for (const std::string& lettera : lettere) {
        for (const std::string& spazio : spazi) {
            for (std::size_t n = 60; n < 100; n += 7) {
                std::string parola;
                for (std::size_t i = 0; i < n; ++i) parola += lettera;
                verifica({parola + spazio + "resto", parola, parola.size() + spazio.size()});
                // Cut short by the end of the input: no white space.
                verifica({parola + spazio.substr(0, spazio.size() - 1), parola + spazio.substr(0, spazio.size() - 1),
                          parola.size() + spazio.size() - 1});
            }
        }
    }
}

}  // namespace

namespace {

TEST(Parola, LunghiTrattiDiAsciiStampabile) {
    // Printable ASCII goes a chunk at a time: words about a chunk's length,
    // control bytes and DEL inside, every kind of white space after, and the
    // limit anywhere in them.
    for (const std::size_t n : {127U, 128U, 129U, 255U, 256U, 300U, 1000U}) {
        for (const std::string& dentro :
             {std::string(), std::string("\x01"), std::string("\x7F"), std::string(1, '\0')}) {
            std::string parola;
            for (std::size_t i = 0; i < n; ++i) parola += static_cast<char>('!' + i % 94);
            if (!dentro.empty()) parola[n / 2] = dentro[0];
            for (const std::string spazio : {" ", "\t", "\r", "\xC2\xA0", "\xE3\x80\x80"}) {
                verifica({parola + spazio + "resto", parola, n + spazio.size()});
            }
            for (const std::size_t limite : {std::size_t{1}, std::size_t{127}, std::size_t{128}, n - 1, n, n + 1}) {
                const std::string ingresso = parola + " resto";
                verifica({ingresso, parola.substr(0, std::min(limite, n)), std::min(limite, n + 1)},
                         static_cast<std::int64_t>(limite));
            }
        }
    }
}

}  // namespace
