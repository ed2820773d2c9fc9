#!/bin/sh
# lettrino-spazi on a large file with bad bytes (a FUSE file, see
# fuse_guasto.py), read with threads: the totals and the offset left are
# those of the line reader, which reads the same file as one of size 0 to
# stat(2), on one CPU as on several. Skipped (status 77) where no FUSE file
# system can be mounted.
# Usage: fuse_guasti.sh LETTRINO_SPAZI
set -u
lettrinoSpazi=$1
python=/usr/bin/python3
"$python" -c 'import fusepy' 2>/dev/null || { echo "no python3-fusepy"; exit 77; }
command -v fusermount3 >/dev/null || { echo "no fuse3"; exit 77; }
cartella=$(mktemp -d)
mkdir "$cartella/punto"
servitore=
fine() {
    fusermount3 -u "$cartella/punto" 2>/dev/null
    if [ -n "$servitore" ]; then
        kill "$servitore" 2>/dev/null
        wait "$servitore" 2>/dev/null
    fi
    servitore=
}
trap 'fine; rm -rf "$cartella"' EXIT

# 12 MiB of lines of several lengths and scripts, a line too long at 11 MiB.
"$python" - "$cartella/contenuto" <<'FINE'
import sys
righe = ["ciao mondo", "Perché? Ωμέγα, ДОМ, 中文 𝐀", "", "aeiou" * 40, "x\r", "uno due tre quattro cinque"]
testo = bytearray()
i = 0
while len(testo) < 11 << 20:
    testo += (righe[i % len(righe)] + " " * (i % 13) + "\n").encode()
    i += 1
testo += b"b" * 70000 + b"\nfine\n"
while len(testo) < 12 << 20:
    testo += b"dopo la riga lunga\n"
open(sys.argv[1], "wb").write(testo)
FINE

monta() {  # monta BAD-BYTES...: serves the content with those bad bytes
    "$python" "$(dirname "$0")/fuse_guasto.py" "$cartella/contenuto" "$cartella/punto" "$@" 2>"$cartella/errori" &
    servitore=$!
    for _ in $(seq 50); do
        [ -e "$cartella/punto/f" ] && return 0
        kill -0 "$servitore" 2>/dev/null || break
        sleep 0.1
    done
    echo "FUSE cannot be mounted here: $(cat "$cartella/errori")"
    exit 77
}

# conta FILE SKIP [CPUS]: the report and the offset left, from offset SKIP,
# on the first CPUS CPUs this may run on (all if not given).
conta() {
    cpu=$("$python" -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' \
        "${3:-1000}")
    {
        [ "$2" -eq 0 ] || dd bs="$2" skip=1 count=0 status=none
        taskset -c "$cpu" "$lettrinoSpazi" | tr '\n' ' '
        sed -n 's/^pos:[[:space:]]*/offset /p' /proc/self/fdinfo/0  # sed's, whose input is the file
    } <"$cartella/punto/$1"
}

esito=0
# prova SKIP BAD-BYTES...: on one CPU, three and all, as the line reader.
prova() {
    salto=$1
    shift
    monta "$@"
    atteso=$(conta senza-dimensione "$salto")
    for cpu in 1 3 1000; do
        avuto=$(conta f "$salto" "$cpu")
        if [ "$avuto" != "$atteso" ]; then
            echo "from $salto, bad bytes $*, on $cpu CPUs: got $avuto, the line reader $atteso"
            esito=1
        fi
    done
    fine
}

prova 12295 12285-12295                # only before the start, which the line reader never reads
prova 12295 12285-12295 --per-request 1000
prova 0 6000000-6000001                # any request that reaches it fails
prova 5000 6000000-6000001 --per-request 7000
prova 4096 4000000-4000001 8000000-8000010
prova 0 11600000-11600001              # after the line too long: never read
exit $esito
