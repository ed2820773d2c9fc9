#!/bin/sh
# The manual pages render without a single warning.
set -eu
command -v man >/dev/null || { echo "no man here"; exit 77; }
for pagina in "$@"; do
    avvisi=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$pagina" 2>&1 >/dev/null)
    if [ -n "$avvisi" ]; then
        echo "$pagina: $avvisi"
        exit 1
    fi
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$pagina" | grep -q 'EXIT STATUS'
done
