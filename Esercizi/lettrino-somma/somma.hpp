#pragma once

// Adds up reports of the counters read back as bytes, in pieces of any size:
// the form is checked byte by byte, so a stream that stops being a report is
// refused at the first byte that proves it, and the counts are added exactly,
// with as many digits as they need.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lettrino {

// A count of any size: its decimal digits (0 to 9), least significant first,
// with no zeros above the most significant one, so zero has none.
struct Numero {
    std::vector<unsigned char> cifre;
};

// Adds the number written by cifre (ASCII digits, most significant first) to
// n. The time is that of the digits of cifre plus the carries beyond them,
// each of which turns a 9 into a 0: over many additions, linear in what is
// added.
void aggiungi(Numero& n, std::string_view cifre);

// Appends n in decimal ASCII: no sign, no leading zeros, "0" for zero.
void scriviDecimale(std::string& uscita, const Numero& n);

// The reader of reports: the totals so far, and how far into a report the
// bytes read have gone.
struct Somma {
    Numero vocali;
    Numero consonanti;
    unsigned passo = 0;       // the part of the report being read (somma.cpp)
    std::size_t letti = 0;    // bytes of that part matched, if fixed
    bool cifraVista = false;  // a digit of the count being read, if a count
    std::string cifre;        // its digits, without leading zeros
    std::uint64_t riga = 1;   // the line being read, from 1
    std::string_view errore;  // why the input is not reports, once it is not
};

// Reads the next bytes of the input. False at the first byte that no report
// could hold there: errore says what was expected, and riga where.
bool leggi(Somma& somma, std::string_view pezzo);

// The input has ended: false if a report was cut short.
bool termina(Somma& somma);

// The report of the totals, in the counters' form.
std::string rapporto(const Somma& somma);

}  // namespace lettrino
