"""The script of each letter, from the Unicode Character Database that the letter table is made from
(Scripts.txt and UnicodeData.txt of the unicode-data package). Imported by bench/scritture and bench/prosa."""
import bisect
import functools

UCD = "/usr/share/unicode"


@functools.cache
def _tabelle():
    """The starts and the scripts of the ranges of Scripts.txt, and the letters of UnicodeData.txt."""
    intervalli = []
    with open(f"{UCD}/Scripts.txt", encoding="utf-8") as f:
        for riga in f:
            campi = riga.split("#")[0].split(";")
            if len(campi) == 2:
                da, _, a = campi[0].strip().partition("..")
                intervalli.append((int(da, 16), int(a or da, 16), campi[1].strip().replace("_", " ")))
    intervalli.sort()
    lettere = set()
    inizio = None  # of a range that the data gives by its first and last code points
    with open(f"{UCD}/UnicodeData.txt", encoding="utf-8") as f:
        for riga in f:
            campi = riga.split(";")
            codice = int(campi[0], 16)
            if campi[1].endswith("First>"):
                inizio = codice
                continue
            da = inizio if campi[1].endswith("Last>") else codice
            inizio = None
            if campi[2].startswith("L"):
                lettere.update(range(da, codice + 1))
    return [i[0] for i in intervalli], intervalli, frozenset(lettere)


def eLettera(carattere):
    return ord(carattere) in _tabelle()[2]


def scrittura(carattere):
    """The script of a character (Latin, Cyrillic, Han, Canadian Aboriginal, ...), Unknown where it has none."""
    inizi, intervalli, _ = _tabelle()
    i = bisect.bisect_right(inizi, ord(carattere)) - 1
    if i >= 0 and intervalli[i][0] <= ord(carattere) <= intervalli[i][1]:
        return intervalli[i][2]
    return "Unknown"
