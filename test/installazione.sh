#!/bin/sh
# Installs the build tree given into a scratch prefix with a space in its
# name and runs what it put there: the programs, the manual pages
# (compressed on Linux, like the changelog), the copyright file and the
# short README; then uninstalls, which leaves nothing behind.
set -eu
albero=$1
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
prefisso="$lavoro/con spazio/.local"
cmake --install "$albero" --prefix "$prefisso" >/dev/null

atteso=$(printf 'Vocali: 3 \nConsonanti: 1')
[ "$(printf 'ciao mondo\n' | "$prefisso/bin/lettrino")" = "$atteso" ]
atteso=$(printf 'Vocali: 5 \nConsonanti: 4')
[ "$(printf 'ciao mondo\n' | "$prefisso/bin/lettrino-spazi")" = "$atteso" ]
atteso=$(printf 'Vocali: 8 \nConsonanti: 5')
[ "$({ printf 'ciao mondo\n' | "$prefisso/bin/lettrino-spazi"; printf 'ciao\n' | "$prefisso/bin/lettrino"; } |
    "$prefisso/bin/lettrino-somma")" = "$atteso" ]
printf 'corta\n' >"$lavoro/corta"
"$prefisso/bin/lettrino-lunghe" "$lavoro/corta"
[ "$("$prefisso/bin/lettrino-file" "$lavoro/corta" "$lavoro/corta" | tail -n 1)" = "      4       6 total" ]
pagine=$prefisso/share/man/man1
documenti=$prefisso/share/doc/lettrino
for pagina in lettrino lettrino-spazi lettrino-somma lettrino-lunghe lettrino-file; do
    if [ "$(uname -s)" = Linux ]; then
        gzip -dc "$pagine/$pagina.1.gz" | grep -q '^\.Sh EXIT STATUS$'
    else
        grep -q '^\.Sh EXIT STATUS$' "$pagine/$pagina.1"
    fi
done
grep -q '^License: Expat$' "$documenti/copyright"
grep -q 'lettrino-lunghe' "$documenti/README"
grep -q 'lettrino-file -r' "$documenti/README"
[ "$(uname -s)" != Linux ] || gzip -dc "$documenti/changelog.gz" | grep -q '^lettrino ('
cmake --build "$albero" --target uninstall >/dev/null
rimasti=$(find "$prefisso" ! -type d)
[ -z "$rimasti" ] || { echo "left after uninstalling: $rimasti"; exit 1; }
[ ! -e "$documenti" ] || { echo "left after uninstalling: $documenti"; exit 1; }
echo "installed, ran and uninstalled: $prefisso"
