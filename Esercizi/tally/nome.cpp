/*
 * Turns a name into text for one line of output in two passes. The first looks for a byte that
 * forces quoting and, finding none, the name is returned unchanged. Otherwise the second rebuilds
 * it from runs of '...' and $'...', with at most one kind open at a time. Both passes step by
 * whole characters, as stampabile measures them.
 */
#include "nome.hpp"

#include <cstddef>

#include "utf8.hpp"

namespace lettrino {

namespace {

bool semplice(unsigned char b) {
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
    return std::string_view("+,-./:@_%").find(static_cast<char>(b)) != std::string_view::npos;
}

// How many bytes at p form one character that may stand inside '...': a
// printable ASCII byte or a well-formed sequence that is no C1 control;
// 0 for a byte that must be escaped.
std::size_t stampabile(const unsigned char* p, std::size_t n) {
    if (p[0] < 0x80) return p[0] >= 0x20 && p[0] != 0x7F ? 1 : 0;
    const Carattere c = decodifica(p, n);
    // The length tells a malformed byte from a well-formed sequence of the same value, which takes
    // more than one byte here and is kept.
    if (c.valore == sostituto && c.lunghezza == 1) return 0;
    return c.valore >= 0x80 && c.valore <= 0x9F ? 0 : c.lunghezza;
}

void escapa(std::string& fuori, unsigned char b) {
    switch (b) {
        case '\n': fuori += "\\n"; return;
        case '\t': fuori += "\\t"; return;
        case '\r': fuori += "\\r"; return;
        default: break;
    }
    // Three digits each time, so that a digit after the escape is not read as part of it: 0x1B
    // gives \033.
    fuori += '\\';
    fuori += static_cast<char>('0' + (b >> 6U));
    fuori += static_cast<char>('0' + ((b >> 3U) & 7U));
    fuori += static_cast<char>('0' + (b & 7U));
}

}  // namespace

std::string quotaNome(std::string_view nome) {
    const auto* p = reinterpret_cast<const unsigned char*>(nome.data());
    const std::size_t n = nome.size();
    bool daQuotare = n == 0;
    for (std::size_t i = 0; i < n && !daQuotare;) {
        if (p[i] < 0x80) {
            daQuotare = !semplice(p[i]);
            ++i;
        } else {
            const std::size_t k = stampabile(p + i, n - i);
            daQuotare = k == 0;
            i += k;
        }
    }
    if (!daQuotare) return std::string(nome);
    std::string fuori;
    fuori.reserve(n + 2);
    bool inQuote = false;   // inside '...'
    bool inEscape = false;  // inside $'...'
    // Called before either kind opens and once at the end: a, newline, b becomes 'a'$'\n''b'.
    const auto chiudi = [&] {
        if (inQuote || inEscape) fuori += '\'';
        inQuote = inEscape = false;
    };
    for (std::size_t i = 0; i < n;) {
        const std::size_t k = stampabile(p + i, n - i);
        if (k == 0) {
            if (!inEscape) {
                chiudi();
                fuori += "$'";
                inEscape = true;
            }
            escapa(fuori, p[i]);
            ++i;
            continue;
        }
        if (!inQuote) {
            chiudi();
            fuori += '\'';
            inQuote = true;
        }
        if (p[i] == '\'') {
            // This closes the quotes, adds an escaped quote and reopens them, so inQuote stays
            // true.
            fuori += "'\\''";
        } else {
            fuori.append(nome.substr(i, k));
        }
        i += k;
    }
    if (n == 0) fuori += "''";
    chiudi();
    return fuori;
}

std::string quotaArgomento(std::string_view argomento) {
    std::string quotato = quotaNome(argomento);
    // Quoting makes the text longer, so equality means it was plain and holds no ' to clash with
    // the quotes added below.
    if (quotato != argomento) return quotato;
    return "'" + quotato + "'";
}

}  // namespace lettrino
