#!/bin/sh
# lettrino-somma: on the reports of real runs, on counts that no double or
# 64-bit integer holds, on input that is not a report, and on standard
# streams that fail.
# Usage: somma.sh BIN_DIR LETTRINO_SOMMA TEXT...
set -eu
bin=$1
somma=$2
shift 2
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
. "$(dirname "$0")/casi.sh"

# The texts split into pieces of a few lines, one count per piece: added up,
# the reports give the count of the whole. One text without a final line feed
# makes the last piece end mid-line.
cat "$@" >"$lavoro/tutto"
printf 'Perché? Ωμέγα, ДОМ, 中文, senza a capo' >>"$lavoro/tutto"
mkdir "$lavoro/pezzi"
(cd "$lavoro/pezzi" && split -l 7 ../tutto pezzo.)
for pezzo in "$lavoro"/pezzi/*; do "$bin/lettrino-spazi" <"$pezzo"; done >"$lavoro/rapporti"
[ "$(wc -l <"$lavoro/rapporti")" -gt 20 ] || sbaglia "too few pieces to add up"
[ "$("$somma" <"$lavoro/rapporti")" = "$("$bin/lettrino-spazi" <"$lavoro/tutto")" ] ||
    sbaglia "pieces added up differ from the whole"
# Reports of both programs mix.
conto() {  # conto LINE REPORT: the count on that line of the report
    printf '%s\n' "$2" | sed -n "$1s/^[A-Za-z]*: \([0-9]*\) *$/\1/p"
}
parola=$("$bin/lettrino" <"$lavoro/tutto")
intero=$("$bin/lettrino-spazi" <"$lavoro/tutto")
atteso=$(printf 'Vocali: %d \nConsonanti: %d' $(($(conto 1 "$parola") + $(conto 1 "$intero"))) \
    $(($(conto 2 "$parola") + $(conto 2 "$intero"))))
[ "$(printf '%s\n%s\n' "$parola" "$intero" | "$somma")" = "$atteso" ] || sbaglia "lettrino's report and another"

# INPUT (printf %b escapes) and the report expected.
while IFS='|' read -r ingresso vocali consonanti; do
    uscita=$(printf %b "$ingresso" | "$somma") || { sbaglia "refused: $ingresso"; continue; }
    [ "$uscita" = "$(printf 'Vocali: %s \nConsonanti: %s' "$vocali" "$consonanti")" ] ||
        sbaglia "$ingresso gave $uscita"
    # The exact bytes, the space at the end of the first line included.
    [ "$(printf %b "$ingresso" | "$somma" | od -An -c | tr -s ' ')" = \
        "$(printf 'Vocali: %s \nConsonanti: %s\n' "$vocali" "$consonanti" | od -An -c | tr -s ' ')" ] ||
        sbaglia "$ingresso: bytes differ"
done <<'CASI'
|0|0
Vocali: 3 \nConsonanti: 1\n|3|1
Vocali: 3 \nConsonanti: 1|3|1
Vocali: 0 \nConsonanti: 0\nVocali: 0 \nConsonanti: 0\n|0|0
Vocali: 4294967296 \nConsonanti: 4294967295\nVocali: 4294967296 \nConsonanti: 1\n|8589934592|4294967296
Vocali: 9007199254740993 \nConsonanti: 1\nVocali: 9007199254740993 \nConsonanti: 2\n|18014398509481986|3
Vocali: 9223372036854775807 \nConsonanti: 9223372036854775807\nVocali: 9223372036854775807 \nConsonanti: 2\n|18446744073709551614|9223372036854775809
Vocali: 18446744073709551615 \nConsonanti: 99999999999999999999\nVocali: 1 \nConsonanti: 1\n|18446744073709551616|100000000000000000000
Vocali: 007 \nConsonanti: 000\n|7|0
CASI

# A thousand reports of 2^63 - 1 each.
i=0
while [ $i -lt 1000 ]; do
    printf 'Vocali: 9223372036854775807 \nConsonanti: 1\n'
    i=$((i + 1))
done >"$lavoro/mille"
[ "$("$somma" <"$lavoro/mille")" = "$(printf 'Vocali: 9223372036854775807000 \nConsonanti: 1000')" ] ||
    sbaglia "a thousand reports"

# INPUT (printf %b escapes) and the line the error names: exit 1, the error on
# standard error, nothing on standard output.
while IFS='|' read -r ingresso riga; do
    stato=0
    printf %b "$ingresso" | "$somma" >"$lavoro/uscita" 2>"$lavoro/errore" || stato=$?
    [ "$stato" -eq 1 ] || sbaglia "$ingresso: exit $stato"
    [ ! -s "$lavoro/uscita" ] || sbaglia "$ingresso: wrote $(cat "$lavoro/uscita")"
    grep -q "^lettrino-somma: line $riga: " "$lavoro/errore" || sbaglia "$ingresso: error $(cat "$lavoro/errore")"
done <<'CASI'
Vocali: 3\nConsonanti: 1\n|1
Vocali:  3 \nConsonanti: 1\n|1
vocali: 3 \nConsonanti: 1\n|1
Vocali: 1e3 \nConsonanti: 1\n|1
Vocali: -1 \nConsonanti: 1\n|1
Vocali:  \nConsonanti: 1\n|1
Consonanti: 1\nVocali: 3 \n|1
Vocali: 3 \nConsonanti: 1 \n|2
Vocali: 3 \nConsonanti: +1\n|2
Vocali: 3 \nConsonanti: 1\r\n|2
Vocali: 3 \nConsonanti: \n|2
Vocali: 3 \nVocali: 3 \n|2
Vocali: 3 \nConsonanti: 1\n\n|3
Vocali: 3 \nConsonanti: 1\nVocali: 3 \nConsonanti: 1\nciao\n|5
Vocali: 3 \n|1
Vocali: 3 \nConsonanti: 1\nVocali: 3 \n|3
Vocali: 3 \0\nConsonanti: 1\n|1
Vocali: 3 \nConsonanti: 1\0\n|2
CASI

# A line that never ends is refused at its first byte, not at its end.
stato=0
tr '\0' x </dev/zero | "$somma" >/dev/null 2>"$lavoro/errore" || stato=$?
[ "$stato" -eq 1 ] && grep -q '^lettrino-somma: line 1: ' "$lavoro/errore" || sbaglia "an endless line: exit $stato"

# Counts of a million digits, carried all the way.
nove=$(head -c 1000000 /dev/zero | tr '\0' 9)
zeri=$(head -c 1000000 /dev/zero | tr '\0' 0)
[ "$(printf 'Vocali: %s \nConsonanti: 1\nVocali: 1 \nConsonanti: %s\n' "$nove" "$nove" | "$somma")" = \
    "$(printf 'Vocali: 1%s \nConsonanti: 1%s' "$zeri" "$zeri")" ] || sbaglia "a million digits"

# Standard input that cannot be read, standard output that cannot be written:
# exit 2, and a message of the program's own.
guasto() {  # guasto WHAT COMMAND: the command fails so
    stato=0
    sh -c "$2" sh "$somma" 2>"$lavoro/errore" || stato=$?
    [ "$stato" -eq 2 ] && grep -q '^lettrino-somma: ' "$lavoro/errore" ||
        sbaglia "$1: exit $stato, $(cat "$lavoro/errore")"
}
guasto "closed standard input" '"$1" <&- >/dev/null'
guasto "a folder as standard input" '"$1" </ >/dev/null'
guasto "a full standard output" '"$1" </dev/null >/dev/full'
guasto "closed standard output" '"$1" </dev/null >&-'

# A file operand is refused, saying that standard input is read; --help
# and --version; an unknown option.
stato=0
"$somma" file </dev/null >/dev/null 2>"$lavoro/errore" || stato=$?
[ "$stato" -eq 2 ] && grep -q '^lettrino-somma: file: .*standard input only' "$lavoro/errore" ||
    sbaglia "an operand: exit $stato, $(cat "$lavoro/errore")"
"$somma" --help </dev/null | grep -q '^Usage: lettrino-somma ' || sbaglia "--help"
"$somma" --he </dev/null | grep -q '^Usage: lettrino-somma ' || sbaglia "--he"
case $("$somma" --version </dev/null) in
    "lettrino-somma (lettrino) "[0-9]*) ;;
    *) sbaglia "--version: $("$somma" --version </dev/null)" ;;
esac
stato=0
"$somma" -q </dev/null >/dev/null 2>"$lavoro/errore" || stato=$?
[ "$stato" -eq 2 ] && grep -q "^lettrino-somma: invalid option -- 'q'\$" "$lavoro/errore" || sbaglia "-q: exit $stato"
# Reports whose lines end in CR LF: the carriage return is named.
stato=0
printf 'Vocali: 3 \r\nConsonanti: 1\r\n' | "$somma" >/dev/null 2>"$lavoro/errore" || stato=$?
[ "$stato" -eq 1 ] && grep -q '^lettrino-somma: line 1: .*carriage return' "$lavoro/errore" ||
    sbaglia "CR LF: exit $stato, $(cat "$lavoro/errore")"

finisci "all cases passed"
