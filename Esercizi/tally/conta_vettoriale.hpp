#pragma once

// The letter count of the vector kernels with byte lookups (cercaByte).
//
// Blocks of 64 bytes: the ASCII ones in a loop of their own (contaAscii);
// the others vector by vector in fast runs (corsa), each of which takes for
// granted that the leads of every vector are told by a few steps: their
// classes, the rows whose letters are all or none, and windows of the
// scripts in use. Which steps, and which windows, is the run's set-up
// (Assetto): the text of one script asks for the same ones vector after
// vector, so a run needs no branch but the one that ends it, at the first
// vector whose leads its steps do not all tell. That vector takes the
// general step (passoGenerale), which tells its leads whatever they are, one
// at a time if need be, and sets the windows and the set-up that would have
// taken them.
// Random bytes, whose sequences keep to no window, are counted by blocks
// instead (contaBlocchiPerTeste), their few well-formed sequences one at a
// time.

#include <cstddef>
#include <cstdint>

#include "conta.hpp"
#include "conta_per_teste.hpp"
#include "finestre.hpp"
#include "nucleo.hpp"
#include "passi.hpp"
#include "scalare.hpp"

namespace lettrino {
namespace {  // internal linkage: see vettori.hpp

// ---- How a run is set up
//
// The steps of a run, each axis ordered so that a step further along takes
// in those before it: the compiler derives the runs from every combination,
// and none can name a step without what it builds on. Four-byte leads,
// which most text lacks, have a branch of their own in every run.

// Two-byte leads: by their class (classeDue); and the rest by the window of
// slots, or with permutaByte by lettereDue.
enum class Due : std::uint8_t { nessuno, classi, finestra };
// Three-byte leads: by their class (classeTre); or by uniform rows
// (uniformiTre), which take in the classes.
enum class Tre : std::uint8_t { nessuno, classi, uniformi };
// The three-byte window: its first region, or both.
enum class Regioni : std::uint8_t { nessuna, una, due };

struct Assetto {
    Due due = Due::nessuno;
    Tre tre = Tre::nessuno;
    Regioni regioni = Regioni::nessuna;
    bool indiane = false;  // E0 A0-BF by indianeTre, with permutaByte alone
};

// The steps of both.
constexpr Assetto unisci(Assetto a, Assetto b) {
    return {a.due < b.due ? b.due : a.due, a.tre < b.tre ? b.tre : a.tre,
            a.regioni < b.regioni ? b.regioni : a.regioni, a.indiane || b.indiane};
}

// The set-ups of V, numbered: the first three axes, and for V with
// permutaByte indiane.
template <class V>
constexpr unsigned assetti = 27 * (V::permutaByte ? 2 : 1);

template <class V>
constexpr unsigned numero(Assetto a) {
    return static_cast<unsigned>(a.due) + 3 * static_cast<unsigned>(a.tre) +
           9 * static_cast<unsigned>(a.regioni) + (V::permutaByte && a.indiane ? 27 : 0);
}

template <class V>
constexpr Assetto assettoDi(unsigned k) {
    return {static_cast<Due>(k % 3), static_cast<Tre>(k / 3 % 3), static_cast<Regioni>(k / 9 % 3), k >= 27};
}

// Each number names one set-up and back.
template <class V>
constexpr bool numeriEsatti() {
    for (unsigned k = 0; k < assetti<V>; ++k) {
        if (numero<V>(assettoDi<V>(k)) != k) return false;
    }
    return true;
}

// Every step: what the general step takes.
template <class V>
constexpr Assetto tutti{Due::finestra, Tre::uniformi, Regioni::due, V::permutaByte};

// General steps in a run of blocks past which the text is taken for random
// bytes, whose sequences keep to no window, and the next run counted by
// contaBlocchiPerTeste: one vector in eight.
constexpr unsigned sogliaCasuale = 255 / 8;

// Bytes beyond ASCII in no sequence, a block on average, below which a run
// of blocks taken for random bytes shows text again.
constexpr std::int64_t sogliaTesto = 1;

// Blocks in the first run of a call, which is counted as random bytes: so
// short a run tells them at once, or shows text at the cost of 256 bytes,
// where a first run of windows would take its whole length, an eighth of a
// 64 KiB call, to tell random bytes.
constexpr std::size_t blocchiDiProva = 4;

// ---- State

// What the runs count in, emptied before the byte counters could overflow.
template <class V>
struct Contatori {
    typename V::Vettore vocali;
    typename V::Vettore lettere;
    typename V::Contatore altre;  // consonants beyond ASCII
};

template <class V>
struct Stato {
    Assetto assetto;
    unsigned generali = 0;     // general steps in this run of blocks
    bool casuale = true;       // whether this run of blocks is taken for random bytes
    FinestraDue<V> due = finestraDue<V>();  // without permutaByte
    Finestra<V> tre;
    Finestra<V> quattro;
};

// ---- What a vector beyond ASCII shows

// Its leads and the vectors after it, loaded as the steps need them.
template <class V>
struct Vista {
    typename V::Vettore v;
    typename V::Vettore classi;
    typename V::Vettore secondi;
    typename V::Vettore terzi;
    typename V::Vettore quarti;
    typename V::Confronto teste;       // C2-F4
    typename V::Confronto seguiti;     // by a continuation byte
    typename V::Confronto seguitiDue;  // by two
    typename V::Confronto seguitiTre;  // by three
};

// The leads of a vector no step has told yet, and the letters among those
// told: the leads left rather than those told, so that the leads themselves
// need no register once the steps start.
template <class V>
struct Prese {
    typename V::Confronto lasciate;
    typename V::Confronto lettere;
    // Adds what a step told: its letters where seguiti says the sequence is whole.
    [[gnu::always_inline]] void aggiungi(const Trovate<V>& t, typename V::Confronto seguiti) {
        togli(t.dentro);
        lettere = V::o(lettere, V::e(t.lettere, seguiti));
    }
    // Leads told that start no letter.
    [[gnu::always_inline]] void togli(typename V::Confronto dette) { lasciate = V::eNon(lasciate, dette); }
    [[gnu::always_inline]] bool tutte() const { return V::dentro(lasciate, V::nessuno()); }
};

// ---- The steps
//
// Each step in one place: whether a set-up takes it (serve), whether it
// reads the third bytes (terzi), how it tells the leads of a vector in a
// run of set-up k (prendi), and, in the general step, which set-up those
// leads ask for and what it moves to take them (chiedi). The runs and the
// general step walk the same list, Passi.

// Two-byte leads by their class.
struct PassoClassiDue {
    static constexpr bool serve(Assetto a) { return a.due != Due::nessuno; }
    static constexpr bool terzi = false;
    template <class V, unsigned>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& /*stato*/, Prese<V>& p) {
        p.aggiungi(classeDue<V>(w.v, w.classi), w.seguiti);
    }
    template <class V>
    static void chiedi(const unsigned char* /*q*/, const Vista<V>& w, Stato<V>& /*stato*/, Prese<V>& /*p*/,
                       Assetto& chiesto) {
        if (V::maschera(V::e(testeDue<V>(w.v, w.classi), w.seguiti)) != 0) {
            chiesto = unisci(chiesto, {.due = Due::classi});
        }
    }
};

// The two-byte leads their class does not tell: by the window of slots, or
// with permutaByte by lettereDue. Random bytes keep to no window: the slots
// take the leads the classes leave one at a time.
struct PassoFinestraDue {
    static constexpr bool serve(Assetto a) { return a.due == Due::finestra; }
    static constexpr bool terzi = false;
    template <class V>
    [[gnu::always_inline]] static Trovate<V> nellaFinestra(const Vista<V>& w, const Stato<V>& stato) {
        return inFinestraDue(stato.due, w.v, V::nibbleBasso(w.v), w.secondi,
                             V::ugualiSotto(w.v, 0xE0, V::ripeti(0xC0)));
    }
    template <class V, unsigned>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& stato, Prese<V>& p) {
        if constexpr (V::permutaByte) {
            const auto due = testeDue<V>(w.v, w.classi);
            p.aggiungi({due, V::e(due, lettereDue<V>(w.v, w.secondi))}, w.seguiti);
        } else {
            p.aggiungi(nellaFinestra(w, stato), w.seguiti);
        }
    }
    template <class V>
    static void chiedi(const unsigned char* q, const Vista<V>& w, Stato<V>& stato, Prese<V>& p, Assetto& chiesto) {
        const auto due = V::e(testeDue<V>(w.v, w.classi), w.seguiti);
        const Bit senza = V::maschera(V::eNon(due, classeDue<V>(w.v, w.classi).dentro));
        if (senza == 0) return;
        chiesto = unisci(chiesto, {.due = Due::finestra});
        if constexpr (!V::permutaByte) {
            bool nuove = false;
            for (Bit m = senza; m != 0; m &= m - 1) nuove = accogli(stato.due, q[__builtin_ctzll(m)]) || nuove;
            if (nuove) {
                costruisci(stato.due);
                p.aggiungi(nellaFinestra(w, stato), w.seguiti);
            }
        }
    }
};

// E2 80 (U+2000-U+203F) starts the general punctuation (dashes, quotes, the
// joiners of the scripts of South Asia), never a letter: told in every
// set-up, without the third byte.
struct PassoPunteggiatura {
    static constexpr unsigned char testa = 0xE2;
    static constexpr unsigned char secondo = 0x80;
    static_assert(lettereDiTre(testa, secondo) == 0);
    static constexpr bool serve(Assetto /*a*/) { return true; }
    static constexpr bool terzi = false;
    template <class V>
    [[gnu::always_inline]] static typename V::Confronto presi(const Vista<V>& w) {
        return V::e(V::uguale(w.v, testa), V::uguale(w.secondi, secondo));
    }
    template <class V, unsigned>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& /*stato*/, Prese<V>& p) {
        p.togli(presi(w));
    }
    template <class V>
    static void chiedi(const unsigned char* /*q*/, const Vista<V>& /*w*/, Stato<V>& /*stato*/, Prese<V>& /*p*/,
                       Assetto& /*chiesto*/) {}
};

// The whole three-byte leads of w.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto treInteri(const Vista<V>& w) {
    return V::e(testeTre<V>(w.v, w.classi), w.seguitiDue);
}

// Three-byte leads by their class.
struct PassoClassiTre {
    static constexpr bool serve(Assetto a) { return a.tre == Tre::classi; }
    static constexpr bool terzi = true;
    template <class V, unsigned>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& /*stato*/, Prese<V>& p) {
        const auto tutte = classeTre<V>(w.v, w.classi, w.secondi);
        p.aggiungi({tutte, tutte}, w.seguitiDue);
    }
    template <class V>
    static void chiedi(const unsigned char* /*q*/, const Vista<V>& w, Stato<V>& /*stato*/, Prese<V>& /*p*/,
                       Assetto& chiesto) {
        if (V::maschera(V::e(treInteri(w), classeTre<V>(w.v, w.classi, w.secondi))) != 0) {
            chiesto = unisci(chiesto, {.tre = Tre::classi});
        }
    }
};

// The whole three-byte leads of w that uniform rows tell.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto treUniformi(const Vista<V>& w) {
    return uniformiTre<V>(w.v, V::nibbleBasso(w.v), w.secondi, treInteri(w)).dentro;
}

// Three-byte leads of uniform rows, and those cut short.
struct PassoUniformiTre {
    static constexpr bool serve(Assetto a) { return a.tre == Tre::uniformi; }
    static constexpr bool terzi = true;
    template <class V, unsigned>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& /*stato*/, Prese<V>& p) {
        const auto tre = testeTre<V>(w.v, w.classi);
        p.togli(V::eNon(tre, w.seguitiDue));
        p.aggiungi(uniformiTre<V>(w.v, V::nibbleBasso(w.v), w.secondi, tre), w.seguitiDue);
    }
    template <class V>
    static void chiedi(const unsigned char* /*q*/, const Vista<V>& w, Stato<V>& /*stato*/, Prese<V>& /*p*/,
                       Assetto& chiesto) {
        const auto classe = classeTre<V>(w.v, w.classi, w.secondi);
        if (V::maschera(V::eNon(treUniformi(w), V::o(PassoPunteggiatura::presi(w), classe))) != 0) {
            chiesto = unisci(chiesto, {.tre = Tre::uniformi});
        }
    }
};

// The whole three-byte leads of w that indianeTre tells, with permutaByte.
template <class V>
[[gnu::always_inline]] inline typename V::Confronto treIndiane(const Vista<V>& w) {
    if constexpr (V::permutaByte) {
        return V::e(treInteri(w), indianeTre<V>(w.v, w.secondi, w.terzi).dentro);
    } else {
        return V::nessuno();
    }
}

// With permutaByte, E0 A0-BF by indianeTre, where the uniform rows leave
// them; the window takes the rest.
struct PassoIndiane {
    static constexpr bool serve(Assetto a) { return a.indiane; }
    static constexpr bool terzi = true;
    template <class V, unsigned>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& /*stato*/, Prese<V>& p) {
        if constexpr (V::permutaByte) p.aggiungi(indianeTre<V>(w.v, w.secondi, w.terzi), w.seguitiDue);
    }
    template <class V>
    static void chiedi(const unsigned char* /*q*/, const Vista<V>& w, Stato<V>& /*stato*/, Prese<V>& /*p*/,
                       Assetto& chiesto) {
        if (V::maschera(V::eNon(treIndiane(w), treUniformi(w))) != 0) {
            chiesto = unisci(chiesto, {.indiane = true});
        }
    }
};

// ---- Windows that move

// The regions of the sequences at the bits of quali in the vector at q: which
// of the window f's two took some, and the others by how many they take.
struct RegioniChieste {
    bool a = false;
    bool b = false;
    Regione altre[4];
    unsigned quante[4] = {};
    unsigned diverse = 0;
};

template <class V, int L>
RegioniChieste regioniChieste(const unsigned char* q, Bit quali, const Finestra<V>& f, const Vista<V>& w) {
    const Bit inA = V::maschera(inRegione<V, L>(f.testaA, f.secondoA, f.primoA, w.v, w.secondi, w.terzi));
    const Bit inB = V::maschera(inRegione<V, L>(f.testaB, f.secondoB, f.primoB, w.v, w.secondi, w.terzi));
    RegioniChieste r;
    r.a = (quali & inA) != 0;
    r.b = (quali & inB) != 0;
    for (Bit altre = quali & ~(inA | inB); altre != 0; altre &= altre - 1) {
        const Regione g = regioneDi<V>(q + __builtin_ctzll(altre));
        unsigned k = 0;
        while (k < r.diverse && !(r.altre[k] == g)) ++k;
        if (k == r.diverse) {
            if (k == 4) continue;  // beyond the fourth, one at a time
            r.altre[r.diverse++] = g;
        }
        ++r.quante[k];
    }
    return r;
}

// The window's regions after a vector that asked for r: those it lacks,
// most asked first, in place of those of its own that took nothing.
template <class V>
void sposta(Finestra<V>& f, const RegioniChieste& r) {
    Regione nuove[2];
    unsigned quante = 0;
    unsigned chiesta[4];
    for (unsigned k = 0; k < r.diverse; ++k) chiesta[k] = r.quante[k];
    for (unsigned volta = 0; volta < 2 && volta < r.diverse; ++volta) {
        unsigned k = 0;
        for (unsigned j = 1; j < r.diverse; ++j) {
            if (chiesta[j] > chiesta[k]) k = j;
        }
        // A region asked for by one sequence, and not by the vector before
        // that the window left, has that one looked up alone: the symbols
        // that text drops here and there would otherwise take a region
        // every vector must then look at.
        const bool unaVolta = chiesta[k] == 1 && !(r.altre[k] == f.candidata) && f.a.lunghezza != 0;
        if (unaVolta) f.candidata = r.altre[k];
        if (chiesta[k] != 0 && !unaVolta) nuove[quante++] = r.altre[k];
        chiesta[k] = 0;
    }
    Regione a = f.a;
    Regione b = f.b;
    unsigned prossima = 0;
    if (!r.a && prossima < quante) a = nuove[prossima++];
    if (!r.b && prossima < quante) b = nuove[prossima++];
    if (a == f.a && b == f.b) return;
    const Regione candidata = f.candidata;
    f = finestra<V>(a, b);
    f.candidata = candidata;
}

// Tells the sequences of L bytes lasciate, the leads of w that the window f
// must take, moving it to them; gives the regions of the set-up that they
// need.
template <class V, int L>
[[gnu::always_inline]] inline Regioni prendiInFinestra(const unsigned char* q, const Vista<V>& w, Prese<V>& p,
                                                      Finestra<V>& f, typename V::Confronto lasciate,
                                                      typename V::Confronto seguiti) {
    const Bit quali = V::maschera(lasciate);
    if (quali == 0) return Regioni::nessuna;
    RegioniChieste r = regioniChieste<V, L>(q, quali, f, w);
    if (r.diverse != 0) {
        const Finestra<V> prima = f;
        sposta(f, r);
        if (!(f.a == prima.a && f.b == prima.b)) {
            p.aggiungi(inFinestra<V, L, true>(f, w.v, w.secondi, w.terzi, w.quarti), seguiti);
            r = regioniChieste<V, L>(q, quali, f, w);
        }
    }
    return r.b ? Regioni::due : r.a ? Regioni::una : Regioni::nessuna;
}

// The three-byte leads that the uniform rows and indianeTre leave, by the
// window of one region or two.
struct PassoFinestraTre {
    static constexpr bool serve(Assetto a) { return a.regioni != Regioni::nessuna; }
    static constexpr bool terzi = true;
    template <class V, unsigned k>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& stato, Prese<V>& p) {
        constexpr bool dueRegioni = assettoDi<V>(k).regioni == Regioni::due;
        p.aggiungi(inFinestra<V, 3, dueRegioni>(stato.tre, w.v, w.secondi, w.terzi, w.terzi), w.seguitiDue);
    }
    template <class V>
    static void chiedi(const unsigned char* q, const Vista<V>& w, Stato<V>& stato, Prese<V>& p, Assetto& chiesto) {
        const auto lasciate = V::eNon(treInteri(w), V::o(treUniformi(w), treIndiane(w)));
        chiesto = unisci(chiesto, {.regioni = prendiInFinestra<V, 3>(q, w, p, stato.tre, lasciate, w.seguitiDue)});
    }
};

// Four-byte leads, which most text lacks: the branch of every run, taken
// where the other steps leave leads.
struct PassoQuattro {
    template <class V>
    [[gnu::always_inline]] static void prendi(const Vista<V>& w, const Stato<V>& stato, Prese<V>& p) {
        const auto quattro = testeQuattro<V>(w.v, w.classi);
        p.togli(V::eNon(quattro, w.seguitiTre));
        p.aggiungi(uniformiQuattro<V>(w.v, w.secondi, quattro), w.seguitiTre);
        p.aggiungi(inFinestra<V, 4, true>(stato.quattro, w.v, w.secondi, w.terzi, w.quarti), w.seguitiTre);
    }
    template <class V>
    static void chiedi(const unsigned char* q, const Vista<V>& w, Stato<V>& stato, Prese<V>& p,
                       Assetto& /*chiesto*/) {
        const auto quattro = V::e(testeQuattro<V>(w.v, w.classi), w.seguitiTre);
        if (V::maschera(quattro) == 0) return;
        const auto uniformi = uniformiQuattro<V>(w.v, w.secondi, quattro).dentro;
        prendiInFinestra<V, 4>(q, w, p, stato.quattro, V::eNon(quattro, uniformi), w.seguitiTre);
    }
};

// A step P in the run of set-up k, if the set-up takes it and it reads the
// third bytes as terzi says.
template <class P, class V, unsigned k, bool terzi>
[[gnu::always_inline]] inline void prendiSe(const Vista<V>& w, const Stato<V>& stato, Prese<V>& p) {
    if constexpr (P::terzi == terzi && P::serve(assettoDi<V>(k))) P::template prendi<V, k>(w, stato, p);
}

// The steps of the runs, those that read no third bytes first, so that a
// run loads them after those steps (which kept GCC's hoisting of the
// constants out of the loop as it was before the steps were objects).
template <class... P>
struct Passi {
    static constexpr bool terzi(Assetto a) { return ((P::terzi && P::serve(a)) || ...); }

    // Tells the leads of w that the steps of set-up k tell, with the windows
    // of stato; in w, loads what they need. Leads that break off before
    // their continuation bytes are malformed, and tell themselves: those of
    // two bytes here, those of more wherever their length is looked at.
    template <class V, unsigned k>
    [[gnu::always_inline]] static Prese<V> prendi(const unsigned char* q, Vista<V>& w, const Stato<V>& stato) {
        Prese<V> p{V::e(w.teste, w.seguiti), V::nessuno()};
        (prendiSe<P, V, k, false>(w, stato, p), ...);
        if constexpr (terzi(assettoDi<V>(k))) {
            w.terzi = V::carica(q + 2);
            w.seguitiDue = V::e(w.seguiti, V::continuazioni(w.terzi));
        }
        (prendiSe<P, V, k, true>(w, stato, p), ...);
        return p;
    }

    // The set-up w asks for, the windows moved to what it met.
    template <class V>
    static Assetto chiedi(const unsigned char* q, const Vista<V>& w, Stato<V>& stato, Prese<V>& p) {
        Assetto chiesto;
        (P::template chiedi<V>(q, w, stato, p, chiesto), ...);
        PassoQuattro::chiedi<V>(q, w, stato, p, chiesto);
        return chiesto;
    }

    // The four-byte leads of w, with what the steps of set-up k did not load.
    template <class V, unsigned k>
    [[gnu::always_inline]] static void prendiQuattro(const unsigned char* q, Vista<V>& w, const Stato<V>& stato,
                                                     Prese<V>& p) {
        if constexpr (!terzi(assettoDi<V>(k))) {
            w.terzi = V::carica(q + 2);
            w.seguitiDue = V::e(w.seguiti, V::continuazioni(w.terzi));
        }
        w.quarti = V::carica(q + 3);
        w.seguitiTre = V::e(w.seguitiDue, V::continuazioni(w.quarti));
        PassoQuattro::prendi<V>(w, stato, p);
    }
};

using PassiDelleCorse = Passi<PassoClassiDue, PassoFinestraDue, PassoPunteggiatura, PassoIndiane, PassoClassiTre,
                              PassoUniformiTre, PassoFinestraTre>;

// ---- The general step

// The leads of w that every step tells, with the windows as they stand.
// The general step's parts are functions of their own and may be inlined:
// called once, they are wherever the compiler optimizes, and a build that
// inlines nothing (-O0) gives each its own frame rather than one frame all
// their vectors, as a thread may have a stack of 32 KiB.
template <class V>
Prese<V> preseDaTutti(const unsigned char* q, Vista<V>& w, const Stato<V>& stato) {
    constexpr unsigned k = numero<V>(tutti<V>);
    Prese<V> p = PassiDelleCorse::prendi<V, k>(q, w, stato);
    PassiDelleCorse::prendiQuattro<V, k>(q, w, stato, p);
    return p;
}

// The consonants beyond ASCII that start in the vector at q, whatever they
// are; moves the windows to what it met, and adds the steps it needed to the
// set-up.
template <class V>
[[gnu::noinline]] std::int64_t passoGenerale(const unsigned char* q, Stato<V>& stato) {
    ++stato.generali;
    Vista<V> w{};
    w.v = V::carica(q);
    auto vocali = V::zero();
    auto lettere = V::zero();
    w.classi = classifica<V>(w.v, vocali, lettere);  // counted already
    w.secondi = V::carica(q + 1);
    w.seguiti = V::continuazioni(w.secondi);
    w.teste = teste<V>(w.v, w.classi);
    w.terzi = V::carica(q + 2);
    w.quarti = V::carica(q + 3);
    w.seguitiDue = V::e(w.seguiti, V::continuazioni(w.terzi));
    w.seguitiTre = V::e(w.seguitiDue, V::continuazioni(w.quarti));
    Prese<V> p = preseDaTutti<V>(q, w, stato);
    stato.assetto = unisci(stato.assetto, PassiDelleCorse::chiedi<V>(q, w, stato, p));
    stato.casuale = stato.casuale || stato.generali > sogliaCasuale;
    // Beyond two regions of a length in one vector: one at a time.
    std::int64_t consonanti = quantiBit(Bit{V::maschera(p.lettere)});
    for (Bit resto = V::maschera(p.lasciate); resto != 0; resto &= resto - 1) {
        consonanti += consonanteDaTesta4(q + __builtin_ctzll(resto)) ? 1 : 0;
    }
    return consonanti;
}

// ---- The runs

// ASCII vectors in a row past which a run gives way to contaAscii: prose
// beyond ASCII has a few between its letters of other scripts, which a run
// takes more cheaply than two calls.
template <class V>
constexpr unsigned vettoriAsciiInCorsa = 16 * byteBlocco / V::larghezza;

// Where a run or a loop of blocks stopped, with the counters.
template <class V>
struct Misti {
    Contatori<V> conta;
    std::size_t fine;
    bool fermata;          // at a vector the run's steps do not tell
};

// Counts the vectors from p + i on, up to fine, a run of blocks not ASCII
// alone or an ASCII block, or the first vector whose leads the steps of
// set-up k do not all tell (with ferma, the first that is not ASCII); its
// ASCII is counted, the rest is the general step's.
template <class V, unsigned k, bool ferma = false>
[[gnu::noinline]] Misti<V> corsa(const unsigned char* p, std::size_t i, std::size_t fine, Contatori<V> conta,
                                 const Stato<V>& stato) {
    auto vocali = conta.vocali;  // locals: see contaAscii
    auto lettere = conta.lettere;
    auto altre = conta.altre;
    unsigned ascii = 0;  // vectors in a row
    for (; i < fine; i += V::larghezza) {
        const unsigned char* q = p + i;
        Vista<V> w;
        w.v = V::carica(q);
        w.classi = classifica<V>(w.v, vocali, lettere);
        if (V::ascii(w.v)) {
            if (++ascii < vettoriAsciiInCorsa<V>) continue;
            return {{vocali, lettere, altre}, i + V::larghezza, false};
        }
        ascii = 0;
        if constexpr (ferma) return {{vocali, lettere, altre}, i, true};
        w.secondi = V::carica(q + 1);
        w.seguiti = V::continuazioni(w.secondi);
        w.teste = teste<V>(w.v, w.classi);
        Prese<V> prese = PassiDelleCorse::prendi<V, k>(q, w, stato);
        // The four-byte steps only for leads the others left.
        if (!prese.tutte()) PassiDelleCorse::prendiQuattro<V, k>(q, w, stato, prese);
        if (!prese.tutte()) return {{vocali, lettere, altre}, i, true};
        altre = V::conta(altre, prese.lettere);
    }
    return {{vocali, lettere, altre}, i, false};
}

template <class V, unsigned... k>
constexpr auto calcolaCorse(std::integer_sequence<unsigned, k...>) {
    static_assert(numeriEsatti<V>());
    using Corsa = Misti<V> (*)(const unsigned char*, std::size_t, std::size_t, Contatori<V>, const Stato<V>&);
    return Tavola<Corsa, sizeof...(k)>{{corsa<V, k>...}};
}
// The run of each set-up.
template <class V>
constexpr auto corsePerAssetto = calcolaCorse<V>(std::make_integer_sequence<unsigned, assetti<V>>{});

// ---- The blocks

// Counts the ASCII blocks from p + i on, up to the first other one or fine,
// and says where it stopped: a loop of its own, with no call in it, keeps
// its constants and counters in registers.
template <class V>
[[gnu::noinline]] Misti<V> contaAscii(const unsigned char* p, std::size_t i, std::size_t fine, Contatori<V> conta) {
    auto vocali = conta.vocali;  // locals, which GCC keeps in registers where it would not the members
    auto lettere = conta.lettere;
    for (; i + byteBlocco <= fine && bloccoAscii<V>(p + i); i += byteBlocco) {
        for (std::size_t k = 0; k < byteBlocco; k += V::larghezza) {
            classifica<V>(V::carica(p + i + k), vocali, lettere);
        }
    }
    return {{vocali, lettere, conta.altre}, i, false};
}

// For V with byte lookups: ASCII blocks in contaAscii, the others in runs;
// senzaCorse, the tests' switch, sends every vector that is not ASCII to the
// general step instead, random bytes too.
template <class V, bool senzaCorse>
Conteggio contaConFinestre(const unsigned char* p, std::size_t n) noexcept {
    constexpr std::size_t oltre = 3;  // a lead byte may look this far past its vector
    std::int64_t vocali = 0;
    std::int64_t lettere = 0;
    std::int64_t altre = 0;  // consonants beyond ASCII
    Stato<V> stato;
    std::size_t i = 0;
    // A vector adds at most 1 to a lane of the byte counters, which are
    // emptied before they could overflow.
    constexpr std::size_t bloccoMassimo = 255 / (byteBlocco / V::larghezza);
    std::size_t perCorsa = blocchiDiProva;
    while (i + byteBlocco + oltre <= n) {
        Contatori<V> c{V::zero(), V::zero(), V::contatore()};
        const std::size_t blocchi = minimo(perCorsa, (n - oltre - i) / byteBlocco);
        perCorsa = bloccoMassimo;
        const std::size_t fine = i + blocchi * byteBlocco;
        if (stato.casuale && !senzaCorse) {
            // Random bytes stay so while they hold bytes in no sequence.
            const Parziali<V> parziali = contaBlocchiPerTeste<V, false>(p, i, fine);
            vocali += V::somma(parziali.vocali);
            lettere += V::somma(parziali.lettere);
            altre += parziali.altre;
            stato.casuale = parziali.malformati >= sogliaTesto * static_cast<std::int64_t>(blocchi);
            i = fine;
            continue;
        }
        // The set-up learnt again in each run of blocks, lest a step no
        // longer needed linger.
        stato.assetto = {};
        stato.generali = 0;
        while (i < fine) {
            // Counters in and out by value: with their address taken, the loops would keep them in memory.
            const Misti<V> ascii = contaAscii<V>(p, i, fine, c);
            c = ascii.conta;
            i = ascii.fine;
            if (i == fine) break;
            const Misti<V> misti = senzaCorse ? corsa<V, 0, true>(p, i, fine, c, stato)
                                              : corsePerAssetto<V>[numero<V>(stato.assetto)](p, i, fine, c, stato);
            c = misti.conta;
            i = misti.fine;
            if (misti.fermata) {
                altre += passoGenerale<V>(p + i, stato);
                i += V::larghezza;
            }
        }
        vocali += V::somma(c.vocali);
        lettere += V::somma(c.lettere);
        altre += V::somma(c.altre);
    }
    const Conteggio coda = contaScalare(p, i, n, n);
    return {vocali + coda.vocali, lettere - vocali + altre + coda.consonanti};
}

// See scalare.hpp for why positions suffice.
template <class V, bool senzaCorse = false>
Conteggio contaVettoriale(const unsigned char* p, std::size_t n) noexcept {
    if constexpr (!V::cercaByte) {
        return contaPerTeste<V>(p, n);
    } else {
        return contaConFinestre<V, senzaCorse>(p, n);
    }
}

}  // namespace
}  // namespace lettrino
