// lettrino-file's parts: its command line, the list of inputs and its walk,
// the pool that hands results back in order, and the count of one input.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "elenco.hpp"
#include "esito.hpp"
#include "lavoro.hpp"
#include "modello_file.hpp"
#include "opzioni.hpp"
#include "parallelo.hpp"

namespace {

using lettrino::Opzioni;
using lettrino::Totale;

struct CasoOpzioni {
    std::vector<std::string_view> argomenti;
    std::vector<std::string> operandi;
    bool ricorsivo = false;
    Totale totale = Totale::automatico;
    std::string nomiDa;  // "" for none
    std::string sbaglio;
};

CasoOpzioni caso(std::vector<std::string_view> argomenti, std::vector<std::string> operandi = {},
                 bool ricorsivo = false, Totale totale = Totale::automatico, std::string nomiDa = "",
                 std::string sbaglio = "") {
    return {std::move(argomenti), std::move(operandi), ricorsivo, totale, std::move(nomiDa), std::move(sbaglio)};
}

class Riga : public testing::TestWithParam<CasoOpzioni> {};

TEST_P(Riga, LeggeComeGnu) {
    const CasoOpzioni& caso = GetParam();
    const Opzioni opzioni = lettrino::leggiOpzioni(caso.argomenti);
    EXPECT_EQ(opzioni.sbaglio, caso.sbaglio);
    if (!caso.sbaglio.empty()) return;
    EXPECT_EQ(opzioni.operandi, caso.operandi);
    EXPECT_EQ(opzioni.ricorsivo, caso.ricorsivo);
    EXPECT_EQ(opzioni.totale, caso.totale);
    EXPECT_EQ(opzioni.conNomiDa, !caso.nomiDa.empty());
    EXPECT_EQ(opzioni.nomiDa, caso.nomiDa);
}

INSTANTIATE_TEST_SUITE_P(
    File, Riga,
    testing::Values(caso({}, {}),
                    caso({"a", "-", "b"}, {"a", "-", "b"}),
                    caso({"a", "-r", "b"}, {"a", "b"}, true),
                    caso({"--recursive", "a"}, {"a"}, true),
                    caso({"--rec", "a"}, {"a"}, true),
                    caso({"-rr"}, {}, true),
                    caso({"--", "-r", "--help"}, {"-r", "--help"}),
                    caso({"--total=only"}, {}, false, Totale::solo),
                    caso({"--total", "never", "x"}, {"x"}, false, Totale::mai),
                    caso({"--to=always"}, {}, false, Totale::sempre),
                    caso({"--files0-from=-"}, {}, false, Totale::automatico, "-"),
                    caso({"--files0-from", "lista"}, {}, false, Totale::automatico, "lista"),
                    caso({"--f=l", "x"}, {}, false, Totale::automatico, "", "extra operand x\nfile operands cannot be combined with --files0-from"),
                    caso({"--total=sometimes"}, {}, false, Totale::automatico, "", "invalid argument 'sometimes' for '--total'"),
                    caso({"--total"}, {}, false, Totale::automatico, "", "option '--total' requires an argument"),
                    caso({"--help=x"}, {}, false, Totale::automatico, "", "option '--help' doesn't allow an argument"),
                    caso({"--nessuna"}, {}, false, Totale::automatico, "", "unrecognized option '--nessuna'"),
                    caso({"--"}, {}, false, Totale::automatico, "", ""),
                    caso({"-x"}, {}, false, Totale::automatico, "", "invalid option -- 'x'"),
                    caso({"-R"}, {}, false, Totale::automatico, "", "invalid option -- 'R'")));

TEST(File, AiutoEVersione) {
    EXPECT_TRUE(lettrino::leggiOpzioni({"--help"}).aiuto);
    EXPECT_TRUE(lettrino::leggiOpzioni({"--he"}).aiuto);
    EXPECT_TRUE(lettrino::leggiOpzioni({"x", "--version"}).versione);
}

// The pool hands back every item once, in order, whatever order the
// threads finish in, on fili threads and a window far smaller than the list.
TEST(File, LavoroInOrdine) {
    for (const unsigned fili : {1U, 2U, 3U, 8U}) {
        SCOPED_TRACE(fili);
        constexpr int quanti = 2000;
        int prossimo = 0;
        std::atomic<int> inCorso{0};
        std::atomic<int> massimo{0};
        std::vector<int> consegnati;
        lettrino::lavoraInOrdine<int, long>(
            fili, [&]() -> std::optional<int> { return prossimo < quanti ? std::optional<int>(prossimo++) : std::nullopt; },
            [&](int i) {
                const int ora = ++inCorso;
                int visto = massimo.load();
                while (ora > visto && !massimo.compare_exchange_weak(visto, ora)) {
                }
                // Some items far slower than the rest, so that later ones finish first.
                if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
                --inCorso;
                return long{i} * 3;
            },
            [&](int i, long r) {
                EXPECT_EQ(r, long{i} * 3);
                consegnati.push_back(i);
            });
        ASSERT_EQ(consegnati.size(), std::size_t{quanti});
        for (int i = 0; i < quanti; ++i) ASSERT_EQ(consegnati[static_cast<std::size_t>(i)], i);
        EXPECT_LE(massimo.load(), static_cast<int>(fili));
    }
}

TEST(File, ListaVuota) {
    int chiamate = 0;
    lettrino::lavoraInOrdine<int, int>(
        4, [] { return std::optional<int>{}; }, [](int i) { return i; }, [&](int, int) { ++chiamate; });
    EXPECT_EQ(chiamate, 0);
}

// A folder of the test's own, removed at the end.
struct Cartella {
    std::string percorso;
    Cartella() {
        std::string modello = testing::TempDir() + "file_test.XXXXXX";
        percorso = mkdtemp(modello.data());
    }
    ~Cartella() {
        // What cannot be removed stays in the temporary folder.
        [[maybe_unused]] const int stato = std::system(("rm -rf '" + percorso + "'").c_str());
    }
    std::string scrivi(const std::string& nome, const std::string& testo) const {
        const std::string dove = percorso + "/" + nome;
        FILE* file = std::fopen(dove.c_str(), "wb");
        if (file != nullptr) {
            std::fwrite(testo.data(), 1, testo.size(), file);
            std::fclose(file);
        }
        return dove;
    }
};

std::vector<std::string> percorsi(lettrino::Elenco& elenco) {
    std::vector<std::string> visti;
    while (auto voce = elenco.prossima()) {
        std::string riga = voce->percorso;
        if (voce->tipo == lettrino::Voce::Tipo::ingresso) riga = "<ingresso>";
        if (voce->tipo == lettrino::Voce::Tipo::guasto) riga += " <guasto>";
        if (voce->tipo == lettrino::Voce::Tipo::nomeVuoto) riga += "<vuoto>";
        visti.push_back(riga);
    }
    return visti;
}

// The walk gives regular files alone, sorted by bytes, through no link
// below the operands; an operand that is a link to a folder is walked.
TEST(File, Cammino) {
    const Cartella c;
    const std::string& p = c.percorso;
    ASSERT_EQ(mkdir((p + "/t").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((p + "/t/b").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((p + "/altra").c_str(), 0755), 0);
    c.scrivi("t/a", "x");
    c.scrivi("t/b/c", "x");
    c.scrivi("t/B", "x");
    c.scrivi("t/a b\n", "x");
    c.scrivi("altra/fuori", "x");
    ASSERT_EQ(symlink("../altra", (p + "/t/collegata").c_str()), 0);
    ASSERT_EQ(symlink("a", (p + "/t/zz").c_str()), 0);
    ASSERT_EQ(mkfifo((p + "/t/tubo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("t", (p + "/lt").c_str()), 0);
    lettrino::Elenco elenco({p + "/t", p + "/lt/", "-", p + "/manca"}, true);
    const std::vector<std::string> attesi{p + "/t/B", p + "/t/a", p + "/t/a b\n", p + "/t/b/c",
                                          p + "/lt/B", p + "/lt/a", p + "/lt/a b\n", p + "/lt/b/c",
                                          "<ingresso>", p + "/manca"};
    EXPECT_EQ(percorsi(elenco), attesi);
    lettrino::Elenco senza({p + "/t"}, false);
    EXPECT_EQ(percorsi(senza), std::vector<std::string>{p + "/t"});
    lettrino::Elenco nessuno({}, false);
    EXPECT_EQ(percorsi(nessuno), std::vector<std::string>{"<ingresso>"});
}

// Names from a list end at each NUL, and the last at the end too; an empty
// one is named as such.
TEST(File, NomiDaLista) {
    const Cartella c;
    std::string lista = "a";
    lista += '\0';
    lista += "b c\n";
    lista += '\0';
    lista += '\0';
    lista += std::string(40000, 'd');  // longer than a read of the list
    lista += '\0';
    lista += "ultimo";
    const std::string dove = c.scrivi("lista", lista);
    const int numero = open(dove.c_str(), O_RDONLY);
    ASSERT_GE(numero, 0);
    lettrino::Elenco elenco(lettrino::Descrittore{numero}, "lista", false);
    const std::vector<std::string> attesi{"a", "b c\n", "<vuoto>", std::string(40000, 'd'), "ultimo"};
    EXPECT_EQ(percorsi(elenco), attesi);
    close(numero);
    lettrino::Elenco guasta(lettrino::Descrittore{-1}, "lista", false);
    EXPECT_EQ(percorsi(guasta), std::vector<std::string>{"lista <guasto>"});
}

// The line of the first line too long, 1 for the first, or 0.
std::uint64_t rigaLunga(const std::string& testo) {
    std::uint64_t riga = 1;
    for (std::size_t i = 0; i < testo.size(); ++riga) {
        const std::size_t acapo = testo.find('\n', i);
        const std::size_t fine = acapo == std::string::npos ? testo.size() : acapo;
        if (fine - i >= lettrino::limiteRiga) return riga;
        if (acapo == std::string::npos) break;
        i = acapo + 1;
    }
    return 0;
}

// Each input against the line rule's model: small files by the line reader,
// large ones by the parallel reader when it is free and by the line reader
// when another input holds it; the line too long anywhere, and at the edges
// of the bound.
TEST(File, ContaIngresso) {
    std::signal(SIGPIPE, SIG_IGN);  // the pipe's writer is told by EPIPE that the count stopped
    const Cartella c;
    std::mt19937 casuale(27);
    const auto testo = [&](std::size_t n) {
        static const std::string pezzi[] = {"casa ", "è ", "日本 ", "\n", "\r\n", "\xff", "\xe2\x82", "ü\n"};
        std::string t;
        while (t.size() < n) t += pezzi[casuale() % std::size(pezzi)];
        return t;
    };
    const std::string piccolo = testo(100000);
    const std::string grande = testo(static_cast<std::size_t>(lettrino::sogliaParallela) + 300000);
    const std::string lunga(lettrino::limiteRiga, 'a');
    const std::string quasi(lettrino::limiteRiga - 1, 'e');
    const std::vector<std::string> casi{
        "",
        piccolo,
        piccolo + "\n" + lunga + "\nbe\n" + piccolo,
        lunga,
        quasi,
        quasi + "\n" + quasi,
        "x\n" + quasi + "b",
        lunga.substr(1) + "\n",
        lunga + "\n",
        grande,
        grande + "\n" + lunga + "\n" + piccolo,
        grande.substr(0, 5000000) + "\n" + lunga + grande,
        lunga + "\n" + grande,
        grande + "\n" + quasi,
        grande + "\n" + lunga,
    };
    std::atomic<bool> preso{false};
    for (std::size_t k = 0; k < casi.size(); ++k) {
        const std::string& t = casi[k];
        const std::string dove = c.scrivi("f" + std::to_string(k), t);
        const lettrino::Resoconto atteso = modello::suLeggibili(t, 0, t.size());
        for (const bool libero : {true, false}) {
            SCOPED_TRACE(testing::Message() << "caso " << k << ", parallelo libero " << libero);
            preso = !libero;
            const int numero = open(dove.c_str(), O_RDONLY);
            ASSERT_GE(numero, 0);
            const lettrino::Esito esito = lettrino::contaIngresso({numero}, {4, &preso});
            close(numero);
            EXPECT_EQ(esito.conteggio.vocali, atteso.conteggio.vocali);
            EXPECT_EQ(esito.conteggio.consonanti, atteso.conteggio.consonanti);
            EXPECT_EQ(esito.rigaLunga, rigaLunga(t));
            EXPECT_EQ(esito.errore, 0);
            EXPECT_EQ(preso.load(), !libero);  // given back
        }
        // Through a pipe, which can be read only once.
        int tubo[2];
        ASSERT_EQ(pipe(tubo), 0);
        std::thread scrittore([&] {
            for (std::size_t i = 0; i < t.size();) {
                const ssize_t n = write(tubo[1], t.data() + i, std::min<std::size_t>(t.size() - i, 70000));
                if (n <= 0) break;
                i += static_cast<std::size_t>(n);
            }
            close(tubo[1]);
        });
        const lettrino::Esito esito = lettrino::contaIngresso({tubo[0]}, {4, &preso});
        close(tubo[0]);  // the writer stops on EPIPE after a line too long
        scrittore.join();
        EXPECT_EQ(esito.conteggio.vocali, atteso.conteggio.vocali) << "pipe " << k;
        EXPECT_EQ(esito.rigaLunga, rigaLunga(t)) << "pipe " << k;
    }
}

TEST(File, CartellaEGuasti) {
    const Cartella c;
    const int cartella = open(c.percorso.c_str(), O_RDONLY);
    ASSERT_GE(cartella, 0);
    EXPECT_EQ(lettrino::contaIngresso({cartella}, {}).errore, EISDIR);
    close(cartella);
    EXPECT_EQ(lettrino::contaIngresso({-1}, {}).errore, EBADF);
#ifdef __linux__
    // A regular file whose reads fail.
    const int memoria = open("/proc/self/mem", O_RDONLY);
    if (memoria >= 0) {
        EXPECT_EQ(lettrino::contaIngresso({memoria}, {}).errore, EIO);
        close(memoria);
    }
#endif
}

}  // namespace
