#pragma once

// The line rule, kept as a running count: every reader of lines (one block
// after the other, pieces of a file side by side, buffers of a pipe) adds
// what it reads to a ContoRighe, and counts read apart are joined in order
// by accoda, so that the totals are those of reading the bytes one after the
// other.
//
// The rule: the totals are the counts of all the bytes before the first line
// of limiteRiga bytes or more (its line feed not included), counted as one
// text. A line feed ends any UTF-8 sequence, so no character spans two
// lines; a block may end inside one, so the last bytes of a block that begin
// a sequence the next bytes may complete are held back and counted with
// them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "conta.hpp"
#include "memoria.hpp"

namespace lettrino {

// A line and its line feed must fit in this many bytes.
inline constexpr std::size_t limiteRiga = 65536;

// Up to three bytes at the edge of a count: the first ones, or the held-back
// sequence at its end.
struct Bordo {
    std::array<char, 3> byte{};
    std::uint8_t n = 0;
};

// What the line rule makes of a block of at most limiteRiga bytes, read right
// after a line still open, aperta bytes long so far (fewer than limiteRiga).
struct Taglio {
    std::size_t righe = 0;     // the block's leading bytes that close lines that fit: up to its last line feed
    bool troppoLunga = false;  // the line open after those bytes has reached limiteRiga: it never counts
};

// Every line that starts and ends inside such a block fits, as does the one
// open at its end if the block has a line feed: only the line open before
// it can be too long, and then nothing of the block counts.
inline Taglio taglia(const char* p, std::size_t n, std::size_t aperta) {
    std::size_t righe = n;
    while (righe > 0 && p[righe - 1] != '\n') --righe;
    if (aperta + n < limiteRiga) return {righe, false};
    if (righe == 0) return {0, true};
    const auto* primo = static_cast<const char*>(std::memchr(p, '\n', n));
    if (aperta + static_cast<std::size_t>(primo - p) >= limiteRiga) return {0, true};
    return {righe, false};
}

// The line rule over p[0, m), bytes read right after a line open lunga bytes
// long, in the steps taglia takes: passo(i, n, taglio) for each step
// p[i, i + n), with lunga already the line open after it. True, and no step
// more, once a line is too long.
template <class Passo>
bool perPassi(std::size_t& lunga, const char* p, std::size_t m, Passo&& passo) {
    for (std::size_t i = 0; i < m;) {
        const std::size_t n = std::min(limiteRiga, m - i);
        const Taglio taglio = taglia(p + i, n, lunga);
        lunga = taglio.righe > 0 ? n - taglio.righe : lunga + n;
        passo(i, n, taglio);
        if (taglio.troppoLunga) return true;
        i += n;
    }
    return false;
}

// The line rule alone, for a reader that must know where the count stops
// before the count gets there: true once the bytes read next hold a line
// too long, lunga being the line open before them, then after them.
inline bool misuraRighe(std::size_t& lunga, std::string_view letti) {
    return perPassi(lunga, letti.data(), letti.size(), [](std::size_t, std::size_t, const Taglio&) {});
}

// How many bytes at the end of p[0, n) to hold back: from a lead byte among
// the last three, with only continuation bytes after it, to the end. Counted
// there, a cut sequence would be malformed; a byte before the lead needs no
// byte after the cut, as the lead ends any sequence of it.
inline std::size_t daSospendere(const char* p, std::size_t n) {
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto b = static_cast<unsigned char>(p[n - k]);
        if ((b & 0xC0U) != 0x80U) return b >= 0xC0U ? k : 0;
    }
    return 0;
}

// The count of the bytes added so far. Offsets are from the first byte
// added.
struct ContoRighe {
    Conteggio chiuse;                   // the lines closed that fit
    Conteggio aperta;                   // the line open, but for the bytes held back
    std::uint64_t byte = 0;             // bytes added
    std::size_t lunga = 0;              // bytes of the line open, from the first if no line feed yet
    bool conACapo = false;              // a line feed was added, then:
    std::uint64_t primoACapo = 0;       // where the first one is
    std::uint64_t dopoUltimoACapo = 0;  // and one past the last before the stop
    bool numera = false;                // count the line feeds (a pass more over the bytes), in:
    std::uint64_t aCapo = 0;            // the line feeds before the stop
    Bordo sospesi;                      // a sequence at the end, perhaps cut, not counted yet
    Bordo primi;                        // the first bytes
    bool troppoLunga = false;           // a line reached limiteRiga: nothing from it on counts
};

namespace dettaglio {

inline bool continuazione(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

// Adds to primi the first bytes of p[0, n), up to its three.
inline void primiByte(ContoRighe& conto, const char* p, std::size_t n) {
    const auto altri = std::min<std::size_t>(conto.primi.byte.size() - conto.primi.n, n);
    std::memcpy(conto.primi.byte.data() + conto.primi.n, p, altri);
    conto.primi.n = static_cast<std::uint8_t>(conto.primi.n + altri);
}

// The held-back sequence with the continuation bytes at the start of p[0, n)
// that may belong to it: how many of those bytes it took. All of them, if
// they are all the bytes that follow (tutti) and the sequence may still be
// cut: it stays held back.
inline std::size_t ricuci(ContoRighe& conto, const char* p, std::size_t n, bool tutti) {
    if (conto.sospesi.n == 0) return 0;
    std::size_t presi = 0;
    while (presi < n && presi < 3 && continuazione(p[presi])) ++presi;
    if (tutti && presi == n && conto.sospesi.n + presi <= 3) {
        std::memcpy(conto.sospesi.byte.data() + conto.sospesi.n, p, presi);
        conto.sospesi.n = static_cast<std::uint8_t>(conto.sospesi.n + presi);
        return presi;
    }
    std::array<char, 6> sequenza{};
    std::memcpy(sequenza.data(), conto.sospesi.byte.data(), conto.sospesi.n);
    std::memcpy(sequenza.data() + conto.sospesi.n, p, presi);
    conto.aperta += contaLettrino({sequenza.data(), conto.sospesi.n + presi});
    conto.sospesi.n = 0;
    return presi;
}

}  // namespace dettaglio

// Adds the bytes read next, any number of them; nothing once a line was too
// long.
inline void aggiungi(ContoRighe& conto, std::string_view letti) {
    if (conto.troppoLunga || letti.empty()) return;
    const char* const p = letti.data();
    const std::size_t m = letti.size();
    dettaglio::primiByte(conto, p, m);
    // The lines.
    const char* dopoUltimo = nullptr;
    conto.troppoLunga = perPassi(conto.lunga, p, m, [&](std::size_t i, std::size_t n, const Taglio& taglio) {
        if (taglio.righe == 0) return;
        if (!conto.conACapo) {
            const auto* acapo = static_cast<const char*>(std::memchr(p + i, '\n', n));
            conto.conACapo = true;
            conto.primoACapo = conto.byte + static_cast<std::uint64_t>(acapo - p);
        }
        if (conto.numera) conto.aCapo += static_cast<std::uint64_t>(std::count(p + i, p + i + taglio.righe, '\n'));
        dopoUltimo = p + i + taglio.righe;
    });
    // The letters: the line feeds are no part of any sequence.
    const char* contare = p + dettaglio::ricuci(conto, p, m, true);
    if (dopoUltimo != nullptr) {
        conto.chiuse += conto.aperta;
        conto.chiuse += contaLettrino({contare, static_cast<std::size_t>(dopoUltimo - contare)});
        conto.aperta = {};
        conto.dopoUltimoACapo = conto.byte + static_cast<std::uint64_t>(dopoUltimo - p);
        contare = dopoUltimo;
    }
    conto.byte += m;
    if (conto.troppoLunga) return;  // nothing after the last line feed counts
    const char* const fine = p + m;
    const std::size_t sospesi = daSospendere(contare, static_cast<std::size_t>(fine - contare));
    conto.aperta += contaLettrino({contare, static_cast<std::size_t>(fine - sospesi - contare)});
    if (sospesi > 0) {
        std::memcpy(conto.sospesi.byte.data(), fine - sospesi, sospesi);
        conto.sospesi.n = static_cast<std::uint8_t>(sospesi);
    }
}

// Joins to conto the count of the bytes that follow those it has, counted
// apart from their first byte on (by aggiungi or by accoda): the seam. With
// conto empty, dopo itself.
inline void accoda(ContoRighe& conto, const ContoRighe& dopo) {
    if (conto.troppoLunga || dopo.byte == 0) return;
    if (conto.byte == 0) {
        const bool numera = conto.numera;
        conto = dopo;
        conto.numera = numera;
        return;
    }
    // The held-back sequence and the first bytes of dopo, which counted
    // its leading continuation bytes as nothing.
    const std::size_t presi = dettaglio::ricuci(conto, dopo.primi.byte.data(), dopo.primi.n, dopo.primi.n == dopo.byte);
    const bool tuttoSospeso = presi == dopo.byte && conto.sospesi.n > 0;
    dettaglio::primiByte(conto, dopo.primi.byte.data(), dopo.primi.n);
    if (dopo.conACapo) {
        if (conto.lunga + dopo.primoACapo >= limiteRiga) {
            conto.troppoLunga = true;
            return;
        }
        if (!conto.conACapo) conto.primoACapo = conto.byte + dopo.primoACapo;
        conto.conACapo = true;
        conto.chiuse += conto.aperta;
        conto.chiuse += dopo.chiuse;
        conto.aperta = dopo.aperta;
        conto.dopoUltimoACapo = conto.byte + dopo.dopoUltimoACapo;
        conto.aCapo += dopo.aCapo;
        conto.lunga = dopo.lunga;
    } else {
        conto.aperta += dopo.aperta;
        conto.lunga += dopo.lunga;
    }
    conto.byte += dopo.byte;
    conto.troppoLunga = dopo.troppoLunga || conto.lunga >= limiteRiga;
    if (!tuttoSospeso) conto.sospesi = dopo.sospesi;
}

// The totals of the lines that count, the input ending after the bytes
// added: the held-back sequence counts as it is.
inline Conteggio totale(const ContoRighe& conto) {
    if (conto.troppoLunga) return conto.chiuse;
    Conteggio tutto = conto.chiuse;
    tutto += conto.aperta;
    tutto += contaLettrino({conto.sospesi.byte.data(), conto.sospesi.n});
    return tutto;
}

// How many of the bytes added count: up to the last line feed before a line
// too long, else all.
inline std::uint64_t contati(const ContoRighe& conto) { return conto.troppoLunga ? conto.dopoUltimoACapo : conto.byte; }

// The offset of the line open, or of the line too long.
inline std::uint64_t inizioRiga(const ContoRighe& conto) { return conto.dopoUltimoACapo; }

// How many bytes a reader that must not read past the first limiteRiga bytes
// of a line may ask for, with room for stanza (whole pages): whole pages
// too, so that O_DIRECT takes them while the line open has no more than
// limiteRiga - pagina bytes, and at least a byte.
inline std::size_t entroLaRiga(const ContoRighe& conto, std::size_t stanza) {
    const std::size_t resto = limiteRiga - std::min(conto.lunga, limiteRiga - 1);
    const std::size_t inPagine = resto / pagina * pagina;
    return std::min(stanza, inPagine > 0 ? inPagine : resto);
}

}  // namespace lettrino
