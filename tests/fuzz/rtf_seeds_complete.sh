#!/usr/bin/env bash
# The RTF fuzzer's dictionary and seed documents name every control word the reader acts on.
#   rtf_seeds_complete.sh <controlwords.cpp> <rtf.dict> <seed folder>
set -euo pipefail
words=$(grep -o 'Entry{"[a-z]*"' "$1" | cut -d'"' -f2)
[ -n "$words" ] || { echo "no control words found in $1"; exit 1; }
missing=0
for word in $words; do
    if ! grep -qF "=\"\\\\$word\"" "$2"; then echo "not in the dictionary: \\$word"; missing=1; fi
    if ! grep -rqE "\\\\$word([^a-z]|\$)" "$3"; then echo "in no seed document: \\$word"; missing=1; fi
done
[ "$missing" -eq 0 ] || exit 1
echo "$(wc -w <<<"$words") control words, each in the dictionary and a seed document"
