#!/usr/bin/env bash
# The program as a screen reader meets it: on its own X server, with a D-Bus session and
# at-spi2-core's accessibility bus, the tree is read through pyatspi (names, roles,
# descriptions, states), a byte field gets real keys, "Send to MIDI" is pressed through its
# action and the status line's change events are heard. What a listener hears of each control
# is left in the output folder as heard.txt, with a screenshot.
#   accessibility_e2e.sh <program> <output folder>
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/harness/harness.sh
source "$here/../harness/harness.sh"
begin_test "$out"

start_x
start_window_manager
start_pulseaudio
start_accessibility_bus

start_program "$out/program.log" "$program"
/usr/bin/python3 "$here/screenreader.py" listen "$out" | tee "$out/checks.txt"
import -window root "$out/after-send-and-help.png"

# Closed from the window manager with the help window open, the program ends cleanly.
window=$(xdotool search --onlyvisible --name '^Quorvane MIDI Test$' | head -1)
close_and_wait "$window" "$app_pid"
echo "exit code $exit_status"
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status"
