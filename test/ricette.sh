#!/bin/sh
# The README's recipes for counting many files: one stream, one count per
# file with xargs -P and with GNU parallel, and parallel over machines (here
# the local one alone, ":", which needs no ssh). Each command is run as the
# README writes it. Usage: ricette.sh BIN_DIR LETTRINO_SOMMA README
set -eu
command -v parallel >/dev/null || { echo "no GNU parallel here"; exit 77; }
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
mkdir "$lavoro/bin"
assoluto() {  # assoluto FILE: its absolute path
    printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"
}
ln -s "$(assoluto "$1/lettrino-spazi")" "$lavoro/bin/lettrino-spazi"
ln -s "$(assoluto "$2")" "$lavoro/bin/lettrino-somma"
PATH=$lavoro/bin:$PATH
export PATH
readme=$3
fallimenti=0

sbaglia() {  # sbaglia WHAT: records a failed case
    printf 'FAILED: %s\n' "$1" >&2
    fallimenti=$((fallimenti + 1))
}

scritta() {  # scritta COMMAND: the README shows the command as it is run here
    grep -Fqx -- "$1" "$readme" || sbaglia "not in the README: $1"
}

ricetta() {  # ricetta FOLDER COMMAND: the report of the command run in FOLDER
    (cd "$1" && sh -c "$2" 2>/dev/null)
}

perFile() {  # perFile FOLDER: the counts of the files, one at a time, added up
    for testo in "$1"/testi/*; do lettrino-spazi <"$testo"; done | lettrino-somma
}

# The commands as the README writes them, quotes and all.
stream='cat testi/* | lettrino-spazi'
# shellcheck disable=SC2016
xargs='find testi -type f -print0 | xargs -0 -P 8 -n 1 sh -c '\''lettrino-spazi < "$1"'\'' sh | lettrino-somma'
parallelo='find testi -type f -print0 | parallel -0 '\''lettrino-spazi < {}'\'' | lettrino-somma'
macchine='find testi -type f -print0 | parallel -0 --sshlogin 8/uno,8/due,: --transferfile {} --cleanup '\''lettrino-spazi < {}'\'' | lettrino-somma'
qui=$(printf '%s' "$macchine" | sed 's|8/uno,8/due,:|:|')
for comando in "$stream" "$xargs" "$parallelo" "$macchine"; do scritta "$comando"; done

# Many files, each ending in a line feed, names with a space and a quote:
# every recipe gives the count of the whole.
mkdir -p "$lavoro/molti/testi"
i=0
while [ $i -lt 40 ]; do
    printf 'riga %d: Perché? Ωμέγα, ДОМ, 中文\n%s\n' $i "$(head -c $((i * 97)) /dev/zero | tr '\0' 'a')" \
        >"$lavoro/molti/testi/testo $i"
    i=$((i + 1))
done
printf 'ciao mondo\n' >"$lavoro/molti/testi/l'ultimo"
atteso=$(perFile "$lavoro/molti")
[ "$(ricetta "$lavoro/molti" "$stream")" = "$atteso" ] || sbaglia "one stream"
[ "$(ricetta "$lavoro/molti" "$xargs")" = "$atteso" ] || sbaglia "xargs -P"
[ "$(ricetta "$lavoro/molti" "$parallelo")" = "$atteso" ] || sbaglia "parallel"
[ "$(ricetta "$lavoro/molti" "$qui")" = "$atteso" ] || sbaglia "parallel --sshlogin :"
[ "$(find "$lavoro/molti/testi" -type f | wc -l)" -eq 41 ] || sbaglia "--cleanup removed a text"

# Files without a final line feed: in one stream the last line runs on into
# the next file, against the line bound and through a character cut in two.
mkdir -p "$lavoro/tagliati/testi"
head -c 40000 /dev/zero | tr '\0' 'x' >"$lavoro/tagliati/testi/1"
{ head -c 30000 /dev/zero | tr '\0' 'y'; printf '\nciao\n'; } >"$lavoro/tagliati/testi/2"
[ "$(perFile "$lavoro/tagliati")" = "$(printf 'Vocali: 3 \nConsonanti: 70001')" ] || sbaglia "long lines, per file"
[ "$(ricetta "$lavoro/tagliati" "$stream")" = "$(printf 'Vocali: 0 \nConsonanti: 0')" ] ||
    sbaglia "long lines, one stream"
rm "$lavoro/tagliati/testi"/*
printf 'cos\303' >"$lavoro/tagliati/testi/1"
printf '\250\n' >"$lavoro/tagliati/testi/2"
[ "$(perFile "$lavoro/tagliati")" = "$(printf 'Vocali: 1 \nConsonanti: 2')" ] || sbaglia "a cut character, per file"
[ "$(ricetta "$lavoro/tagliati" "$stream")" = "$(printf 'Vocali: 1 \nConsonanti: 3')" ] ||
    sbaglia "a cut character, one stream"

[ "$fallimenti" -eq 0 ] || exit 1
echo "all recipes passed"
