#!/bin/sh
# lettrino-lunghe's exit statuses and messages: long lines found or not,
# files that cannot be read among others, a list that cannot be written.
# Usage: lunghe.sh LETTRINO_LUNGHE
set -eu
programma=$1
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
. "$(dirname "$0")/casi.sh"
printf 'corta\n' >"$lavoro/corta"
head -c 65536 /dev/zero | tr '\0' x >"$lavoro/lunga"
cd "$lavoro"

[ "$(esito '"$1" corta </dev/null')" = '0||' ] || sbaglia "no long line: $(esito '"$1" corta')"
[ "$(esito '"$1" corta lunga')" = '1|lunga:1: 65536 bytes|' ] || sbaglia "a long line: $(esito '"$1" corta lunga')"
[ "$(esito '"$1" <lunga')" = '1|(standard input):1: 65536 bytes|' ] || sbaglia "standard input"
[ "$(esito '"$1" <corta')" = '0||' ] || sbaglia "standard input, short"
# A file that cannot be read is named, and the others are still read.
for guasto in manca . ; do
    risposta=$(esito "\"\$1\" $guasto lunga")
    case $risposta in
        "2|lunga:1: 65536 bytes|lettrino-lunghe: $guasto: "*) ;;
        *) sbaglia "$guasto: $risposta" ;;
    esac
done
# - is standard input, -- ends the options, and a name that holds a line
# feed is quoted so that it cannot make a line of its own.
[ "$(esito '"$1" corta - <lunga')" = '1|(standard input):1: 65536 bytes|' ] || sbaglia "-: $(esito '"$1" - <lunga')"
cp lunga ./--help
[ "$(esito '"$1" -- --help')" = '1|--help:1: 65536 bytes|' ] || sbaglia "--: $(esito '"$1" -- --help')"
cp lunga "$(printf 'a\nb')"
[ "$(esito '"$1" "$(printf "a\\nb")"')" = "1|'a'\$'\\n''b':1: 65536 bytes|" ] ||
    sbaglia "a line feed in a name: $(esito '"$1" "$(printf "a\\nb")"')"
case $(esito '"$1" --help lunga') in
    "0|Usage: lettrino-lunghe "*) ;;
    *) sbaglia "--help: $(esito '"$1" --help')" ;;
esac
case $(esito '"$1" --version') in
    "0|lettrino-lunghe (lettrino) "[0-9]*"|") ;;
    *) sbaglia "--version: $(esito '"$1" --version')" ;;
esac
case $(esito '"$1" -x lunga') in
    "2||lettrino-lunghe: invalid option -- 'x'
Try 'lettrino-lunghe --help'.") ;;
    *) sbaglia "an unknown option: $(esito '"$1" -x lunga')" ;;
esac
case $(esito '"$1" --vers') in
    "0|lettrino-lunghe (lettrino) "[0-9]*"|") ;;
    *) sbaglia "--vers: $(esito '"$1" --vers')" ;;
esac
case $(esito '"$1" lunga >/dev/full') in
    "2||lettrino-lunghe: standard output: "*) ;;
    *) sbaglia "a full standard output: $(esito '"$1" lunga >/dev/full')" ;;
esac

finisci "all cases passed"
