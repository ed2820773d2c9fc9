#!/usr/bin/env python3
"""Writes the letter table (Unicode general category L) as a C++ header.

Usage: genera_lettere.py UCD_DIR > Esercizi/tally/tabella_lettere.hpp

UCD_DIR holds the Unicode Character Database (Debian's unicode-data package
installs it at /usr/share/unicode). The script refuses data of any Unicode
version but the one below, which is the only place the version is written.
"""

import os
import re
import sys

VERSIONE_UNICODE = "15.0.0"

# 128 code points per band: 1,608 index bytes and 183 distinct bands, about
# 4.5 KiB in all, the smallest of the power-of-two sizes for this data.
FASCIA = 128


def versione_dati(cartella):
    with open(os.path.join(cartella, "ReadMe.txt"), encoding="utf-8") as f:
        trovata = re.search(r"Version (\d+\.\d+\.\d+) of the Unicode Standard", f.read())
    return trovata.group(1) if trovata else None


def lettere(cartella):
    """The set of code points of general category L, with First>/Last> ranges expanded."""
    insieme = set()
    primo = None
    with open(os.path.join(cartella, "UnicodeData.txt"), encoding="utf-8") as f:
        for riga in f:
            campi = riga.split(";")
            punto, nome, categoria = int(campi[0], 16), campi[1], campi[2]
            if nome.endswith(", First>"):
                primo = punto
                continue
            inizio = primo if nome.endswith(", Last>") else punto
            primo = None
            if categoria.startswith("L"):
                insieme.update(range(inizio, punto + 1))
    return insieme


def righe_numeri(valori, formato, per_riga):
    testi = [formato.format(v) for v in valori]
    for i in range(0, len(testi), per_riga):
        yield "    " + ", ".join(testi[i:i + per_riga]) + ","


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    cartella = sys.argv[1]
    versione = versione_dati(cartella)
    if versione != VERSIONE_UNICODE:
        sys.exit(f"{cartella}: Unicode {versione}, expected {VERSIONE_UNICODE}")

    insieme = lettere(cartella)
    fasce = (max(insieme) + FASCIA) // FASCIA
    distinti = {}
    indice = []
    for b in range(fasce):
        bit = sum(1 << i for i in range(FASCIA) if b * FASCIA + i in insieme)
        indice.append(distinti.setdefault(bit, len(distinti)))
    assert len(distinti) <= 256, "the index no longer fits in a byte"
    parole = []
    for bit in distinti:  # dicts keep insertion order, the order of the index
        parole += [(bit >> (64 * k)) & (2**64 - 1) for k in range(FASCIA // 64)]

    out = [
        "// generated, do not edit.",
        f"// Source: Unicode {VERSIONE_UNICODE}, UnicodeData.txt, general category L (Lu Ll Lt Lm Lo).",
        "// Regenerate: python3 strumenti/genera_lettere.py /usr/share/unicode > Esercizi/tally/tabella_lettere.hpp",
        "#pragma once",
        "",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "namespace lettrino::tabella {",
        "",
        f'inline constexpr std::string_view versioneUnicode = "{VERSIONE_UNICODE}";',
        f"inline constexpr char32_t puntiPerFascia = {FASCIA};",
        "// No code point from here on is a letter.",
        f"inline constexpr char32_t fineLettere = 0x{fasce * FASCIA:X};",
        "",
        "// Band number (code point / puntiPerFascia) -> row of bitFasce.",
        f"inline constexpr std::uint8_t indiceFasce[{len(indice)}] = {{",
        *righe_numeri(indice, "{}", 24),
        "};",
        "",
        f"// {len(distinti)} distinct bands, {FASCIA // 64} words each; bit i of word k is code point 64k+i of the band.",
        f"inline constexpr std::uint64_t bitFasce[{len(parole)}] = {{",
        *righe_numeri(parole, "0x{:016X}", 4),
        "};",
        "",
        "}  // namespace lettrino::tabella",
    ]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
