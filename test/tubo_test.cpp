#include "tubo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "conta.hpp"
#include "copione.hpp"
#include "modello.hpp"
#include "righe.hpp"

namespace {

using lettrino::MisureTubo;
using lettrino::pagina;

lettrino::Pagine nessunaMemoria(std::size_t) noexcept { return {}; }

std::atomic<int> avvii{0};  // threads the readers below asked for

bool contaEAvvia(std::vector<std::thread>& fili, std::function<void()> lavoro) noexcept {
    ++avvii;
    return lettrino::avvia(fili, std::move(lavoro));
}

bool nessunFilo(std::vector<std::thread>&, std::function<void()>) noexcept {
    ++avvii;
    return false;
}

bool soloUnFilo(std::vector<std::thread>& fili, std::function<void()> lavoro) noexcept {
    return fili.empty() && lettrino::avvia(fili, std::move(lavoro));
}

void confronta(lettrino::Conteggio contato, lettrino::Conteggio atteso) {
    EXPECT_EQ(contato.vocali, atteso.vocali);
    EXPECT_EQ(contato.consonanti, atteso.consonanti);
}

// Letters of two, three and four bytes, a cut one, stray continuation bytes.
const std::array<std::string_view, 5> sequenze{"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9D\x90\x80", "\xE2\x82", "\x80\xBF"};

// Short lines of letters of every length and CR LF, with a sequence laid
// across every edge of a buffer of blocco bytes, and a line of lunga bytes
// (its line feed included, or none if it is the last) from byte inizio.
std::string testo(std::size_t dimensione, std::size_t blocco, std::size_t inizio, std::size_t lunga, bool cr,
                  bool ultima) {
    std::string t;
    for (std::size_t i = 0; t.size() < dimensione; ++i) {
        t += i % 3 == 0 ? "ciao mondo\r\n" : i % 3 == 1 ? "\xC3\xA8 \xE4\xB8\xAD\n" : "aeiou \xF0\x9D\x90\x80 xyz\n";
    }
    t.resize(dimensione);
    for (std::size_t bordo = blocco, k = 0; bordo + 4 < t.size(); bordo += blocco, ++k) {
        const std::string_view s = sequenze[k % sequenze.size()];
        t.replace(bordo - 1 - k % (s.size() - 1), s.size(), s);  // across the edge, at each place
    }
    if (lunga == 0) return t;
    inizio = std::min(inizio, t.size());
    if (inizio > 0) t[inizio - 1] = '\n';
    std::string riga(lunga, 'b');
    if (!ultima) riga.back() = '\n';
    if (!ultima && cr) riga[riga.size() - 2] = '\r';
    return t.substr(0, inizio) + riga + (ultima ? "" : t.substr(std::min(t.size(), inizio + 1)));
}

struct Modi {
    std::size_t perLettura;
    MisureTubo misure;
};

const std::array<Modi, 6> modi{{
    {std::size_t{1} << 20, {.blocco = pagina, .fili = 2}},
    {4096, {.blocco = 2 * pagina, .fili = 3}},
    {1000, {.blocco = 3 * pagina, .fili = 5}},
    {7, {.blocco = 16 * pagina, .fili = 4}},
    {std::size_t{1} << 20, {.blocco = 17 * pagina, .fili = 64}},  // more threads than it starts
    {65536, {.fili = 3}},                                          // the program's buffers
}};

// The pipe reader against the line reader and the model on the same text,
// pipe and stream socket alike.
void comeIlLettoreDiRighe(const std::string& t) {
    const auto atteso = modello::righe(t, t.size());
    for (const Modi& modo : modi) {
        for (const lettrino::Accesso via : {lettrino::Accesso::sbirciandoTubo, lettrino::Accesso::sbirciandoPresa}) {
            SCOPED_TRACE(testing::Message() << "reads of " << modo.perLettura << ", buffers of " << modo.misure.blocco
                                            << ", " << modo.misure.fili << " CPUs");
            Copione tubo{.testo = t, .pezzi = {modo.perLettura}, .accesso = via};
            confronta(lettrino::contaTubo(tubo, modo.misure), atteso);
            Copione righe{.testo = t, .pezzi = {modo.perLettura}, .accesso = via};
            confronta(lettrino::contaRighe(righe), atteso);
            EXPECT_EQ(tubo.allargamenti, via == lettrino::Accesso::sbirciandoTubo ? 1U : 0U);
        }
    }
}

TEST(Tubo, ComeIlLettoreDiRighe) {
    for (const std::size_t dimensione : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                         std::size_t{4097}, std::size_t{200000}}) {
        SCOPED_TRACE(dimensione);
        comeIlLettoreDiRighe(testo(dimensione, pagina, 0, 0, false, false));
        comeIlLettoreDiRighe(testo(dimensione, pagina, 0, 0, false, false) + "ultima \xC3\xA9");
        comeIlLettoreDiRighe(testo(dimensione, pagina, 0, 0, false, false) + "\xC3");
    }
}

// A line about the bound wherever it starts and ends against the buffers:
// it fits, or it stops the count there, on every side of an edge.
TEST(Tubo, LaRigaLungaInOgniPosizione) {
    for (const std::size_t inizio : {std::size_t{0}, std::size_t{1}, pagina - 1, pagina, pagina + 1,
                                     3 * pagina - 2, std::size_t{100000}}) {
        for (const std::size_t lunga : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537},
                                        std::size_t{65536} - inizio % pagina, std::size_t{65537} + pagina - inizio % pagina}) {
            for (const bool cr : {false, true}) {
                for (const bool ultima : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "a line of " << lunga << " from " << inizio << (cr ? ", CR LF" : "")
                                                    << (ultima ? ", the last" : ""));
                    comeIlLettoreDiRighe(testo(300000, pagina, inizio, lunga, cr, ultima));
                }
            }
        }
    }
}

// After a line too long it has read less than a buffer past the line's
// first limiteRiga bytes: the reader stops at the read that brings them.
TEST(Tubo, DopoLoStopHaLettoPocoOltre) {
    for (const std::size_t inizio : {std::size_t{0}, std::size_t{5000}, std::size_t{400000}}) {
        const std::string t = testo(3000000, pagina, inizio, 70000, false, false);
        for (const Modi& modo : modi) {
            SCOPED_TRACE(testing::Message() << "from " << inizio << ", buffers of " << modo.misure.blocco);
            Copione tubo{.testo = t, .pezzi = {modo.perLettura}, .accesso = lettrino::Accesso::sbirciandoTubo};
            confronta(lettrino::contaTubo(tubo, modo.misure), modello::righe(t, t.size()));
            EXPECT_LT(tubo.posizione, inizio + lettrino::limiteRiga + modo.misure.blocco);
        }
    }
}

// A read that fails part way: what came before it counts, however the reads
// fell, as the line reader counts what it read before its own failure.
TEST(Tubo, UnErroreContaCioCheLoPrecede) {
    const std::string t = testo(300000, pagina, 150000, 65536, false, false);
    for (const std::size_t guasto : {std::size_t{0}, std::size_t{1}, pagina, pagina + 1, std::size_t{149999},
                                     std::size_t{150000 + 65535}, std::size_t{150000 + 65536}, std::size_t{299999}}) {
        for (const Modi& modo : modi) {
            SCOPED_TRACE(testing::Message() << "bad from " << guasto << ", buffers of " << modo.misure.blocco);
            Copione tubo{.testo = t, .pezzi = {modo.perLettura}, .guasto = guasto, .accesso = lettrino::Accesso::sbirciandoTubo};
            confronta(lettrino::contaTubo(tubo, modo.misure), modello::righe(t, guasto));
            Copione righe{.testo = t, .pezzi = {modo.perLettura}, .guasto = guasto, .accesso = lettrino::Accesso::sbirciandoTubo};
            confronta(lettrino::contaRighe(righe), modello::righe(t, guasto));
        }
    }
    // The third read fails, wherever the reads have got to.
    for (const Modi& modo : modi) {
        Copione tubo{.testo = t, .pezzi = {modo.perLettura}, .errori = {{2, EIO}}, .accesso = lettrino::Accesso::sbirciandoPresa};
        const lettrino::Conteggio contato = lettrino::contaTubo(tubo, modo.misure);
        confronta(contato, modello::righe(tubo.consumati, tubo.consumati.size()));
        EXPECT_EQ(tubo.letture, 3U);
    }
}

TEST(Tubo, LettureInterrotteOSenzaDatiSiRipetono) {
    const std::string t = testo(100000, pagina, 0, 0, false, false);
    for (const int errore : {EINTR, EAGAIN}) {
        for (const Modi& modo : modi) {
            Copione tubo{.testo = t,
                         .pezzi = {modo.perLettura},
                         .errori = {{0, errore}, {3, errore}},
                         .ciclo = 5,
                         .accesso = lettrino::Accesso::sbirciandoTubo};
            confronta(lettrino::contaTubo(tubo, modo.misure), modello::righe(t, t.size()));
            EXPECT_EQ(tubo.attese > 0, errore == EAGAIN);
        }
    }
}

// A pipe that cannot be peeked at (elsewhere than on Linux) is read so too,
// and the line too long still stops it.
TEST(Tubo, UnTuboCheNonSiSbircia) {
    const std::string t = testo(300000, pagina, 100000, 65537, false, false);
    avvii = 0;
    Copione tubo{.testo = t, .pezzi = {5000}, .accesso = lettrino::Accesso::aByte, .tubo = true};
    confronta(lettrino::contaTubo(tubo, {.blocco = pagina, .fili = 3}, lettrino::pagine, contaEAvvia),
              modello::righe(t, t.size()));
    EXPECT_EQ(avvii, 2);
    EXPECT_LT(tubo.posizione, 100000 + lettrino::limiteRiga + pagina);
}

// A source of messages, a file, a terminal: the line reader, each message
// whole, the offset where it leaves it, and no thread.
TEST(Tubo, AltreSorgentiAlLettoreDiRighe) {
    const std::string t = testo(300000, pagina, 100000, 65537, false, false);
    for (const lettrino::Accesso via : {lettrino::Accesso::aMessaggi, lettrino::Accesso::aBlocchi, lettrino::Accesso::aByte}) {
        for (const std::size_t messaggio : {std::size_t{0}, std::size_t{1000}, std::size_t{100000}}) {
            if ((via == lettrino::Accesso::aMessaggi) != (messaggio > 0)) continue;
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(via) << ", messages of " << messaggio);
            avvii = 0;
            Copione tubo{.testo = t, .pezzi = {5000}, .accesso = via, .messaggio = messaggio};
            const lettrino::Conteggio contato = lettrino::contaTubo(tubo, {.fili = 4}, lettrino::pagine, contaEAvvia);
            Copione righe{.testo = t, .pezzi = {5000}, .accesso = via, .messaggio = messaggio};
            confronta(contato, lettrino::contaRighe(righe));
            EXPECT_EQ(tubo.posizione, righe.posizione);
            EXPECT_EQ(tubo.consumati, righe.consumati);
            EXPECT_EQ(avvii, 0);
            EXPECT_EQ(tubo.allargamenti, 0U);
        }
    }
}

// On one CPU, with no memory, or with no thread to be had: the line reader,
// which stops reading at the line too long as it always has. The line
// starts past the first buffer, which is read before any thread.
TEST(Tubo, SenzaFiliNeMemoriaComeOggi) {
    const std::string t = testo(600000, pagina, 400000, 65537, false, false);
    struct Caso {
        const char* nome;
        unsigned fili;
        lettrino::Memoria memoria;
        lettrino::Avvio avvio;
        int avvii;
    };
    const auto soloPiccola = [](std::size_t n) noexcept {
        return n <= 72 * 1024 ? lettrino::pagine(n) : lettrino::Pagine();
    };
    for (const Caso& caso : {Caso{"una CPU", 1, lettrino::pagine, contaEAvvia, 0},
                             Caso{"nessuna memoria", 4, nessunaMemoria, contaEAvvia, 0},
                             Caso{"memoria per il lettore di righe", 4, soloPiccola, contaEAvvia, 0},
                             Caso{"nessun filo", 4, lettrino::pagine, nessunFilo, 1}}) {
        SCOPED_TRACE(caso.nome);
        avvii = 0;
        Copione tubo{.testo = t, .pezzi = {5000}, .accesso = lettrino::Accesso::sbirciandoTubo};
        const lettrino::Conteggio contato = lettrino::contaTubo(tubo, {.fili = caso.fili}, caso.memoria, caso.avvio);
        confronta(contato, modello::righe(t, t.size()));
        EXPECT_EQ(tubo.posizione, 400000 + lettrino::limiteRiga);
        EXPECT_EQ(avvii, caso.avvii);
    }
    // A thread fewer than asked for: those started do the work.
    Copione tubo{.testo = t, .pezzi = {5000}, .accesso = lettrino::Accesso::sbirciandoTubo};
    confronta(lettrino::contaTubo(tubo, {.blocco = pagina, .fili = 4}, lettrino::pagine, soloUnFilo),
              modello::righe(t, t.size()));
}

// An input that ends, or stops at a line too long, within the first buffer
// is counted with no thread, read as the line reader reads it.
TEST(Tubo, UnIngressoCortoNonAvviaFili) {
    const MisureTubo misure{.fili = 4};
    for (const std::string& t : {std::string(), std::string("ciao mondo\n"), testo(200000, pagina, 0, 0, false, false),
                                 testo(200000, pagina, 100000, 65537, false, false)}) {
        SCOPED_TRACE(t.size());
        avvii = 0;
        Copione tubo{.testo = t, .pezzi = {std::size_t{1} << 20}, .accesso = lettrino::Accesso::sbirciandoTubo};
        confronta(lettrino::contaTubo(tubo, misure, lettrino::pagine, contaEAvvia), modello::righe(t, t.size()));
        Copione righe{.testo = t, .pezzi = {std::size_t{1} << 20}, .accesso = lettrino::Accesso::sbirciandoTubo};
        lettrino::contaRighe(righe);
        EXPECT_EQ(tubo.posizione, righe.posizione);
        EXPECT_EQ(avvii, 0);
    }
}

// eTubo tells a pipe from anything else.
TEST(Tubo, UnTuboSiRiconosce) {
    int estremi[2];
    ASSERT_EQ(pipe(estremi), 0);
    EXPECT_TRUE(lettrino::eTubo({estremi[0]}));
    EXPECT_TRUE(lettrino::eTubo({estremi[1]}));
    close(estremi[0]);
    close(estremi[1]);
    EXPECT_FALSE(lettrino::eTubo({-1}));
    const int nulla = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_FALSE(lettrino::eTubo({nulla}));
    close(nulla);
}

#ifdef __linux__
// A pipe grows as far as the system lets it, up to tuboVoluto, and a larger
// one is left as it is.
TEST(Tubo, IlTuboCresceENonSiRestringe) {
    int estremi[2];
    ASSERT_EQ(pipe(estremi), 0);
    const int prima = fcntl(estremi[0], F_GETPIPE_SZ);
    lettrino::allargaTubo({estremi[0]});
    const int dopo = fcntl(estremi[0], F_GETPIPE_SZ);
    EXPECT_GE(dopo, prima);
    EXPECT_LE(dopo, static_cast<int>(lettrino::tuboVoluto));
    if (fcntl(estremi[0], F_SETPIPE_SZ, 2 * lettrino::tuboVoluto) >= 0) {
        const int grande = fcntl(estremi[0], F_GETPIPE_SZ);
        lettrino::allargaTubo({estremi[0]});
        EXPECT_EQ(fcntl(estremi[0], F_GETPIPE_SZ), grande);
    }
    close(estremi[0]);
    close(estremi[1]);
    // Not a pipe: nothing happens, and nothing fails.
    lettrino::allargaTubo({-1});
}
#endif

}  // namespace
