#!/usr/bin/env bash
# The program's icon as the icon theme gets it: each size's image is that size, and the
# scalable picture, rendered as desktops render it (librsvg), is exactly the 32 pixel image at
# 32 pixels and exactly its enlargements at 64 and 128. The checks made are listed in the output
# folder.
#   icon_test.sh <scalable icon> <folder holding 16x16/miditest.png, 32x32/... > <output folder>
set -euo pipefail
svg=$1
sizes=$2
out=$3
differing_pixels=$(dirname "$0")/../../differing_pixels.sh
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../../harness/harness.sh"
begin_test "$out"

for size in 16 32 48 64 128; do
    png="$sizes/${size}x${size}/miditest.png"
    check "the ${size} pixel image is ${size} x ${size}" [ "$(identify -format '%w x %h' "$png")" = "$size x $size" ]
done
for size in 32 64 128; do
    rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$svg"
    differing=$("$differing_pixels" "$work/$size.png" "$sizes/${size}x${size}/miditest.png")
    check "the scalable picture at $size pixels is the $size pixel image ($differing pixels differ)" \
        awk -v n="$differing" 'BEGIN {exit !(n == 0)}'
done
finish_checks
