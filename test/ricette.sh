#!/bin/sh
# The README's recipes for counting many files, each run as the README writes
# it. locali: lettrino-file, the long lines, one stream, and the recipe over
# machines on this one alone, with a file that cannot be read failing the
# pipeline. ssh: GNU parallel over the machines uno and due (without ":",
# which the other part covers), both reached through an ssh server of the
# test's own on the loopback interface, with the files' transfer and
# clean-up checked.
# Usage: ricette.sh BIN_DIR README locali|ssh
set -eu
command -v parallel >/dev/null || { echo "no GNU parallel here"; exit 77; }
lavoro=$(mktemp -d)
server=
fine() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$lavoro"
}
trap fine EXIT
assoluto() {  # assoluto FILE: its absolute path
    printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"
}
mkdir "$lavoro/bin"
for programma in lettrino-spazi lettrino-somma lettrino-lunghe lettrino-file; do
    ln -s "$(assoluto "$1/$programma")" "$lavoro/bin/$programma"
done
PATH=$lavoro/bin:$PATH
export PATH
readme=$2
parte=$3
. "$(dirname "$0")/casi.sh"

scritta() {  # scritta COMMAND: the README shows the command as it is run here
    grep -Fqx -- "$1" "$readme" || sbaglia "not in the README: $1"
}

ricetta() {  # ricetta FOLDER COMMAND: what the command writes, run in FOLDER
    (cd "$1" && sh -c "$2" 2>/dev/null)
}

perFile() {  # perFile FOLDER: the counts of the files, one at a time, added up
    find "$1/testi" -type f -exec sh -c 'lettrino-spazi < "$1"' sh {} \; | lettrino-somma
}

# The commands as the README writes them, quotes and all.
# shellcheck disable=SC2016
lunghe='find testi -type f -exec lettrino-lunghe {} +'
flusso='find testi -type f -exec cat {} + | lettrino-spazi'
tutti='lettrino-file -r testi'
lista='find testi -name '\''*.txt'\'' -print0 | lettrino-file --files0-from=-'
solo='lettrino-file -r --total=only testi'
# shellcheck disable=SC2016
macchine='find testi -type f -print0 | parallel -0 -n 256 -q --sshlogin 8/uno,8/due,: --transferfile {} --cleanup sh -c '\''lettrino-file --total=only "$@" || [ $? -eq 1 ] || echo "lettrino-file failed"'\'' sh {} | lettrino-somma'
# The same on this machine alone, where there is nothing to copy.
qui=$(printf '%s' "$macchine" | sed 's| --sshlogin 8/uno,8/due,: --transferfile {} --cleanup||')

# Files in a folder and a subfolder, each ending in a line feed, names with
# a space and a quote: here more than one batch of 256, over ssh (where each
# file costs connections of its own to be copied and removed) fewer.
quanti=600
[ "$parte" = locali ] || quanti=20
mkdir -p "$lavoro/molti/testi/sotto"
i=0
while [ $i -lt $quanti ]; do
    printf 'riga %d: Perché? Ωμέγα, ДОМ, 中文\n%s\n' $i "$(head -c $((i % 50 * 97)) /dev/zero | tr '\0' 'a')" \
        >"$lavoro/molti/testi/testo $i"
    i=$((i + 1))
done
printf 'ciao mondo\n' >"$lavoro/molti/testi/sotto/l'ultimo"
file=$(find "$lavoro/molti/testi" -type f | wc -l)
atteso=$(perFile "$lavoro/molti")

if [ "$parte" = locali ]; then
    for comando in "$tutti" "$lista" "$solo" "$lunghe" "$flusso"; do scritta "$comando"; done
    [ "$(ricetta "$lavoro/molti" "$flusso")" = "$atteso" ] || sbaglia "one stream"
    [ "$(ricetta "$lavoro/molti" "$solo")" = "$atteso" ] || sbaglia "lettrino-file --total=only"
    [ "$(ricetta "$lavoro/molti" "$tutti" | grep -c .)" -eq $((file + 1)) ] || sbaglia "lettrino-file: not a line a file"
    [ "$(ricetta "$lavoro/molti" "$tutti" | tail -n 1)" = "$(printf '%s' "$atteso" |
        awk '/^Vocali/ { v = $2 } /^Consonanti/ { c = $2 } END { printf "%7d %7d total", v, c }')" ] ||
        sbaglia "lettrino-file's total"
    [ "$(ricetta "$lavoro/molti" "$qui")" = "$atteso" ] || sbaglia "the recipe over machines, here"
    # A file that cannot be read fails the batched recipe: a file of mode
    # 000, or where root reads it anyway, one that is gone by the time its
    # batch comes.
    cp -R "$lavoro/molti" "$lavoro/guasti"
    printf 'segreto\n' >"$lavoro/guasti/testi/sotto/chiuso"
    chmod 000 "$lavoro/guasti/testi/sotto/chiuso"
    guasta=$qui
    if [ -r "$lavoro/guasti/testi/sotto/chiuso" ]; then
        guasta=$(printf '%s' "$qui" | sed 's|^find testi -type f -print0|{ find testi -type f -print0; printf "testi/manca\\0"; }|')
    fi
    stato=0
    risposta=$(cd "$lavoro/guasti" && sh -c "$guasta" 2>"$lavoro/errori") || stato=$?
    [ "$stato" -ne 0 ] && [ -z "$risposta" ] || sbaglia "an unreadable file: status $stato, '$risposta'"
    grep -q "^lettrino-file: testi/" "$lavoro/errori" || sbaglia "an unreadable file unnamed: $(cat "$lavoro/errori")"
    chmod 644 "$lavoro/guasti/testi/sotto/chiuso"
    # A long line alone is no failure of the recipe.
    { head -c 65536 /dev/zero | tr '\0' a; printf '\n'; } >"$lavoro/guasti/testi/sotto/chiuso"
    [ "$(ricetta "$lavoro/guasti" "$qui" | tail -n 1)" = "$(printf '%s' "$atteso" | tail -n 1)" ] ||
        sbaglia "a long line fails the recipe"
    [ -z "$(ricetta "$lavoro/molti" "$lunghe")" ] || sbaglia "long lines where there are none"

    # Long lines: each one listed, and each where lettrino-spazi stops.
    mkdir -p "$lavoro/lunghe/testi/sotto"
    { printf 'uno\r\n'; head -c 70000 /dev/zero | tr '\0' x; printf '\ndue\n'; } >"$lavoro/lunghe/testi/a"
    { printf 'ciao\n'; head -c 65535 /dev/zero | tr '\0' y; printf '\n'; } >"$lavoro/lunghe/testi/sotto/giusta"
    { printf 'tre\n\n'; head -c 65536 /dev/zero | tr '\0' z; } >"$lavoro/lunghe/testi/sotto/in fondo"
    stato=0
    ricetta "$lavoro/lunghe" "$lunghe" | sort >"$lavoro/elenco" || stato=$?
    printf '%s\n' 'testi/a:2: 70000 bytes' "'testi/sotto/in fondo':3: 65536 bytes" | sort >"$lavoro/atteso"
    cmp -s "$lavoro/elenco" "$lavoro/atteso" || sbaglia "long lines: $(cat "$lavoro/elenco")"
    (cd "$lavoro/lunghe" && lettrino-lunghe testi/a >/dev/null) && sbaglia "long lines: exit 0"
    while IFS=: read -r nome riga resto; do
        eval "nome=$nome"  # a name with a space comes quoted for the shell
        [ "$(head -n $((riga - 1)) "$lavoro/lunghe/$nome" | lettrino-spazi)" = \
            "$(lettrino-spazi <"$lavoro/lunghe/$nome")" ] || sbaglia "lettrino-spazi does not stop at $nome:$riga"
    done <"$lavoro/elenco"
    [ "$(lettrino-spazi <"$lavoro/lunghe/testi/sotto/giusta")" = "$(printf 'Vocali: 3 \nConsonanti: 65536')" ] ||
        sbaglia "the longest line that counts"

    # Files without a final line feed, in either order: in one stream the
    # last line runs on into the next file, against the line bound and
    # through a character cut in two.
    mkdir -p "$lavoro/tagliati/testi"
    head -c 40000 /dev/zero | tr '\0' x >"$lavoro/tagliati/testi/1"
    head -c 30000 /dev/zero | tr '\0' y >"$lavoro/tagliati/testi/2"
    [ "$(perFile "$lavoro/tagliati")" = "$(printf 'Vocali: 0 \nConsonanti: 70000')" ] || sbaglia "long lines, per file"
    [ "$(ricetta "$lavoro/tagliati" "$flusso")" = "$(printf 'Vocali: 0 \nConsonanti: 0')" ] ||
        sbaglia "long lines, one stream"
    [ -z "$(ricetta "$lavoro/tagliati" "$lunghe")" ] || sbaglia "long lines in files that are short"
    [ "$(ricetta "$lavoro/tagliati" 'find testi -type f -exec cat {} + | lettrino-lunghe')" = \
        '(standard input):1: 70000 bytes' ] || sbaglia "the stream's long line"
    rm "$lavoro/tagliati/testi"/*
    printf '\250cos\303' >"$lavoro/tagliati/testi/1"
    printf '\250ciao\303' >"$lavoro/tagliati/testi/2"
    [ "$(perFile "$lavoro/tagliati")" = "$(printf 'Vocali: 4 \nConsonanti: 3')" ] || sbaglia "a cut character, per file"
    [ "$(ricetta "$lavoro/tagliati" "$flusso")" = "$(printf 'Vocali: 4 \nConsonanti: 4')" ] ||
        sbaglia "a cut character, one stream"

    finisci "all recipes passed"
    exit 0
fi

# Over machines: uno and due are both this one, through an sshd of the
# test's own on a loopback port, which runs each command in a home of its
# own, with the programs on its PATH, and logs it.
scritta "$macchine"
sshd=$(command -v sshd || echo /usr/sbin/sshd)
for strumento in "$sshd" ssh ssh-keygen rsync; do
    command -v "$strumento" >/dev/null || { echo "no $strumento here"; exit 77; }
done
# sshd run by root needs its privilege separation folder, which the system
# makes when it starts its own server.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
    mkdir -m 755 /run/sshd || { echo "no /run/sshd, and it cannot be made"; exit 77; }
fi
remoto=$lavoro/remoto
mkdir -p "$remoto/casa" "$remoto/bin"
ssh-keygen -q -t ed25519 -N '' -f "$remoto/chiave_server"
ssh-keygen -q -t ed25519 -N '' -f "$remoto/chiave"
cp "$remoto/chiave.pub" "$remoto/autorizzate"
printf '#!/bin/sh\necho "$PWD" >>%s/conti\nexec %s "$@"\n' "$remoto" "$lavoro/bin/lettrino-file" \
    >"$remoto/bin/lettrino-file"
chmod +x "$remoto/bin/lettrino-file"
ln -s "$lavoro/bin/lettrino-somma" "$remoto/bin/lettrino-somma"
tentativo=0
while :; do
    tentativo=$((tentativo + 1))
    [ $tentativo -le 10 ] || { echo "sshd would not start: $(tail -n 3 "$remoto/sshd.log")"; exit 77; }
    porta=$((20000 + ($$ * 7 + tentativo * 1009) % 40000))
    cat >"$remoto/sshd_config" <<FINE
ListenAddress 127.0.0.1
Port $porta
HostKey $remoto/chiave_server
AuthorizedKeysFile $remoto/autorizzate
PidFile none
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
ForceCommand echo "\$SSH_ORIGINAL_COMMAND" >>$remoto/comandi && cd $remoto/casa && HOME=$remoto/casa PATH=$remoto/bin:\$PATH exec sh -c "\$SSH_ORIGINAL_COMMAND"
FINE
    cat >"$remoto/ssh_config" <<FINE
Host uno due
    HostName 127.0.0.1
    Port $porta
    User $(id -un)
    IdentityFile $remoto/chiave
    IdentitiesOnly yes
    UserKnownHostsFile $remoto/note
    StrictHostKeyChecking accept-new
    BatchMode yes
    LogLevel ERROR
FINE
    "$sshd" -D -e -f "$remoto/sshd_config" 2>>"$remoto/sshd.log" &
    server=$!
    attese=0
    while kill -0 "$server" 2>/dev/null && [ $attese -lt 50 ] &&
        ! ssh -F "$remoto/ssh_config" uno true 2>/dev/null; do
        sleep 0.2
        attese=$((attese + 1))
    done
    ssh -F "$remoto/ssh_config" uno true 2>/dev/null && break
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
done
: >"$remoto/comandi"
PARALLEL_SSH="ssh -F $remoto/ssh_config"
export PARALLEL_SSH
# The machines alone, so that parallel cannot give every job to this one.
remoti=$(printf '%s' "$macchine" | sed 's|8/uno,8/due,:|8/uno,8/due|')
[ "$(ricetta "$lavoro/molti" "$remoti")" = "$atteso" ] || sbaglia "parallel over machines"
grep -q '^rsync ' "$remoto/comandi" || sbaglia "no file was transferred"
[ -s "$remoto/conti" ] || sbaglia "nothing was counted over ssh"
[ ! -s "$remoto/conti" ] || ! grep -qv "^$remoto/casa" "$remoto/conti" ||
    sbaglia "counted outside the remote home: $(sort -u "$remoto/conti")"
[ -z "$(find "$remoto/casa" -type f)" ] || sbaglia "left on the remote: $(find "$remoto/casa" -type f | head -n 3)"
[ "$(find "$lavoro/molti/testi" -type f | wc -l)" -eq "$file" ] || sbaglia "--cleanup removed a local file"

finisci "the recipe over machines passed, through sshd on port $porta"
