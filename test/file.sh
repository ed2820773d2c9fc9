#!/bin/sh
# lettrino-file end to end, over a collection made here with every trap of a
# real one: text, random bytes, lines of 65,535 and 65,536 bytes, no final
# line feed, names with spaces, newlines and control bytes, a FIFO, a
# symbolic link, a file that cannot be read, many small files. Each file's
# count must be lettrino-spazi's; the statuses and messages the manual
# page's.
# Usage: file.sh LETTRINO_FILE LETTRINO_SPAZI
set -eu
programma=$1
lf=$1
spazi=$2
lavoro=$(mktemp -d)
trap 'chmod -R u+rwx "$lavoro"; rm -rf "$lavoro"' EXIT
. "$(dirname "$0")/casi.sh"
atteso() {  # atteso COMMAND EXPECTED: the command's esito must match the pattern
    risposta=$(esito "$1")
    # shellcheck disable=SC2254
    case $risposta in
        $2) ;;
        *) sbaglia "$1: got '$risposta'" ;;
    esac
}

cd "$lavoro"
c=collezione
mkdir -p $c/testi/sotto $c/binari $c/molti $c/nomi
printf 'ciao mondo\nè così\n' >$c/testi/a.txt
printf 'senza a capo finale' >$c/testi/senza
printf 'città\r\nnaïve\r\n' >$c/testi/sotto/crlf
head -c 200000 /dev/urandom >$c/binari/casuale
head -c 65535 /dev/zero | tr '\0' a >$c/testi/giusta
printf '\nbe\n' >>$c/testi/giusta
{ printf 'uno\ndue\n'; head -c 65536 /dev/zero | tr '\0' o; printf '\ndopo\n'; } >$c/testi/lunga
{ head -c 70000 /dev/zero | tr '\0' e; } >$c/testi/lunga_finale
printf 'spazi\n' >"$c/nomi/con spazi"
printf 'acapo\n' >"$c/nomi/a
capo"
printf 'escape\n' >"$c/nomi/$(printf 'esc\033[31m')"
printf 'tab\n' >"$c/nomi/$(printf 't\tb')"
printf "virgolette\n" >"$c/nomi/it's"
i=0
while [ $i -lt 1500 ]; do
    printf 'file numero %s\n' $i >$c/molti/f$i
    i=$((i + 1))
done
mkfifo $c/testi/tubo
ln -s a.txt $c/testi/collegamento
ln -s ../binari $c/testi/cartella_collegata
printf 'nascosto\n' >$c/testi/chiuso
chmod 000 $c/testi/chiuso
# A file that cannot be read: mode 000, unless root reads it anyway.
if [ -r $c/testi/chiuso ]; then
    chmod 644 $c/testi/chiuso
    illeggibile=''
else
    illeggibile=$c/testi/chiuso
fi

# Every line of -r is the count of one regular file, as lettrino-spazi
# gives it, marked where a long line stopped it, and the names, read back
# by a shell that knows $'...', are every regular file once.
"$lf" -r $c >tutti 2>errori && stato=0 || stato=$?
if [ -n "$illeggibile" ]; then
    [ "$stato" -eq 2 ] || sbaglia "-r with an unreadable file: status $stato"
    grep -qx "lettrino-file: $c/testi/chiuso: Permission denied" errori || sbaglia "-r: $(cat errori)"
else
    [ "$stato" -eq 1 ] || sbaglia "-r: status $stato, $(cat errori)"
fi
if command -v bash >/dev/null; then
    # shellcheck disable=SC2016
    bash -c '
        set -eu
        spazi=$1
        while IFS= read -r riga; do
            read -r v c resto <<<"$riga"
            segno=""
            case $resto in "!"*) segno=${resto%% *}; resto=${resto#* } ;; esac
            [ "$resto" = total ] && continue
            eval "nome=$resto"
            rapporto=$("$spazi" <"$nome")
            [ "$rapporto" = "$(printf "Vocali: %s \nConsonanti: %s" "$v" "$c")" ] || echo "count of $resto: $riga"
            printf "%s\0" "$nome" >>nomi_letti
            case $nome in
                */lunga) [ "$segno" = "!3" ] || echo "mark of $resto: $riga" ;;
                */lunga_finale) [ "$segno" = "!1" ] || echo "mark of $resto: $riga" ;;
                *) [ -z "$segno" ] || echo "mark of $resto: $riga" ;;
            esac
        done <tutti
    ' sh "$spazi" >sbagli
    [ ! -s sbagli ] || sbaglia "-r: $(cat sbagli)"
    find $c -type f ! -name chiuso -print0 | LC_ALL=C sort -z >nomi_trovati
    if [ -n "$illeggibile" ]; then
        LC_ALL=C sort -z nomi_letti | cmp -s - nomi_trovati || sbaglia "-r: not every regular file once"
    else
        find $c -type f -print0 | LC_ALL=C sort -z >nomi_trovati
        LC_ALL=C sort -z nomi_letti | cmp -s - nomi_trovati || sbaglia "-r: not every regular file once"
    fi
fi
# The total is the sum of the lines, and --total=only says it as the counters do.
somme=$(awk '$NF != "total" { v += $1; c += $2 } $NF == "total" { tv = $1; tc = $2 } END { print (v == tv && c == tc) }' tutti)
[ "$somme" = 1 ] || sbaglia "the total is not the sum of the lines"
"$lf" -r --total=only $c >solo 2>/dev/null || true
printf 'Vocali: %s \nConsonanti: %s\n' "$(tail -n 1 tutti | awk '{print $1}')" "$(tail -n 1 tutti | awk '{print $2}')" | cmp -s - solo ||
    sbaglia "--total=only: $(cat solo)"
# The names quoted, one line each.
grep -qx "      3       2 '$c/nomi/a'\$'\\\\n''capo'" tutti || sbaglia "a name with a newline: $(grep capo tutti)"
grep -qx "      2       3 '$c/nomi/con spazi'" tutti || sbaglia "a name with a space"
grep -qx "      3       3 '$c/nomi/esc'\$'\\\\033''\[31m'" tutti || sbaglia "a name with an escape"
# Operands in their order, the same file twice, and in any order of finishing.
atteso '"$1" collezione/molti/f9 collezione/binari/casuale collezione/molti/f1 collezione/molti/f9 --total=never' \
    '0|      5       5 collezione/molti/f9
*
      5       5 collezione/molti/f1
      5       5 collezione/molti/f9|'
# Within 16 descriptors, and on one CPU, the same lines.
sh -c 'ulimit -n 16 && exec "$1" -r "$2"' sh "$lf" $c >ristretti 2>/dev/null || true
cmp -s ristretti tutti || sbaglia "ulimit -n 16: the output differs"
if command -v taskset >/dev/null; then
    taskset -c 0 "$lf" -r $c >unaCpu 2>/dev/null || true
    cmp -s unaCpu tutti || sbaglia "one CPU: the output differs"
fi
# The names from a list, as -r walks them.
find $c -type f -print0 | "$lf" --files0-from=- >dallaLista 2>/dev/null || true
[ "$(grep -c . dallaLista)" -eq "$(grep -c . tutti)" ] || sbaglia "--files0-from: $(wc -l <dallaLista) lines"

# Statuses and messages.
atteso '"$1" collezione/testi/a.txt' '0|      6       8 collezione/testi/a.txt|'
atteso '"$1" <collezione/testi/a.txt' '0|      6       8|'
atteso '"$1" - <collezione/testi/a.txt' '0|      6       8 -|'
# Standard input twice: the first takes it all, whichever thread counts it.
atteso '"$1" - collezione/testi/a.txt - <collezione/testi/a.txt' '0|      6       8 -
      6       8 collezione/testi/a.txt
      0       0 -
     12      16 total|'
# The same with a file large enough to be counted by several threads, which
# read at offsets: the first - must still leave it at its end, as the line
# reader does on one CPU, and the second count nothing.
yes ciao | head -c 8500000 >grande
atteso '"$1" - - <grande' '0|5100000 1700000 -
      0       0 -
5100000 1700000 total|'
atteso '{ "$1" >/dev/null; wc -c | tr -d " "; } <grande' '0|0|'
atteso '"$1" collezione/testi/lunga' '1|      4       2 !3 collezione/testi/lunga|'
atteso '"$1" manca collezione/testi/a.txt' '2|      6       8 collezione/testi/a.txt
      6       8 total|lettrino-file: manca: No such file or directory'
atteso '"$1" collezione collezione/testi/a.txt' '2|      6       8 collezione/testi/a.txt
      6       8 total|lettrino-file: collezione: Is a directory'
[ -z "$illeggibile" ] || atteso '"$1" collezione/testi/chiuso' '2||lettrino-file: collezione/testi/chiuso: Permission denied'
# Root reads a file of mode 000: as nobody, where root can be left.
if [ -z "$illeggibile" ] && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    chmod 755 "$lavoro"
    chmod 000 $c/testi/chiuso
    atteso 'exec setpriv --reuid=65534 --regid=65534 --clear-groups "$1" collezione/testi/chiuso collezione/testi/a.txt' \
        '2|      6       8 collezione/testi/a.txt
      6       8 total|lettrino-file: collezione/testi/chiuso: Permission denied'
    chmod 644 $c/testi/chiuso
fi
if [ -r /proc/self/mem ]; then
    atteso '"$1" /proc/self/mem collezione/testi/a.txt' '2|      0       0 /proc/self/mem
      6       8 collezione/testi/a.txt
      6       8 total|lettrino-file: /proc/self/mem: Input/output error'
fi
[ ! -e /dev/full ] || atteso '"$1" collezione/testi/a.txt >/dev/full' '2||lettrino-file: write error: No space left on device'
atteso '"$1" collezione/testi/a.txt >&-' '2||lettrino-file: write error: Bad file descriptor'
atteso '"$1" --total=only collezione/testi/a.txt collezione/testi/senza' '0|Vocali: 14 
Consonanti: 16|'
atteso '"$1" --total=always collezione/testi/senza' '0|      8       8 collezione/testi/senza
      8       8 total|'
atteso '"$1" --files0-from=- <collezione/testi/a.txt x' '2||lettrino-file: extra operand x
file operands cannot be combined with --files0-from
Try *'
atteso '"$1" --bogus' "2||lettrino-file: unrecognized option '--bogus'
Try 'lettrino-file --help' for more information."
atteso '"$1" --version' '0|lettrino-file (lettrino) *|'
atteso '"$1" --help' '0|Usage: lettrino-file *|'
atteso 'printf "collezione/testi/a.txt\0\0-\0" | "$1" --files0-from=-' '2|      6       8 collezione/testi/a.txt
      6       8 total|lettrino-file: invalid zero-length file name
lettrino-file: when reading file names from standard input, no file name of '"'-'"' allowed'
atteso '"$1" --files0-from=manca' "2||lettrino-file: cannot open manca for reading: No such file or directory"
# A FIFO named is read as it is written; one in a folder is no file to count.
mkfifo tubo
{ printf 'dal tubo\n' >tubo & } 2>/dev/null
# Bounded in time where timeout(1) is there: a wait that never ends fails.
limite=
! command -v timeout >/dev/null || limite='timeout 20'
atteso "exec $limite \"\$1\" tubo" '0|      3       4 tubo|'
atteso "exec $limite \"\$1\" -r collezione/testi" '[12]|*'

finisci "all cases passed"
