#include "somma.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "rapporto.hpp"

namespace lettrino {

namespace {

// The report as the reader walks it: its fixed bytes, and the two counts
// (empty parts) in between. A report may end after its consonants' digits,
// without the last line feed.
constexpr std::array<std::string_view, 5> forma{primaDelleVocali, {}, traIConteggi, {}, dopoLeConsonanti};
constexpr unsigned passoTra = 2;  // traIConteggi
constexpr unsigned passoConsonanti = 3;
constexpr std::size_t dopoLaPrimaRiga = traIConteggi.find('\n') + 1;  // bytes of traIConteggi on the first line

constexpr std::string_view attesaVocali = "expected \"Vocali: N \" (with the space at the end)";
constexpr std::string_view attesaConsonanti = "expected \"Consonanti: N\"";
// The usual fault: reports that went through a tool ending lines in CR LF.
constexpr std::string_view ritornoVocali =
    "expected \"Vocali: N \", found a carriage return (CR): a report's lines end in a line feed alone";
constexpr std::string_view ritornoConsonanti =
    "expected \"Consonanti: N\", found a carriage return (CR): a report's lines end in a line feed alone";

bool cifra(char c) { return c >= '0' && c <= '9'; }

// The report's second line starts after the line feed inside traIConteggi.
bool secondaRiga(const Somma& somma) {
    return somma.passo > passoTra || (somma.passo == passoTra && somma.letti >= dopoLaPrimaRiga);
}

bool rifiuta(Somma& somma, char trovato) {
    if (trovato == '\r') {
        somma.errore = secondaRiga(somma) ? ritornoConsonanti : ritornoVocali;
    } else {
        somma.errore = secondaRiga(somma) ? attesaConsonanti : attesaVocali;
    }
    return false;
}

void avanza(Somma& somma) {
    somma.passo = (somma.passo + 1) % forma.size();
    somma.letti = 0;
}

// Ends the count being read with what it holds; false if it holds no digit.
bool chiudiConteggio(Somma& somma) {
    if (!somma.cifraVista) return false;
    aggiungi(somma.passo == passoConsonanti ? somma.consonanti : somma.vocali, somma.cifre);
    somma.cifre.clear();  // keeps its capacity: memory stays that of the longest count
    somma.cifraVista = false;
    avanza(somma);
    return true;
}

// Takes from resto what the current part accepts: the digits of a count
// (all of them, in one step), or one fixed byte. False if its first byte does
// not belong there.
bool prendi(Somma& somma, std::string_view& resto) {
    const std::string_view fisso = forma[somma.passo];
    if (fisso.empty()) {
        const auto fine = std::find_if_not(resto.begin(), resto.end(), cifra);
        const std::string_view cifre = resto.substr(0, static_cast<std::size_t>(fine - resto.begin()));
        resto.remove_prefix(cifre.size());
        if (!cifre.empty()) {
            somma.cifraVista = true;
            const std::string_view significative =
                somma.cifre.empty() ? cifre.substr(std::min(cifre.find_first_not_of('0'), cifre.size())) : cifre;
            somma.cifre.append(significative);
            return true;
        }
        return chiudiConteggio(somma);  // a byte after the digits: the next part reads it
    }
    if (resto.front() != fisso[somma.letti]) return false;
    if (resto.front() == '\n') ++somma.riga;
    resto.remove_prefix(1);
    if (++somma.letti == fisso.size()) avanza(somma);
    return true;
}

}  // namespace

void aggiungi(Numero& n, std::string_view cifre) {
    auto& totale = n.cifre;
    if (totale.size() < cifre.size()) totale.resize(cifre.size(), 0);
    unsigned riporto = 0;
    std::size_t i = 0;
    for (auto c = cifre.rbegin(); c != cifre.rend(); ++c, ++i) {
        const unsigned somma = totale[i] + static_cast<unsigned>(*c - '0') + riporto;
        riporto = somma >= 10 ? 1 : 0;
        totale[i] = static_cast<unsigned char>(somma - 10 * riporto);
    }
    for (; riporto != 0 && i < totale.size(); ++i) {
        riporto = totale[i] == 9 ? 1 : 0;
        totale[i] = riporto != 0 ? 0 : static_cast<unsigned char>(totale[i] + 1);
    }
    if (riporto != 0) totale.push_back(1);
    while (!totale.empty() && totale.back() == 0) totale.pop_back();  // only an addition of zeros leaves any
}

void scriviDecimale(std::string& uscita, const Numero& n) {
    if (n.cifre.empty()) uscita += '0';
    std::transform(n.cifre.rbegin(), n.cifre.rend(), std::back_inserter(uscita),
                   [](unsigned char c) { return static_cast<char>('0' + c); });
}

bool leggi(Somma& somma, std::string_view pezzo) {
    if (!somma.errore.empty()) return false;
    while (!pezzo.empty()) {
        if (!prendi(somma, pezzo)) return rifiuta(somma, pezzo.front());
    }
    return true;
}

bool termina(Somma& somma) {
    if (!somma.errore.empty()) return false;
    if (somma.passo == passoConsonanti) chiudiConteggio(somma);  // the last line feed may be missing
    if (somma.passo == passoConsonanti + 1 || (somma.passo == 0 && somma.letti == 0)) return true;
    if (somma.passo == passoTra && somma.letti == dopoLaPrimaRiga) {
        --somma.riga;  // cut right after the vowels' line, which names the fault
        somma.errore = "the report ends without its \"Consonanti: N\" line";
    } else {
        somma.errore = secondaRiga(somma) ? attesaConsonanti : attesaVocali;
    }
    return false;
}

std::string rapporto(const Somma& somma) {
    std::string uscita;
    uscita.reserve(primaDelleVocali.size() + traIConteggi.size() + dopoLeConsonanti.size() + somma.vocali.cifre.size() +
                   somma.consonanti.cifre.size() + 2);
    uscita += primaDelleVocali;
    scriviDecimale(uscita, somma.vocali);
    uscita += traIConteggi;
    scriviDecimale(uscita, somma.consonanti);
    uscita += dopoLeConsonanti;
    return uscita;
}

}  // namespace lettrino
