/*
 * Runs the line reader over scripted sources and checks which leading bytes of the input it
 * counts, with their line feeds, vowels and consonants. leggiTutto does one complete read and
 * gathers the results in a Letto, which the tests compare with fixed numbers or with the reference
 * model. The same inputs go through different read sizes, byte, message and block access, and
 * memory that is granted or refused, since none of these may change the counts. A source keeps its
 * position and its number of reads, so each run builds a new one.
 */
#include "righe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "conta.hpp"
#include "copione.hpp"
#include "modello.hpp"

namespace {

// Result of one complete read, copied out of the ContoRighe so that a test can compare the fields
// after the reader's state is gone.
struct Letto {
    std::uint64_t contati = 0;  // how many leading bytes of the input count
    std::uint64_t aCapo = 0;    // and their line feeds
    lettrino::Conteggio conteggio;
    bool finito = false;  // no read error
};

// Stands in for lettrino::pagine and gives back empty Pagine whatever the size asked, which forces
// the reader onto its path without a buffer.
lettrino::Pagine nessunaMemoria(std::size_t) noexcept { return {}; }

// The counts are taken from conto even when leggiRighe returns false, so a test can also see what
// was counted before a read error.
Letto leggiTutto(Copione& sorgente, lettrino::Memoria memoria = lettrino::pagine) {
    lettrino::ContoRighe conto;
    conto.numera = true;
    Letto letto;
    letto.finito = lettrino::leggiRighe(sorgente, conto, memoria);
    letto.contati = lettrino::contati(conto);
    letto.aCapo = conto.aCapo;
    letto.conteggio = lettrino::totale(conto);
    return letto;
}

// One input with its expected result. When a line is too long, consegnati stops at the start of
// that line, and vocali and consonanti cover only the bytes before it.
struct CasoRighe {
    const char* nome;
    std::string ingresso;
    std::size_t consegnati;  // how many leading bytes of the input are counted
    std::int64_t vocali;
    std::int64_t consonanti;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoRighe. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CasoRighe& caso, std::ostream* os) { *os << caso.nome; }

class Righe : public testing::TestWithParam<CasoRighe> {};

TEST_P(Righe, ContaFinoAlLimite) {
    const auto& caso = GetParam();
    // The expected line feeds are counted in this prefix alone, because those after a line too
    // long must not count.
    const std::string contati = caso.ingresso.substr(0, caso.consegnati);
    const auto verifica = [&](Copione& sorgente, lettrino::Memoria memoria) {
        const Letto letto = leggiTutto(sorgente, memoria);
        EXPECT_EQ(letto.contati, caso.consegnati);
        EXPECT_EQ(letto.aCapo, static_cast<std::uint64_t>(std::count(contati.begin(), contati.end(), '\n')));
        EXPECT_EQ(letto.conteggio.vocali, caso.vocali);
        EXPECT_EQ(letto.conteggio.consonanti, caso.consonanti);
        // Stopping at a line too long is not a read error: finito must be true in those cases too.
        EXPECT_TRUE(letto.finito);
    };
    // Reads of one byte split every CR LF and every multibyte sequence, while the largest size
    // offers more than any input here holds.
    for (const std::size_t perLettura : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(perLettura);
        Copione sorgente{.testo = caso.ingresso, .pezzi = {perLettura}};
        verifica(sorgente, lettrino::pagine);
        // With no memory, the same from a page on the stack.
        Copione senzaMemoria{.testo = caso.ingresso, .pezzi = {perLettura}};
        verifica(senzaMemoria, nessunaMemoria);
    }
    // Messages, each read whole whatever room is left: a few lines each, a
    // pipe's packet, more than the buffer holds (its length told, or only
    // found too long).
    for (const auto& [messaggio, inesatta] :
         {std::pair{std::size_t{1000}, false}, std::pair{lettrino::pagina, false},
          std::pair{std::size_t{100000}, false}, std::pair{std::size_t{100000}, true}}) {
        SCOPED_TRACE(testing::Message() << "messages of " << messaggio << (inesatta ? ", measured inexactly" : ""));
        Copione sorgente{.testo = caso.ingresso,
                         .accesso = lettrino::Accesso::aMessaggi,
                         .messaggio = messaggio,
                         .misuraInesatta = inesatta};
        verifica(sorgente, lettrino::pagine);
        // Without memory the reader has only a page on the stack, and a message longer than that
        // could not be read whole, so the counts would rightly differ.
        if (messaggio > lettrino::pagina) continue;
        Copione senzaMemoria{.testo = caso.ingresso, .accesso = lettrino::Accesso::aMessaggi, .messaggio = messaggio};
        verifica(senzaMemoria, nessunaMemoria);
    }
}

std::string ripeti(char c, std::size_t n) { return std::string(n, c); }

// The bound is 65,535 bytes before the line feed, with a carriage return included: 65,534 letters
// and CR LF pass, 65,535 letters and CR LF do not. A last line with no line feed has the same
// bound. In malformatoAFineRiga the bytes C3 and A9 would form a vowel if joined, but a line end
// parts them, so the only vowel is the first letter.
INSTANTIATE_TEST_SUITE_P(Casi, Righe,
                         testing::Values(CasoRighe{"dueRighe", "Ciao mondo\nArrivederci\n", 23, 9, 11},
                                         CasoRighe{"crlfEUltimaSenzaACapo", "ciao\r\nmondo", 11, 5, 4},
                                         CasoRighe{"vuoto", "", 0, 0, 0}, CasoRighe{"soloACapo", "\n\n\n", 3, 0, 0},
                                         CasoRighe{"righeVuoteInMezzo", "a\n\n\r\nb\n", 7, 1, 1},
                                         CasoRighe{"malformatoAFineRiga", "ab\xE2\nb\xC3\r\n\xA9x", 10, 1, 3},
                                         CasoRighe{"rigaMassima", ripeti('a', 65535) + "\nb", 65537, 65535, 1},
                                         CasoRighe{"rigaMassimaConCr", ripeti('a', 65534) + "\r\nb", 65537, 65534, 1},
                                         CasoRighe{"rigaTroppoLunga", ripeti('a', 65536) + "\nb", 0, 0, 0},
                                         CasoRighe{"rigaTroppoLungaConCr", ripeti('a', 65535) + "\r\nb", 0, 0, 0},
                                         CasoRighe{"rigaLungaInMezzo", "uno\n" + ripeti('b', 70000) + "\ndue", 4, 2, 1},
                                         CasoRighe{"ultimaMassima", "x\n" + ripeti('a', 65535), 65537, 65535, 1},
                                         CasoRighe{"ultimaTroppoLunga", "x\n" + ripeti('a', 65536), 2, 0, 1},
                                         CasoRighe{"moltiBlocchi",
                                                   ripeti('\n', 5) +
                                                       [] {
                                                           std::string s;
                                                           // Each round adds 11 bytes, 5 vowels and 4
                                                           // consonants: 30,000 rounds and the 5 leading line
                                                           // feeds make 330,005 bytes, 150,000 vowels and
                                                           // 120,000 consonants.
                                                           for (int i = 0; i < 30000; ++i) s += "ciao mondo\n";
                                                           return s;
                                                       }(),
                                                   330005, 150000, 120000}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The stop is remembered in conto: a second call with the same conto returns true again and must
// not touch the source. The long line ends at byte 70,004, so a position under 70,000 shows that
// the reader never went looking for its end.
TEST(LettoreRighe, DopoLoStopNonLeggePiu) {
    Copione sorgente{.testo = "uno\n" + ripeti('b', 70000) + "\ndue\n", .pezzi = {4096}};
    lettrino::ContoRighe conto;
    EXPECT_TRUE(lettrino::leggiRighe(sorgente, conto));
    EXPECT_TRUE(conto.troppoLunga);
    EXPECT_EQ(lettrino::contati(conto), 4U);
    const std::size_t letture = sorgente.letture;
    EXPECT_TRUE(lettrino::leggiRighe(sorgente, conto));
    EXPECT_EQ(sorgente.letture, letture);
    EXPECT_LT(sorgente.posizione, 70000U);
}

// At a line too long the reader has consumed exactly its first 65,536
// bytes, wherever the line starts in the buffer and however reads come; so
// has the reader with no memory.
TEST(LettoreRighe, DopoLoStopHaLettoIPrimiByteDellaRiga) {
    for (const std::size_t prima : {std::size_t{0}, std::size_t{3}, std::size_t{4095}, std::size_t{61439},
                                    std::size_t{65535}, std::size_t{200000}}) {
        std::string testo;
        while (testo.size() < prima) testo += "ciao\n";
        // The cut may fall inside a "ciao", so the last byte kept is turned into a line feed and
        // the long line starts exactly at prima. For 3, "ciao\n" becomes "ci\n".
        testo.resize(prima);
        if (prima > 0) testo.back() = '\n';
        testo += ripeti('b', 65536) + "\ndue\n";
        for (const std::size_t perLettura : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{1000}}) {
            SCOPED_TRACE(testing::Message() << prima << " bytes before, reads of " << perLettura);
            Copione sorgente{.testo = testo, .pezzi = {perLettura}};
            const Letto letto = leggiTutto(sorgente);
            EXPECT_EQ(letto.contati, prima);
            EXPECT_EQ(sorgente.posizione, prima + 65536);
            EXPECT_LE(sorgente.richiestaMassima, 65536U);
            Copione senzaMemoria{.testo = testo, .pezzi = {perLettura}};
            EXPECT_EQ(leggiTutto(senzaMemoria, nessunaMemoria).contati, prima);
            EXPECT_EQ(senzaMemoria.posizione, prima + 65536);
        }
    }
}

TEST(LettoreRighe, UnErroreConsegnaCioCheLoPrecede) {
    // Five bytes arrive, then the read fails: the partial line counts too.
    for (const lettrino::Memoria memoria : {lettrino::Memoria{lettrino::pagine}, lettrino::Memoria{nessunaMemoria}}) {
        // Call 0 delivers "uno\nd" and call 1 fails with EIO. That makes the vowels u and o and
        // the consonants n and d; two calls in all show that this error is not retried.
        Copione sorgente{.testo = "uno\ndue\n", .pezzi = {5}, .errori = {{1, EIO}}};
        const Letto letto = leggiTutto(sorgente, memoria);
        EXPECT_FALSE(letto.finito);
        EXPECT_EQ(letto.contati, 5U);
        EXPECT_EQ(letto.conteggio.vocali, 2);
        EXPECT_EQ(letto.conteggio.consonanti, 2);
        EXPECT_EQ(sorgente.letture, 2U);
    }
}

// Calls 0 and 4 fail. The 23 bytes come at most 3 at a time, so at least 8 reads are needed and
// the second failure falls in mid-input. After EAGAIN the reader must wait before it tries again,
// hence two waits; after EINTR it retries with none.
TEST(LettoreRighe, LettureInterrotteOSenzaDatiSiRipetono) {
    for (const int errore : {EINTR, EAGAIN}) {
        for (const lettrino::Accesso accesso : {lettrino::Accesso::aByte, lettrino::Accesso::aMessaggi}) {
            // Measuring a message is a call that can fail like the others.
            Copione sorgente{.testo = "Ciao mondo\nArrivederci\n",
                             .pezzi = {3},
                             .errori = {{0, errore}, {4, errore}},
                             .accesso = accesso,
                             .messaggio = accesso == lettrino::Accesso::aMessaggi ? std::size_t{3} : 0};
            const Letto letto = leggiTutto(sorgente);
            EXPECT_EQ(letto.conteggio.vocali, 9);
            EXPECT_EQ(letto.conteggio.consonanti, 11);
            EXPECT_EQ(sorgente.attese, errore == EAGAIN ? 2U : 0U);
        }
    }
}

TEST(LettoreRighe, UnMessaggioSenzaMemoriaPerLuiPerdeIlResto) {
    // Memory for the first buffer only: a longer message is read as far as
    // that buffer holds, and the rest is lost.
    std::string testo;
    while (testo.size() < 80000) testo += "ciao\n";
    // The whole text is a single message of 80,000 bytes. Its lines are short, so what goes
    // uncounted is due to the missing memory and not to a line too long.
    Copione sorgente{.testo = testo, .accesso = lettrino::Accesso::aMessaggi, .messaggio = testo.size()};
    const lettrino::Conteggio totale = lettrino::contaRighe(sorgente, [](std::size_t n) noexcept {
        return n <= lettrino::limiteRiga ? lettrino::pagine(n) : lettrino::Pagine();
    });
    const auto atteso = modello::righe(testo, lettrino::limiteRiga);
    EXPECT_EQ(totale.vocali, atteso.vocali);
    EXPECT_EQ(totale.consonanti, atteso.consonanti);
    // The message is consumed whole although only its first part is counted.
    EXPECT_EQ(sorgente.posizione, testo.size());
}

}  // namespace

namespace {

// A file read O_DIRECT takes only reads of whole pages into pages: so are
// the reader's while its lines leave a page of room before the bound.
TEST(LettoreRighe, LettureDiPagineIntereFinoA61440ByteDiRiga) {
    // Long and short lines alternate, so that what is carried over from one read to the next
    // varies in length. The longest, 61,440 bytes, is 4,096 short of 65,536.
    std::string testo;
    for (const std::size_t lunghezza : {std::size_t{10}, std::size_t{4095}, std::size_t{61440}, std::size_t{0},
                                        std::size_t{30000}, std::size_t{61439}, std::size_t{7}, std::size_t{61440}}) {
        testo += ripeti('a', lunghezza) + "\n";
    }
    while (testo.size() % lettrino::pagina != 0) testo += "b";  // whole pages, as O_DIRECT reads a file
    Copione sorgente{.testo = testo, .accesso = lettrino::Accesso::aBlocchi};
    const Letto letto = leggiTutto(sorgente);
    const auto atteso = modello::righe(testo, testo.size());
    EXPECT_EQ(letto.conteggio.vocali, atteso.vocali);
    EXPECT_EQ(letto.conteggio.consonanti, atteso.consonanti);
    // Correct counts alone would not reveal a read that O_DIRECT refuses, so the source's own
    // tally of misaligned reads must be zero.
    EXPECT_EQ(sorgente.disallineate, 0U);
}

}  // namespace
