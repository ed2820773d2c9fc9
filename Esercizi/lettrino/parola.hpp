#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "flusso.hpp"
#include "memoria.hpp"
#include "messaggi.hpp"
#include "nucleo.hpp"
#include "scansione.hpp"
#include "spazi.hpp"
#include "utf8.hpp"

namespace lettrino {

// At most this many characters are taken from the stream, leading white
// space included; past it the stream counts as ended.
inline constexpr std::int64_t limiteParola = std::int64_t{1} << 30;

// Bytes of a pipe or a stream socket read one at a time before the reader
// peeks: a word and its leading white space up to this long are read as a
// reader of single bytes reads them, so that a reader sharing the input
// gets every byte this one does not count.
inline constexpr std::size_t primiByteSingoli = 4096;

// What a read may take, which tests make small.
struct Confini {
    std::int64_t caratteri = limiteParola;       // characters taken, leading white space included
    std::size_t byteSingoli = primiByteSingoli;  // bytes of a pipe or socket read one at a time before peeking
    Memoria memoria = pagine;
};

namespace dettaglio {

// Bytes asked of each read that may take more than one.
inline constexpr std::size_t dimensioneLettura = 65536;
// Room before the bytes read for the start of a character they complete,
// which keeps every read at an aligned address.
inline constexpr std::size_t riserva = pagina;

// Bytes taken from the source and not yet taken as characters. Reads land
// at riserva; before a read, what is left (a character cut short, fewer
// than four bytes) moves to just before it.
struct Tampone {
    Area area;
    Memoria memoria = pagine;  // for a message longer than the buffer
    std::size_t inizio = riserva;
    std::size_t fine = riserva;
    Accesso accesso = Accesso::aByte;
    Accesso poi = Accesso::aByte;  // the access once the bytes read one at a time are over
    std::size_t singoli = 0;       // bytes still to read one at a time before that
    // Bytes the last peek showed a reader of single bytes would take, which
    // a short read left: read next without peeking again.
    std::size_t mostrati = 0;
    bool finita = false;
    bool guasta = false;
};

inline const unsigned char* byteDa(const Tampone& t) {
    return reinterpret_cast<const unsigned char*>(t.area.dati) + t.inizio;
}

// What the reader reads for: the characters it may still take, and whether
// its word has begun, so that white space ends it.
struct Richiesta {
    std::int64_t caratteri;
    bool inParola;
};

// How many of the visti bytes peeked at after the buffer's a reader of
// single bytes takes before it could stop: the white space before the word,
// then the word up to the first character that is or may be white space.
// That character is consumed a byte at a time, so that nothing past it is.
// At least one byte, as the reader reads only for a byte it needs; fewer
// than the characters it may still take, as each byte holds one at most.
inline std::size_t daConsumare(const Tampone& t, std::size_t visti, const Richiesta& richiesta) {
    const unsigned char* p = byteDa(t);
    const std::size_t tenuti = t.fine - t.inizio;  // consumed already: a character cut short
    const std::size_t visibili = tenuti + visti;
    std::size_t fino = richiesta.inParola ? 0 : spaziInTesta(p, visibili);
    fino += stampabili(p + fino, visibili - fino);
    fino += primoSpazioEntro(p + fino, visibili - fino, visibili - fino, false);
    std::size_t quanti = fino > tenuti ? fino - tenuti : 0;
    const std::int64_t ammessi = richiesta.caratteri - 1 - static_cast<std::int64_t>(tenuti);
    if (ammessi < static_cast<std::int64_t>(quanti)) quanti = ammessi > 0 ? static_cast<std::size_t>(ammessi) : 0;
    return std::max<std::size_t>(quanti, 1);
}

// One read at the end of the buffer, as the access reads. Peeking, it peeks
// to learn how far to read, then reads over what it peeked at: what another
// reader took in between is made up by later bytes, and only the bytes read
// are the reader's, so that its word is the one they hold. Running out of
// them there is the end of the input. A read that stops short of what the
// peek showed leaves the rest to the next read, which needs no peek: the
// reader reads on only while its word goes on, so that past the white space
// that ends it there is at most the rest of the read that took that.
template <SorgenteScelta S>
ssize_t leggiInFondo(Tampone& t, S& sorgente, const Richiesta& richiesta) {
    char* const dove = t.area.dati + t.fine;
    const std::size_t stanza = t.area.capacita - t.fine;
    if (t.accesso == Accesso::aMessaggi) return leggiMessaggio(sorgente, t.area, t.inizio, t.fine, t.memoria);
    if (sbirciando(t.accesso) && t.mostrati == 0) {
        const ssize_t visti = riprovando(sorgente, [&] { return sbircia(sorgente, t.accesso, dove, stanza); });
        if (visti > 0) {
            t.mostrati = daConsumare(t, static_cast<std::size_t>(visti), richiesta);
        } else if (visti == 0 || errno != ENOTSUP) {
            return visti;
        } else {
            t.accesso = t.poi = Accesso::aByte;  // nothing consumed: read on a byte at a time
        }
    }
    if (sbirciando(t.accesso)) {
        const ssize_t letti = leggiRiprovando(sorgente, dove, std::min(t.mostrati, stanza));
        if (letti > 0) t.mostrati -= static_cast<std::size_t>(letti);
        return letti;
    }
    if (t.accesso == Accesso::aBlocchi) return leggiRiprovando(sorgente, dove, stanza);
    const ssize_t letti = leggiRiprovando(sorgente, dove, 1);
    if (letti > 0 && t.singoli > 0) --t.singoli;
    return letti;
}

template <SorgenteScelta S>
void riempi(Tampone& t, S& sorgente, const Richiesta& richiesta) {
    if (t.accesso != t.poi && t.singoli == 0) t.accesso = t.poi;  // the bytes read one at a time are over
    const std::size_t resto = t.fine - t.inizio;
    std::memmove(t.area.dati + riserva - resto, t.area.dati + t.inizio, resto);
    t.inizio = riserva - resto;
    t.fine = riserva;
    const ssize_t letti = leggiInFondo(t, sorgente, richiesta);
    if (letti > 0) {
        t.fine += static_cast<std::size_t>(letti);
    } else {
        t.finita = true;
        t.guasta = letti < 0;
    }
}

// The character at the start of the buffer, reading only as far as deciding
// it takes; nullopt at the end of the input or on a read error.
template <SorgenteScelta S>
std::optional<Carattere> guarda(Tampone& t, S& sorgente, const Richiesta& richiesta) {
    for (;;) {
        if (t.inizio < t.fine) {
            const Carattere c = decodifica(byteDa(t), t.fine - t.inizio);
            if (!c.tronca || t.finita) return c;
        } else if (t.finita) {
            return std::nullopt;
        }
        riempi(t, sorgente, richiesta);
    }
}

// How many of the next at most quanti bytes of the buffer are whole
// characters that are not white space, and how many characters they are.
// They stop at the first character that is or may be white space (one whose
// bytes are not all here yet), or else at a byte that surely starts a
// character: one that is no continuation byte, or a continuation byte four
// or more bytes past the last one that is (no sequence reaches that far).
// No sequence runs on past either, so the count of the search's pass, less
// that of the few bytes it took past the end, is theirs.
inline Tratto trattoSenzaSpazi(const Tampone& t, std::size_t quanti) {
    const unsigned char* p = byteDa(t);
    const std::size_t visibili = t.fine - t.inizio;
    quanti = std::min(quanti, visibili);
    if (quanti == 0) return {};
    const Tratto cercato = cercaSpazio<true>(p, quanti, visibili, t.finita);
    if (cercato.byte < quanti) return cercato;
    std::size_t fino = quanti;  // continuation bytes only, each a character of its own
    if (quanti < visibili || !t.finita) {
        for (std::size_t j = std::min(quanti, visibili - 1) + 1; j-- > 0;) {
            if ((p[j] & 0xC0U) != 0x80U) {
                fino = quanti - j >= 4 ? quanti : j;
                break;
            }
        }
    }
    return {fino, cercato.caratteri - caratteriScalare(p, fino, cercato.byte, fineSequenze(quanti, visibili))};
}

// The run trattoSenzaSpazi finds and its characters, in one pass over the
// block where it is printable ASCII, as the words of most text are; the
// bytes after the last whole chunk one by one, so that a word of ASCII
// through the whole buffer is one run, not a run and characters one by one.
inline Tratto trattoDiParola(const Tampone& t, std::size_t quanti) {
    const unsigned char* p = byteDa(t);
    const std::size_t visibili = std::min(t.fine - t.inizio, quanti);
    if (std::size_t ascii = stampabili(p, visibili); ascii > 0) {
        while (ascii < visibili && p[ascii] > 0x20 && p[ascii] <= 0x7F) ++ascii;
        return {ascii, ascii};
    }
    return trattoSenzaSpazi(t, quanti);
}

// The characters taken one at a time, held until there are enough of them
// to hand on.
struct Raccolta {
    std::array<char, 4096> byte;
    std::size_t quanti = 0;
};

template <class Consegna>
void svuota(Raccolta& r, Consegna& consegna) {
    if (r.quanti > 0) consegna(std::string_view(r.byte.data(), r.quanti));
    r.quanti = 0;
}

template <class Consegna>
void raccogli(Raccolta& r, std::string_view carattere, Consegna& consegna) {
    if (r.quanti + carattere.size() > r.byte.size()) svuota(r, consegna);
    std::memcpy(r.byte.data() + r.quanti, carattere.data(), carattere.size());
    r.quanti += carattere.size();
}

// Leaves the source where a reader of single bytes would: just past fino,
// a position in the buffer. False if it cannot.
template <SorgenteScelta S>
bool lasciaDopo(Tampone& t, S& sorgente, std::size_t fino) {
    if (t.accesso == Accesso::aBlocchi) return riavvolgi(sorgente, t.fine - fino);
    return true;  // the other ways read nothing more; a message is gone whole
}

// The word reader over the buffer in area.
template <SorgenteScelta S, class Consegna>
bool leggiParolaIn(S& sorgente, Consegna& consegna, const Confini& confini, Area area) {
    Tampone t{.area = std::move(area), .memoria = confini.memoria};
    t.poi = accessoAdatto(sorgente);
    if (sbirciando(t.poi) && confini.byteSingoli > 0) t.singoli = confini.byteSingoli;
    t.accesso = t.singoli > 0 ? Accesso::aByte : t.poi;
    const std::int64_t limite = confini.caratteri;
    Raccolta raccolta;
    std::int64_t presi = 0;  // characters taken from the stream
    // Bytes past the buffer's start that deciding characters already taken
    // has looked at: a reader of single bytes has consumed them.
    std::size_t oltre = 0;
    const auto avanza = [&](std::size_t byte) {
        oltre = oltre > byte ? oltre - byte : 0;
        t.inizio += byte;
    };
    const auto prendi = [&](const Carattere& c) {
        oltre = std::max<std::size_t>(oltre, c.esaminati);
        avanza(c.lunghezza);
    };

    while (presi < limite) {
        // ASCII white space is skipped as it comes, at most up to the limit.
        const auto davanti = std::min<std::size_t>(t.fine - t.inizio, static_cast<std::size_t>(limite - presi));
        if (const std::size_t spazi = spaziAscii(byteDa(t), davanti); spazi > 0) {
            avanza(spazi);
            presi += static_cast<std::int64_t>(spazi);
            continue;
        }
        const auto c = guarda(t, sorgente, {limite - presi, false});
        if (!c || !eSpazio(c->valore)) break;
        prendi(*c);
        ++presi;
    }
    while (presi < limite) {
        // What comes next may start a run, rather than a character taken
        // alone.
        if (t.inizio == t.fine && !t.finita) {
            riempi(t, sorgente, {limite - presi, true});
            continue;
        }
        // A run of whole characters is taken at once if it cannot reach the
        // limit: it has no more characters than bytes, so one fewer byte
        // than the characters still allowed. The limit itself is reached one
        // character at a time, below.
        const auto margine = static_cast<std::size_t>(limite - presi);
        if (const auto tratto = t.accesso != Accesso::aByte ? trattoDiParola(t, margine - 1) : Tratto{};
            tratto.byte > 0) {
            const std::string_view pezzo(t.area.dati + t.inizio, tratto.byte);
            // What the run itself looked at past its end, a byte at most,
            // is the next character's: a run never reaches the limit, so
            // that character is taken next, or the input ends with the run.
            avanza(tratto.byte);
            presi += static_cast<std::int64_t>(tratto.caratteri);
            svuota(raccolta, consegna);
            consegna(pezzo);
            continue;
        }
        const auto c = guarda(t, sorgente, {limite - presi, true});
        if (!c) break;
        prendi(*c);
        ++presi;
        if (eSpazio(c->valore)) break;
        raccogli(raccolta, std::string_view(t.area.dati + t.inizio - c->lunghezza, c->lunghezza), consegna);
    }
    svuota(raccolta, consegna);
    return !t.guasta && lasciaDopo(t, sorgente, t.inizio + oltre);
}

// The word reader with no memory for its buffer: a page on the stack, and
// a frame of its own, so that the stack pays for it only then.
template <SorgenteScelta S, class Consegna>
[[gnu::noinline]] bool leggiParolaInPoco(S& sorgente, Consegna& consegna, const Confini& confini) {
    alignas(pagina) std::array<char, riserva + pagina> byte;
    return leggiParolaIn(sorgente, consegna, confini, {{}, byte.data(), byte.size()});
}

}  // namespace dettaglio

// Reads the first white-space-delimited word of the source and hands it to
// consegna in order, in pieces of whole characters. False if a read failed
// or the source could not be left just after the word: the pieces handed
// over are then no word. What it consumes is what a reader of single bytes
// would (HACKING.md, "How the readers read"), each kind of source read as
// accessoAdatto chooses; beside another reader of a pipe or socket, the word
// is the first one in the bytes this reader read, and past its end it has
// read at most the rest of one read. With no memory, into a page on the
// stack.
template <SorgenteScelta S, class Consegna>
bool leggiParola(S& sorgente, Consegna&& consegna, const Confini& confini = {}) {
    constexpr std::size_t dimensione = dettaglio::riserva + dettaglio::dimensioneLettura;
    if (Pagine proprie = confini.memoria(dimensione)) {
        char* const dati = proprie.get();
        return dettaglio::leggiParolaIn(sorgente, consegna, confini, {std::move(proprie), dati, dimensione});
    }
    return dettaglio::leggiParolaInPoco(sorgente, consegna, confini);
}

}  // namespace lettrino
