#!/bin/sh
# The manual pages render without a single warning, and their header and
# footer name the program, not "BSD"; mandoc's lint, where it is installed,
# has nothing to say but of the pages it cannot find, which depends on the
# pages installed.
set -eu
command -v man >/dev/null || { echo "no man here"; exit 77; }
for pagina in "$@"; do
    if command -v mandoc >/dev/null; then
        avvisi=$(mandoc -T lint "$pagina" 2>&1 | grep -v -e 'referenced manual not found' -e 'outdated mandoc.db') ||
            true
        if [ -n "$avvisi" ]; then
            echo "$avvisi"
            exit 1
        fi
    fi
    avvisi=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$pagina" 2>&1 >/dev/null)
    if [ -n "$avvisi" ]; then
        echo "$pagina: $avvisi"
        exit 1
    fi
    testo=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$pagina")
    printf '%s\n' "$testo" | grep -q 'EXIT STATUS'
    if printf '%s\n' "$testo" | sed -n '1p;$p' | grep -q BSD; then
        echo "$pagina: BSD in the header or footer"
        exit 1
    fi
done
