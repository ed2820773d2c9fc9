#pragma once

// What the threads that count a file side by side report of each piece of
// it, and how the reports add up, in order, to what the line reader counts.
//
// The line reader's total is the count of all the bytes before the first
// line too long, counted as one text: a line feed ends any UTF-8 sequence,
// so no character spans two lines. Pieces are cut anywhere, so a piece
// holds back a sequence that its end may cut (at most three bytes) and
// reports its first bytes: the merge counts the held-back sequence with the
// bytes that follow it.

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "conta.hpp"
#include "righe.hpp"

namespace lettrino {

// Where the count ends: the totals, and the offset the line reader leaves.
struct Resoconto {
    Conteggio conteggio;
    off_t posizione = 0;
};

// Up to three bytes at the edge of a piece.
struct Bordo {
    std::array<char, 3> byte{};
    std::uint8_t n = 0;
};

struct Pezzo {
    off_t inizio = 0;
    off_t fine = 0;             // the bytes [inizio, fine) were read
    bool conACapo = false;      // they hold a line feed, then:
    off_t primoACapo = 0;       // where the first one is
    off_t dopoUltimoACapo = 0;  // and one past the last
    Conteggio chiuse;           // the bytes up to the last line feed
    Conteggio aperta;           // the bytes after it, or all if none, but the held-back ones
    Bordo sospesi;              // a sequence at the end, perhaps cut, not counted
    Bordo primi;                // the first bytes
    bool troppoLunga = false;   // the line open at fine reached limiteRiga there
    bool ultimo = false;        // the input ends at fine: its end, or a read error
    bool guasto = false;        // a read error
};

// How many bytes at the end of p[0, n) to hold back: from a lead byte in the
// last three, with only continuation bytes after it, to the end. Counted
// there, a cut sequence would be malformed; a byte before the lead needs no
// byte after the cut, as the lead ends any sequence of it.
inline std::uint8_t daSospendere(const char* p, std::size_t n) {
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto b = static_cast<unsigned char>(p[n - k]);
        if ((b & 0xC0U) != 0x80U) return b >= 0xC0U ? static_cast<std::uint8_t>(k) : 0;
    }
    return 0;
}

// The counts of a held-back sequence, with the continuation bytes that
// follow it: only its lead can count, and bytes of the next piece after
// them belong to that piece's count.
inline Conteggio cucitura(const Bordo& sospesi, const Bordo& seguenti) {
    std::array<char, 6> sequenza{};
    std::memcpy(sequenza.data(), sospesi.byte.data(), sospesi.n);
    std::size_t n = sospesi.n;
    for (std::size_t i = 0; i < seguenti.n && (static_cast<unsigned char>(seguenti.byte[i]) & 0xC0U) == 0x80U; ++i)
        sequenza[n++] = seguenti.byte[i];
    return contaLettrino({sequenza.data(), n});
}

// The merge of pieces in order, one at a time, from the one that starts at
// inizio: up to the first line too long, wherever it starts and however
// many pieces it spans, or up to the first piece where the input ends.
struct Unione {
    Conteggio contate;  // the lines closed so far
    Conteggio aperta;   // the line still open
    off_t inizioRiga = 0;
    Bordo sospesi;  // the piece before's; none before the first, and continuation bytes alone count nothing
    bool finita = false;
    std::optional<Resoconto> resoconto{};  // where it has ended, but by a read error

    explicit Unione(off_t inizio) : inizioRiga(inizio) {}
};

// Adds the next piece; true once the count has ended, with it or before.
// A read error ends it with no totals: the line reader may have met it
// sooner or later, as its reads fell. A line too long needs no more: the
// line reader reads no further than the first limiteRiga bytes of a line,
// all read here without an error.
inline bool aggiungi(Unione& unione, const Pezzo& pezzo) {
    constexpr auto limite = static_cast<off_t>(limiteRiga);
    if (unione.finita) return true;
    unione.aperta += cucitura(unione.sospesi, pezzo.primi);
    bool troppoLunga = false;
    if (pezzo.conACapo) {
        troppoLunga = pezzo.primoACapo - unione.inizioRiga >= limite;
        if (!troppoLunga) {
            unione.contate += unione.aperta;
            unione.contate += pezzo.chiuse;
            unione.aperta = pezzo.aperta;
            unione.inizioRiga = pezzo.dopoUltimoACapo;
        }
    } else {
        unione.aperta += pezzo.aperta;
    }
    if (troppoLunga || pezzo.troppoLunga || pezzo.fine - unione.inizioRiga >= limite) {
        // The line reader has read the first limiteRiga bytes of the line.
        unione.resoconto = Resoconto{unione.contate, unione.inizioRiga + limite};
        unione.finita = true;
        return true;
    }
    if (pezzo.ultimo) {
        unione.finita = true;
        if (pezzo.guasto) return true;
        unione.aperta += cucitura(pezzo.sospesi, {});
        unione.contate += unione.aperta;
        unione.resoconto = Resoconto{unione.contate, pezzo.fine};
        return true;
    }
    unione.sospesi = pezzo.sospesi;
    return false;
}

// Adds up the pieces in order, from the one that starts at inizio. The
// last piece always ends the input. nullopt if that is a read error.
inline std::optional<Resoconto> unisci(std::span<const Pezzo> pezzi, off_t inizio) {
    Unione unione(inizio);
    const bool finita =
        std::any_of(pezzi.begin(), pezzi.end(), [&](const Pezzo& pezzo) { return aggiungi(unione, pezzo); });
    return finita ? unione.resoconto : std::nullopt;
}

}  // namespace lettrino
