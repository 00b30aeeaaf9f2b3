#!/usr/bin/env bash
# The program at twice the size, as on a high-resolution screen: scaled by Qt's scale factor
# ("factor") or by an X screen of 192 dots per inch that the desktop announces as Xft.dpi
# ("dpi"). The fixed window must be 674 by 576 pixels and centred, every button's and group
# box's caption must lie inside its control on screen, a hint must appear, and the window must
# offer its icon at the sizes a high-resolution taskbar asks for. Screenshots of the started
# window and of the hint are left in the output folder.
#   scaling_e2e.sh <program> factor|dpi <output folder>
set -euo pipefail
program=$1
mode=$2
out=$3
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"

case "$mode" in
factor)
    start_x
    start_window_manager
    export QT_SCALE_FACTOR=2
    ;;
dpi)
    start_x -dpi 192
    start_window_manager
    # What a desktop does for a high-resolution screen: it announces the resolution to its
    # programs as the resource Xft.dpi.
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
    ;;
*) fail "mode $mode" ;;
esac
start_pulseaudio

start_program "$out/program.log" "$program"
find_window '^Quorvane MIDI Test$'
window=$found
settled_shot "$out/started.png"

xprop -id "$window" WM_NORMAL_HINTS >"$out/properties.txt"
xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' >>"$out/properties.txt" || true
check "fixed size 674 by 576" grep -q 'program specified minimum size: 674 by 576' "$out/properties.txt"
check "fixed size, no larger" grep -q 'program specified maximum size: 674 by 576' "$out/properties.txt"
for size in 64 128; do
    check "icon at $size pixels" grep -q "Icon ($size x $size)" "$out/properties.txt"
done
read -r X Y < <(window_origin "$window")
log "window's client area at $X,$Y"
check "centred across" within $((X + 674 / 2)) 482 542
check "centred down" within $((Y + 576 / 2)) 354 414

# A caption lies inside its control when its ink, inside the control's frame, touches none
# of the four sides. Geometry as laid out (left, top, width, height), in twice its pixels.
inside() {
    local name=$1 left=$2 top=$3 width=$4 height=$5 box
    box=$(convert "$out/started.png" -crop "$((width * 2 - 8))x$((height * 2 - 8))+$((X + left * 2 + 4))+$((Y + top * 2 + 4))" \
        +repage -colorspace gray -threshold 40% -negate -format '%@ %w %h' info:)
    log "$name: ink $box"
    read -r ink w h <<<"$box"
    [[ $ink =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    local iw=${BASH_REMATCH[1]} ih=${BASH_REMATCH[2]} ix=${BASH_REMATCH[3]} iy=${BASH_REMATCH[4]}
    [ "$iw" -lt "$w" ] && [ "$ix" -gt 0 ] && [ $((ix + iw)) -lt "$w" ] && [ "$iy" -gt 0 ] && [ $((iy + ih)) -lt "$h" ]
}
check "'Send to MIDI' inside its button" inside sendb 5 225 106 25
check "'Reset' inside its button" inside rsmdb 115 225 56 25
check "'On 01' inside its button" inside plm1b 175 225 51 25
check "'Off 01' inside its button" inside stm1b 230 225 51 25
check "'Help' inside its button" inside helpb 285 225 46 25
# A group box's caption is drawn above its frame, in the box's top 18 pixels.
check "'byte 00 hex' inside its group box" inside p0gb 5 165 86 18
check "'byte 01 hex' inside its group box" inside p1gb 100 165 86 18
check "'byte 02 hex' inside its group box" inside p2gb 195 165 86 18

# The pointer on "Send to MIDI" brings up its hint, a window of its own.
hint_window() {
    local w
    for w in $(xdotool search --onlyvisible --class 'MIDI Test'); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q TOOLTIP && { echo "$w"; return 0; }
    done
    return 1
}
xdotool mousemove --window "$window" --sync 116 474
wait_for hint_window || true
hint=$(hint_window) || true
check "the hint appears" [ -n "$hint" ]
# Measured at once: the hint hides itself after 2.5 seconds, which a busy machine may take to
# make the screenshot.
if [ -n "$hint" ]; then
    read -r width height < <(xwininfo -id "$hint" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
    log "hint window $width by $height pixels"
    check "the hint is drawn at twice the size" [ "${height:-0}" -ge 30 ]
    settled_shot "$out/hint.png"
fi

finish_checks
log "passed"
