#pragma once

// Plain models of the counting, word and line rules, which the tests and the
// fuzz targets check the real code against: one character at a time,
// nothing clever, nothing shared with the code under test but the decoder,
// the letter table and the white-space set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conta.hpp"
#include "lettere.hpp"
#include "spazi.hpp"
#include "utf8.hpp"

namespace modello {

inline lettrino::Conteggio conta(std::string_view s) {
    lettrino::Conteggio c;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        const auto carattere = lettrino::decodifica(p + i, s.size() - i);
        i += carattere.lunghezza;
        if (lettrino::eVocale(carattere.valore)) {
            ++c.vocali;
        } else if (lettrino::eLettera(carattere.valore)) {
            ++c.consonanti;
        }
    }
    return c;
}

// How many characters p[0, n) holds.
inline std::size_t caratteri(const unsigned char* p, std::size_t n) {
    std::size_t quanti = 0;
    for (std::size_t i = 0; i < n; ++quanti) i += lettrino::decodifica(p + i, n - i).lunghezza;
    return quanti;
}

// The first byte of p[0, n) that may start white space, or n: ASCII white
// space, or a lead byte of the longer sequences, C2, E1, E2 or E3.
inline std::size_t primoForseSpazio(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && !(p[i] < 0x80 && lettrino::eSpazio(p[i])) && p[i] != 0xC2 && (p[i] < 0xE1 || p[i] > 0xE3)) ++i;
    return i;
}

struct ParolaLetta {
    bool letta;
    std::string parola;
    std::size_t dopo;  // where the stream stands afterwards
};

// The first word of testo, of which only the first disponibili bytes can be
// read: past them a read fails, unless they are all of it.
inline ParolaLetta parola(const std::string& testo, std::size_t disponibili, std::int64_t limite) {
    const auto* p = reinterpret_cast<const unsigned char*>(testo.data());
    const bool guasto = disponibili < testo.size();
    std::size_t i = 0;
    std::size_t visto = 0;  // bytes looked at to decide the characters so far
    std::int64_t presi = 0;
    std::string parola;
    bool fallita = false;
    // The next character, or nullopt at the end (or, with fallita set, when
    // deciding it needed a read that fails).
    const auto prossimo = [&]() -> std::optional<lettrino::Carattere> {
        if (i == disponibili) {
            fallita = guasto;
            return std::nullopt;
        }
        const auto c = lettrino::decodifica(p + i, disponibili - i);
        if (c.tronca && guasto) {
            fallita = true;
            return std::nullopt;
        }
        visto = std::max(visto, i + c.esaminati);
        return c;
    };
    bool inParola = false;
    while (presi < limite) {
        const auto c = prossimo();
        if (!c) break;
        i += c->lunghezza;
        ++presi;
        const std::string_view byte(testo.data() + i - c->lunghezza, c->lunghezza);
        if (lettrino::eSpazio(c->valore)) {
            if (inParola) break;
        } else {
            inParola = true;
            parola += byte;
        }
    }
    if (fallita) return {false, {}, 0};
    return {true, parola, std::max(i, visto)};
}

// The totals of the lines of testo, of which the first disponibili bytes can
// be read before a read fails.
inline lettrino::Conteggio righe(const std::string& testo, std::size_t disponibili) {
    constexpr std::size_t limite = 65536;
    const std::string_view dati(testo.data(), disponibili);
    lettrino::Conteggio totale;
    std::size_t inizio = 0;
    while (inizio < dati.size()) {
        const std::size_t acapo = dati.find('\n', inizio);
        const std::size_t fine = acapo == std::string_view::npos ? dati.size() : acapo;
        if (fine - inizio >= limite) break;  // this line and all that follows are never counted
        std::string_view riga = dati.substr(inizio, fine - inizio);
        if (!riga.empty() && riga.back() == '\r') riga.remove_suffix(1);
        totale += conta(riga);
        if (acapo == std::string_view::npos) break;
        inizio = acapo + 1;
    }
    return totale;
}

}  // namespace modello
