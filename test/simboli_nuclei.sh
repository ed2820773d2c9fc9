#!/bin/sh
# Fails if the object of a vector kernel defines a symbol that the linker
# may share with the rest of the program (nm types W, V: weak; u: unique):
# one copy is kept for every caller, and a copy compiled for that kernel's
# CPU would then run on any. Usage: simboli_nuclei.sh NM OBJECT...
nm=$1
shift
stato=0
for oggetto in "$@"; do
    condivisi=$("$nm" -C "$oggetto" | awk 'NF >= 3 && $2 ~ /^[WVu]$/')
    if [ -n "$condivisi" ]; then
        printf '%s shares:\n%s\n' "$oggetto" "$condivisi"
        stato=1
    else
        printf '%s: %s defined, none shared\n' "$oggetto" "$("$nm" "$oggetto" | awk 'NF >= 3' | wc -l)"
    fi
done
exit $stato
