#include "parola.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "conta.hpp"
#include "copione.hpp"
#include "modello.hpp"

namespace {

using namespace std::string_literals;

struct CasoParola {
    std::string ingresso;
    std::string parola;
    std::size_t dopo;  // where the stream stands afterwards
};

// The word as the reader hands it over, or nullopt for a failed read. Every
// piece must be whole characters, so that counting the pieces one by one
// gives the counts of the word, and every piece bytes the reads took.
std::optional<std::string> parolaDa(Copione& sorgente, const lettrino::Confini& confini = {}) {
    std::string parola;
    lettrino::Conteggio aPezzi;
    const bool letta = lettrino::leggiParola(
        sorgente,
        [&](std::string_view pezzo) {
            parola += pezzo;
            aPezzi += lettrino::contaLettrino(pezzo);
        },
        confini);
    const auto intera = lettrino::contaLettrino(parola);
    EXPECT_EQ(aPezzi.vocali, intera.vocali);
    EXPECT_EQ(aPezzi.consonanti, intera.consonanti);
    if (!letta) return std::nullopt;
    EXPECT_NE(sorgente.consumati.find(parola), std::string::npos) << "counts bytes it did not read";
    return parola;
}

// A way of reading the source: its access, the most a read or peek hands out
// (or, every other one, poi), and the size of its messages if it has any.
struct Via {
    lettrino::Accesso accesso;
    std::size_t perLettura;
    std::size_t messaggio = 0;
    bool misuraInesatta = false;
    std::size_t poi = 0;
};

std::string nomeDi(const Via& via) {
    const char* nomi[] = {"aByte", "aBlocchi", "aMessaggi", "sbirciandoTubo", "sbirciandoPresa"};
    return std::string(nomi[static_cast<int>(via.accesso)]) + " perLettura=" + std::to_string(via.perLettura) +
           (via.poi > 0 ? "/" + std::to_string(via.poi) : "") + " messaggio=" + std::to_string(via.messaggio) +
           (via.misuraInesatta ? " inesatta" : "");
}

Copione copione(const Via& via, const std::string& testo) {
    return {.testo = testo,
            .pezzi = via.poi > 0 ? std::vector{via.perLettura, via.poi} : std::vector{via.perLettura},
            .accesso = via.accesso,
            .messaggio = via.messaggio,
            .misuraInesatta = via.misuraInesatta};
}

constexpr std::size_t molti = std::size_t{1} << 20;

// Every way the word reader reads: a byte at a time; a file in blocks, a
// pipe or a socket peeked at, whatever each read hands out, also reads
// shorter than the peek before them; messages of one byte, a few, or more
// than its first buffer holds, measured exactly or, as on macOS, only found
// too long.
const Via vie[] = {
    {lettrino::Accesso::aByte, 1},
    {lettrino::Accesso::aBlocchi, 1},
    {lettrino::Accesso::aBlocchi, 3},
    {lettrino::Accesso::aBlocchi, molti},
    {lettrino::Accesso::sbirciandoTubo, 1},
    {lettrino::Accesso::sbirciandoTubo, 3},
    {lettrino::Accesso::sbirciandoTubo, molti},
    {lettrino::Accesso::sbirciandoPresa, 3},
    {lettrino::Accesso::sbirciandoPresa, molti},
    {lettrino::Accesso::sbirciandoTubo, molti, 0, false, 1},
    {lettrino::Accesso::sbirciandoPresa, molti, 0, false, 7},
    {lettrino::Accesso::aMessaggi, molti, 1},
    {lettrino::Accesso::aMessaggi, molti, 5},
    {lettrino::Accesso::aMessaggi, molti, 30000},
    {lettrino::Accesso::aMessaggi, molti, 100000},
    {lettrino::Accesso::aMessaggi, molti, 100000, true},
};

lettrino::Pagine nessunaMemoria(std::size_t) noexcept { return {}; }

// How a run may be bound besides its limit: as the programs run; peeking
// at once or after a few bytes; with no memory, when the reader makes do
// with a page on the stack, which holds a message of at most a page.
struct Vincolo {
    const char* nome;
    std::size_t byteSingoli = lettrino::primiByteSingoli;
    lettrino::Memoria memoria = lettrino::pagine;
};

const Vincolo vincoli[] = {{"come i programmi"},
                           {"sbirciando subito", 0},
                           {"sbirciando dopo 3 byte", 3},
                           {"senza memoria", lettrino::primiByteSingoli, nessunaMemoria}};

// Every way of reading, however bound, must leave the word and the position
// a reader of single bytes leaves, whatever the reads hand out.
void verifica(const CasoParola& caso, std::int64_t limite = lettrino::limiteParola) {
    SCOPED_TRACE(testing::PrintToString(caso.ingresso.substr(0, 40)));
    for (const Via& via : vie) {
        for (const Vincolo& vincolo : vincoli) {
            if (vincolo.byteSingoli != lettrino::primiByteSingoli && !lettrino::sbirciando(via.accesso)) continue;
            if (vincolo.memoria == nessunaMemoria && via.messaggio > lettrino::pagina) continue;
            SCOPED_TRACE(nomeDi(via) + ", " + vincolo.nome);
            Copione sorgente = copione(via, caso.ingresso);
            const lettrino::Confini confini{
                .caratteri = limite, .byteSingoli = vincolo.byteSingoli, .memoria = vincolo.memoria};
            EXPECT_EQ(parolaDa(sorgente, confini), caso.parola);
            EXPECT_EQ(sorgente.posizione, dopoCon(sorgente, caso.dopo));
            EXPECT_EQ(sorgente.disallineate, 0U) << "a block read O_DIRECT would refuse";
            if (via.accesso == lettrino::Accesso::aByte) {
                EXPECT_LE(sorgente.richiestaMassima, 1U) << "reads ahead of the word";
            }
            if (lettrino::sbirciando(via.accesso) && sorgente.primoBlocco) {
                EXPECT_GE(*sorgente.primoBlocco, std::min(vincolo.byteSingoli, caso.dopo))
                    << "peeks before the bytes read singly are over";
            }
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
    // reader counts lazily: mixed widths and malformed bytes on the way;
    // kana, each vector of which the kernel's search counts in its lanes;
    // two- and four-byte letters with a stray continuation byte now and then.
    std::string misto;
    std::string kana;
    std::string lunghe;
    for (int i = 0; i < 40000; ++i) {
        misto += i % 7 == 0 ? "\xE2\x82" : i % 3 == 0 ? "é" : i % 5 == 0 ? "中" : "a";
        kana += i % 2 == 0 ? "\xE3\x81\x82" : "\xE3\x82\xAB";
        lunghe += i % 11 == 0 ? "\x80" : i % 2 == 0 ? "\xD0\xB4" : "\xF0\x90\x8C\xB0";
    }
    for (const std::string& testo : {misto, kana, lunghe}) {
        const std::string ingresso = testo + " resto";
        const auto* p = reinterpret_cast<const unsigned char*>(ingresso.data());
        const auto caratteri = static_cast<std::int64_t>(modello::caratteri(p, testo.size()));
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
}

TEST(Parola, LettureInterrotteOSenzaDatiSiRipetono) {
    for (const int errore : {EINTR, EAGAIN, EWOULDBLOCK}) {
        for (const Via& via : vie) {
            SCOPED_TRACE(nomeDi(via));
            if (via.messaggio > 0) continue;
            Copione sorgente{.testo = "  ciao mondo",
                             .pezzi = {std::min<std::size_t>(via.perLettura, 2)},
                             .errori = {{0, errore}, {3, errore}},
                             .accesso = via.accesso};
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
        Copione sorgente{.testo = "ciao mondo", .errori = {{0, EAGAIN}}, .accesso = via.accesso, .bloccante = true};
        EXPECT_EQ(parolaDa(sorgente), std::nullopt);
        EXPECT_EQ(sorgente.attese, 1U);
    }
}

TEST(Parola, UnErroreAbbandonaLaParola) {
    for (const Via& via : vie) {
        for (const std::size_t singoli : {std::size_t{0}, lettrino::primiByteSingoli}) {
            SCOPED_TRACE(nomeDi(via) + " byteSingoli=" + std::to_string(singoli));
            if (via.messaggio > 0) continue;
            // Peeking and consuming are two reads per step.
            const std::size_t passo = lettrino::sbirciando(via.accesso) && singoli == 0 ? 2 : 1;
            for (const std::size_t lettura : {0, 1, 3, 4}) {
                Copione sorgente{
                    .testo = "ciao mondo", .pezzi = {1}, .errori = {{lettura * passo, EIO}}, .accesso = via.accesso};
                EXPECT_EQ(parolaDa(sorgente, {.byteSingoli = singoli}), std::nullopt) << lettura;
            }
            // An error after the word was read changes nothing.
            Copione sorgente{
                .testo = "ciao mondo", .pezzi = {1}, .errori = {{5 * passo + 1, EIO}}, .accesso = via.accesso};
            EXPECT_EQ(parolaDa(sorgente, {.byteSingoli = singoli}), "ciao");
        }
    }
}

TEST(Parola, UnRiavvolgimentoFallitoAbbandonaLaParola) {
    // The probe said the file seeks, the seek back failed: what follows the
    // word is gone for the next reader, and the word is reported lost.
    Copione sorgente{.testo = "ciao mondo", .accesso = lettrino::Accesso::aBlocchi, .riavvolgiFallisce = true};
    EXPECT_EQ(parolaDa(sorgente), std::nullopt);
    // Nothing to give back: nothing to fail.
    Copione finita{.testo = "  ciao", .accesso = lettrino::Accesso::aBlocchi, .riavvolgiFallisce = true};
    EXPECT_EQ(parolaDa(finita), "ciao");
}

TEST(Parola, SeNonSiPuoSbirciareSiLeggeUnByteAllaVolta) {
    // No pipe for tee to copy into: read on a byte at a time, where peeking
    // left off. Calls 0 and 2 are the first peek and the second, after the
    // read that consumes what the first showed.
    for (const std::size_t quando : {0, 2}) {
        Copione sorgente{.testo = "  ciao mondo",
                         .pezzi = {4},
                         .errori = {{quando, ENOTSUP}},
                         .accesso = lettrino::Accesso::sbirciandoTubo};
        EXPECT_EQ(parolaDa(sorgente, {.byteSingoli = 0}), "ciao") << quando;
        EXPECT_EQ(sorgente.posizione, 7U) << quando;
    }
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

namespace {

lettrino::Pagine soloIlPrimo(std::size_t n) noexcept {
    return n <= lettrino::pagina + 65536 ? lettrino::pagine(n) : lettrino::Pagine();
}

TEST(Parola, UnMessaggioSiLeggeIntero) {
    // One message longer than the reader's first buffer: its word is all of
    // it, whether the message's length is told or only found too long.
    const std::string lunga(100000, 'b');
    for (const bool inesatta : {false, true}) {
        Copione sorgente{.testo = lunga + " resto",
                         .accesso = lettrino::Accesso::aMessaggi,
                         .messaggio = lunga.size() + 6,
                         .misuraInesatta = inesatta};
        EXPECT_EQ(parolaDa(sorgente), lunga) << inesatta;
        EXPECT_EQ(sorgente.posizione, sorgente.testo.size());
    }
    // With no memory for a larger buffer, the read takes what fits, and the
    // rest of the message is lost.
    for (const auto& [memoria, presi] : {std::pair{lettrino::Memoria{soloIlPrimo}, std::size_t{65536}},
                                         std::pair{lettrino::Memoria{nessunaMemoria}, lettrino::pagina}}) {
        Copione sorgente{
            .testo = lunga + " resto", .accesso = lettrino::Accesso::aMessaggi, .messaggio = lunga.size() + 6};
        EXPECT_EQ(parolaDa(sorgente, {.memoria = memoria}), std::string(presi, 'b'));
    }
}

// What a reader of single bytes makes of the source beside the same other
// reader: the word, and where it leaves the source.
CasoParola comeAByte(const Copione& sorgente, std::int64_t limite = lettrino::limiteParola) {
    const VistiAByte visti = vistiAByte(sorgente);
    const auto letta = modello::parola(visti.byte, visti.byte.size(), limite);
    // It reads on to the end of the input if, had there been another byte,
    // it would have taken that too.
    const std::string conUnAltro = visti.byte + "x";
    const bool allaFine = modello::parola(conUnAltro, conUnAltro.size(), limite).dopo > visti.byte.size();
    const std::size_t dopo = allaFine ? sorgente.testo.size() : visti.dove[letta.dopo - 1] + 1;
    return {"", letta.parola, dopo};
}

// The ways of reading a stream that another reader may share.
const Via condivisibili[] = {
    {lettrino::Accesso::aByte, 1},           {lettrino::Accesso::sbirciandoTubo, 1},
    {lettrino::Accesso::sbirciandoTubo, 3},  {lettrino::Accesso::sbirciandoTubo, molti},
    {lettrino::Accesso::sbirciandoPresa, 3}, {lettrino::Accesso::sbirciandoPresa, molti},
};

TEST(Parola, AccantoAUnAltroLettoreComeUnLettoreDiByteSingoli) {
    // Another reader of the same pipe or socket takes bytes between this
    // one's reads. For a word and its white space within the bytes read
    // singly, this one takes what a reader of single bytes would take, and
    // leaves the rest: no byte goes to both, none to neither.
    const std::string ingressi[] = {
        "uno due tre quattro\n",
        "  \t ciao\xC2\xA0mondo x",
        std::string(3000, ' ') + "parola resto",
        "x\xE2\x80 y",
        std::string(4000, 'a') + "\xE3\x80\x80" + "resto",
    };
    const std::map<std::size_t, std::size_t> tuttiIFurti[] = {
        {{0, 3}}, {{1, 2}}, {{2, 4}, {6, 1}}, {{3, 1000}}, {{5, 2}, {7, 2}, {9, 2}}, {{3001, 3}}, {{3998, 4}},
    };
    for (const Via& via : condivisibili) {
        for (const std::string& ingresso : ingressi) {
            for (const auto& furti : tuttiIFurti) {
                SCOPED_TRACE(nomeDi(via) + " " + testing::PrintToString(ingresso.substr(0, 20)) + " " +
                             testing::PrintToString(furti));
                Copione sorgente = copione(via, ingresso);
                sorgente.furti = furti;
                const CasoParola atteso = comeAByte(sorgente);
                EXPECT_EQ(parolaDa(sorgente), atteso.parola);
                EXPECT_EQ(sorgente.posizione, atteso.dopo);
            }
        }
    }
}

// Beside another reader, what the reader counts is the word of the bytes
// its reads took, reaching the end of the input there is no failure, and
// past that word it took at most the rest of the read that took its end.
void comeIlPrimoDelLetto(const Copione& sorgente, const std::optional<std::string>& parola,
                         std::int64_t limite = lettrino::limiteParola) {
    const auto atteso = modello::parola(sorgente.consumati, sorgente.consumati.size(), limite);
    EXPECT_EQ(parola, atteso.parola);
    EXPECT_TRUE(nullaOltre(sorgente, atteso.dopo)) << "read on past its word, from " << atteso.dopo;
}

TEST(Parola, AccantoAUnAltroLettoreContaSoloCioCheHaPreso) {
    // Past the bytes read singly the reader peeks, and another reader may
    // take what it peeked at before it consumes it: what it counts is what
    // it consumed, not what it saw.
    const std::string ingressi[] = {"uno due tre quattro", std::string(9000, 'a') + " " + std::string(9000, 'b'),
                                    std::string(5000, ' ') + "\xE4\xB8\xAD\xE6\x96\x87 resto",
                                    std::string(3000, 'a') + "\xE3\x80\x80" + std::string(3000, 'b') + " c d e"};
    for (const Via& via : condivisibili) {
        for (const std::size_t singoli : {std::size_t{0}, std::size_t{3}, lettrino::primiByteSingoli}) {
            for (const std::string& ingresso : ingressi) {
                for (std::size_t quando = 0; quando < 12; ++quando) {
                    SCOPED_TRACE(nomeDi(via) + " byteSingoli=" + std::to_string(singoli) + " " +
                                 std::to_string(quando) + " " + testing::PrintToString(ingresso.substr(0, 8)));
                    Copione sorgente = copione(via, ingresso);
                    sorgente.furti = {{quando, 4}, {singoli + quando, 4}, {singoli + quando + 2, 700}};
                    comeIlPrimoDelLetto(sorgente, parolaDa(sorgente, {.byteSingoli = singoli}));
                }
            }
        }
    }
}

TEST(Parola, AccantoAUnAltroLettoreTraLoSguardoELaLettura) {
    // Another reader takes bytes right after the first peek, which follows
    // the bytes read singly: the reader counts the word of the bytes it
    // read, whether they hold white space where it saw none, or none where
    // it saw some, or end where it saw more.
    struct Caso {
        std::string ingresso;
        std::size_t furto;
        std::string parola;
        std::size_t dopo;       // where the source stands afterwards, at least
        std::size_t oltre = 0;  // and at most this much further
    };
    const std::size_t singoli = lettrino::primiByteSingoli;
    const Caso casi[] = {
        // The read stops at white space the peek showed later.
        {std::string(10000, 'a') + " ", 1, std::string(9999, 'a'), 10001},
        {std::string(10000, 'a') + " " + std::string(20000, 'b'), 1, std::string(9999, 'a'), 10001},
        // The read takes white space where the peek showed none: the word
        // ends there, past it the rest of that read alone.
        {std::string(70000, 'a') + " " + std::string(300000, 'b'), 4096, std::string(70000 - 4096, 'a'), 70001, 65536},
        // The white space the peek showed was taken: the word goes on.
        {std::string(singoli, 'a') + " " + std::string(10, 'b'), 1, std::string(singoli, 'a') + std::string(10, 'b'),
         singoli + 11},
        {std::string(singoli, 'a') + "\xE3\x80\x80" + std::string(10, 'b') + " c", 3,
         std::string(singoli, 'a') + std::string(10, 'b'), singoli + 14},
        // Nothing left to read: the end of the input.
        {std::string(5000, 'a'), 2000, std::string(singoli, 'a'), 5000},
    };
    for (const Via& via : condivisibili) {
        if (!lettrino::sbirciando(via.accesso)) continue;
        for (const auto& memoria : {lettrino::Memoria{lettrino::pagine}, lettrino::Memoria{nessunaMemoria}}) {
            for (const Caso& caso : casi) {
                SCOPED_TRACE(nomeDi(via) + (memoria == nessunaMemoria ? " senza memoria " : " ") +
                             std::to_string(caso.ingresso.size()) + " " + std::to_string(caso.furto));
                Copione sorgente = copione(via, caso.ingresso);
                sorgente.furti = {{singoli + 1, caso.furto}};
                const auto parola = parolaDa(sorgente, {.memoria = memoria});
                EXPECT_EQ(parola, caso.parola);
                EXPECT_GE(sorgente.posizione, caso.dopo);
                EXPECT_LE(sorgente.posizione, caso.dopo + caso.oltre);
                comeIlPrimoDelLetto(sorgente, parola);
            }
        }
    }
}

TEST(Parola, SenzaMemoriaUnaPaginaSullaPila) {
    // A word longer than the page read a page at a time, from every way of
    // reading but messages longer than a page.
    std::string parola;
    for (int i = 0; i < 5000; ++i) parola += i % 3 == 0 ? "\xC3\xA9" : i % 3 == 1 ? "\xE3\x81\x82" : "b";
    verifica({"\n  " + parola + "\xE3\x80\x80resto", parola, parola.size() + 6});
}

}  // namespace
