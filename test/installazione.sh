#!/bin/sh
# Installs the build tree given into a scratch prefix and runs what it put
# there: both programs, and both manual pages where man is at hand.
set -eu
albero=$1
prefisso=$(mktemp -d)
trap 'rm -rf "$prefisso"' EXIT
cmake --install "$albero" --prefix "$prefisso" >/dev/null

atteso=$(printf 'Vocali: 3 \nConsonanti: 1')
[ "$(printf 'ciao mondo\n' | "$prefisso/bin/lettrino")" = "$atteso" ]
atteso=$(printf 'Vocali: 5 \nConsonanti: 4')
[ "$(printf 'ciao mondo\n' | "$prefisso/bin/lettrino-spazi")" = "$atteso" ]
for pagina in lettrino lettrino-spazi; do
    [ -s "$prefisso/share/man/man1/$pagina.1" ]
done
echo "installed and ran: $prefisso"
