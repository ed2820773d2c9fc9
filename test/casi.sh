# The shell tests' harness, sourced by each: sbaglia records a failed case
# and the test goes on; finisci ends it, failing if any case failed.
fallimenti=0
sbaglia() {  # sbaglia WHAT: records a failed case
    printf 'FAILED: %s\n' "$1" >&2
    fallimenti=$((fallimenti + 1))
}
finisci() {  # finisci MESSAGE: exits 1 if a case failed, else says MESSAGE
    [ "$fallimenti" -eq 0 ] || exit 1
    echo "$1"
}
# esito COMMAND: "STATUS|OUTPUT|ERRORS" of COMMAND run by sh with $1 the
# program under test, $programma, in the scratch folder $lavoro.
esito() {
    stato=0
    sh -c "$1" sh "$programma" >"$lavoro/uscita" 2>"$lavoro/errore" || stato=$?
    printf '%s|%s|%s' "$stato" "$(cat "$lavoro/uscita")" "$(cat "$lavoro/errore")"
}
