#!/usr/bin/env bash
# Runs the real program on its own X server: it must come up as the window "Quorvane MIDI Test"
# of the application "MIDI Test", take a click on "On 01", close from the window manager and
# end with exit code 0. Leaves a screenshot of the started window in the output folder.
#   window_e2e.sh <program> <output folder>
set -euo pipefail
program=$1
out=$2
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"

start_x
start_window_manager
start_program "$out/program.log" "$program"
find_window '^Quorvane MIDI Test$'
window=$found
xprop -id "$window" WM_CLASS _NET_WM_ICON_NAME | tee "$out/window-properties.txt"
grep -q 'WM_CLASS(STRING) = ".*", "MIDI Test"' "$out/window-properties.txt"
grep -q '_NET_WM_ICON_NAME(UTF8_STRING) = "MIDI Test"' "$out/window-properties.txt"
settled_shot "$out/started.png"

# "On 01" sits at 175,225 (51 by 25) in the window's client area.
click_at "$window" 200 237
# The click made a call and reported it: the window no longer looks as it did, up to ten seconds.
changed_by_click() {
    import -window root "$out/after-on01.png"
    changed=$("$(dirname "$0")/../differing_pixels.sh" "$out/started.png" "$out/after-on01.png") &&
        awk -v n="$changed" 'BEGIN {exit !(n > 0)}'
}
wait_for changed_by_click || true
echo "pixels changed by the click: $changed"
awk -v n="$changed" 'BEGIN {exit !(n > 0)}' || fail "the click changed nothing on the screen"

close_and_wait "$window" "$app_pid"
echo "exit code $exit_status"
[ "$exit_status" -eq 0 ]
