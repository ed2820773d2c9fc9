#!/bin/sh
# lettrino on a regular file that cannot seek (a FUSE file opened
# non-seekable): the rest of the file stays for the next reader. Skipped
# (status 77) where no FUSE file system can be mounted.
# Usage: fuse.sh LETTRINO
set -u
lettrino=$1
python=/usr/bin/python3
"$python" -c 'import fusepy' 2>/dev/null || { echo "no python3-fusepy"; exit 77; }
command -v fusermount3 >/dev/null || { echo "no fuse3"; exit 77; }
cartella=$(mktemp -d)
printf 'uno due\n' >"$cartella/contenuto"
mkdir "$cartella/punto"
"$python" "$(dirname "$0")/fuse_nonposizionabile.py" "$cartella/contenuto" "$cartella/punto" 2>"$cartella/errori" &
servitore=$!
fine() {
    fusermount3 -u "$cartella/punto" 2>/dev/null
    kill "$servitore" 2>/dev/null
    wait "$servitore" 2>/dev/null
    rm -rf "$cartella"
}
for _ in $(seq 50); do
    [ -e "$cartella/punto/f" ] && break
    kill -0 "$servitore" 2>/dev/null || break
    sleep 0.1
done
if [ ! -e "$cartella/punto/f" ]; then
    echo "FUSE cannot be mounted here: $(cat "$cartella/errori")"
    fine
    exit 77
fi
uscita=$({ "$lettrino"; cat; } <"$cartella/punto/f")
fine
atteso=$(printf 'Vocali: 2 \nConsonanti: 1\ndue')
[ "$uscita" = "$atteso" ] || { printf 'got:\n%s\n' "$uscita"; exit 1; }
