#pragma once

// Plain models of the counting, word and line rules, which the tests and the
// fuzz targets check the real code against: one character at a time,
// nothing clever, nothing shared with the code under test but the decoder,
// the letter table and the white-space set.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The UTF-8 of every white-space character.
inline const std::vector<std::string>& codificheSpazi() {
    static const std::vector<std::string> codifiche = [] {
        std::vector<std::string> tutte;
        for (char32_t c = 0; c < 0x110000; ++c) {
            if (!lettrino::eSpazio(c)) continue;
            std::string s;
            if (c < 0x80) {
                s = {static_cast<char>(c)};
            } else if (c < 0x800) {
                s = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            } else {
                s = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
            }
            tutte.push_back(s);
        }
        return tutte;
    }();
    return codifiche;
}

// The first byte of p[0, n) where the UTF-8 of a white-space character
// starts, or a beginning of it that n cuts short, or n.
inline std::size_t primoSpazio(const unsigned char* p, std::size_t n) {
    static const std::string primi = [] {
        std::string tutti;
        for (const std::string& s : codificheSpazi()) tutti += s[0];
        return tutti;
    }();
    for (std::size_t i = 0; i < n; ++i) {
        if (primi.find(static_cast<char>(p[i])) == std::string::npos) continue;
        for (const std::string& s : codificheSpazi()) {
            const std::size_t m = std::min(s.size(), n - i);
            if (std::memcmp(p + i, s.data(), m) == 0) return i;
        }
    }
    return n;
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
