#!/usr/bin/env bash
# Runs the real program on its own X server: it must come up as the window "Quorvane MIDI Test"
# of the application "MIDI Test", take a click on "On 01", close from the window manager and
# end with exit code 0. Leaves a screenshot of the started window in the output folder.
#   window_e2e.sh <program> <output folder>
set -euo pipefail
program=$1
out=$2
mkdir -p "$out"

cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
    rm -f "${display_file:-}"
}
trap cleanup EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
x_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
[ -s "$display_file" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$display_file")"
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$out/xdg-runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# A window mapped while the window manager is still starting may never be managed or shown:
# openbox runs its start-up command once it is ready.
wm_ready=$(mktemp -u)
openbox --sm-disable --startup "touch $wm_ready" 2>/dev/null &
wm_pid=$!
for _ in $(seq 200); do [ -e "$wm_ready" ] && break; sleep 0.05; done
rm -f "$wm_ready"

"$program" >"$out/program.log" 2>&1 &
app_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvane MIDI Test$' | head -1) || true
if [ -z "$window" ]; then
    echo "the main window did not appear; the program's output:"
    cat "$out/program.log"
    exit 1
fi
sleep 1
xprop -id "$window" WM_CLASS _NET_WM_ICON_NAME | tee "$out/window-properties.txt"
grep -q 'WM_CLASS(STRING) = ".*", "MIDI Test"' "$out/window-properties.txt"
grep -q '_NET_WM_ICON_NAME(UTF8_STRING) = "MIDI Test"' "$out/window-properties.txt"
import -window root "$out/started.png"

# "On 01" sits at 175,225 (51 by 25) in the window's client area.
xdotool mousemove --window "$window" --sync 200 237 click 1
sleep 0.5
import -window root "$out/after-on01.png"
# The click made a call and reported it: the window no longer looks as it did.
changed=$("$(dirname "$0")/../differing_pixels.sh" "$out/started.png" "$out/after-on01.png")
echo "pixels changed by the click: $changed"
awk -v n="$changed" 'BEGIN {exit !(n > 0)}' || { echo "FAILED: the click changed nothing on the screen"; exit 1; }

timeout 10 xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app_pid" || status=$?
app_pid=
echo "exit code $status"
[ "$status" -eq 0 ]
