#!/usr/bin/env bash
# Prints how many pixels two images differ in, as ImageMagick's compare counts them
# (-metric AE). ImageMagick 6 prints the count alone ("621"), ImageMagick 7 the count and its
# share of the image ("621.248 (0.000789958)"), and large counts may come in exponent form
# ("1.2e+06"): the first number is the count, to be compared as a number (awk). A third
# argument counts only the pixels that differ by more than that (5%, say). Exits 2, saying why,
# when compare could not compare the images.
#   differing_pixels.sh IMAGE IMAGE [FUZZ]
set -euo pipefail
status=0
said=$(compare -metric AE -fuzz "${3:-0}" "$1" "$2" null: 2>&1) || status=$?
# compare exits 0 for the same images, 1 for differing ones and 2 when it failed.
count=$(awk 'NR == 1 && match($0, /^[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?/) { print substr($0, RSTART, RLENGTH) }' <<<"$said")
if [ "$status" -gt 1 ] || [ -z "$count" ]; then
    echo "differing_pixels: compare could not compare $1 and $2: $said" >&2
    exit 2
fi
echo "$count"
