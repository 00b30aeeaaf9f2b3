#!/usr/bin/env bash
# What a person does with MIDI Test, on its own X server with a window manager and its own
# PulseAudio daemon whose null sink is recorded: start, compose and send a program change and
# a note, play and stop the test note, reset, convert a number, open and close the help, and
# close the program. Every step leaves its evidence (screenshots, recording figures) in the
# output folder; every check is made and listed there, and any failed one fails the run.
#   walkthrough_e2e.sh <program> <recordingprobe> <output folder>
set -euo pipefail
program=$1
probe=$2
out=$3
differing_pixels=$(dirname "$0")/../differing_pixels.sh
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"
shot() { import -window root "$out/$1.png"; }
help_caption='^Quorvane MIDI test help$'

start_x
start_window_manager
start_pulseaudio

click() { click_at "$window" "$1" "$2"; }
# A step that sounds: record_click NAME X Y SECONDS clicks at X,Y and records the sound for
# SECONDS from the click; the recording is then measured from the click, or from the note's
# onset.
record_click() {
    record_start "$out/$1.raw"
    clicked=$(recorded_seconds)
    click "$2" "$3"
    record_for "$4"
    record_stop
    shot "$1"
}
after_click() {
    measure "$record_file" "$(awk -v c="$clicked" -v t="$1" 'BEGIN {print c + t}')" \
        "$(awk -v c="$clicked" -v t="$2" 'BEGIN {print c + t}')"
}
after_onset() { measure_from_onset "$record_file" "$1" "$2"; }
# The focused field's text, read through the clipboard as a person would copy it.
copy_focused() { copy_by ctrl+a ctrl+c; }

start_program "$out/program.log" "$program"
find_window '^Quorvane MIDI Test$'
window=$found
shot 01-started

# Start: caption, class, fixed size, icon, centred, focus in the first byte field.
xprop -id "$window" WM_NAME WM_CLASS WM_NORMAL_HINTS _NET_WM_ICON_NAME _NET_WM_ALLOWED_ACTIONS >"$out/01-properties.txt"
xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' >>"$out/01-properties.txt" || true
check "caption" grep -q 'WM_NAME(.*) = "Quorvane MIDI Test"' "$out/01-properties.txt"
check "application class" grep -q 'WM_CLASS(STRING) = ".*", "MIDI Test"' "$out/01-properties.txt"
check "fixed size 337 by 288" grep -q 'program specified minimum size: 337 by 288' "$out/01-properties.txt"
check "fixed size, no larger" grep -q 'program specified maximum size: 337 by 288' "$out/01-properties.txt"
check "the window manager offers no maximise" bash -c "grep -q '_NET_WM_ACTION_MINIMIZE' '$out/01-properties.txt' && ! grep -q 'MAXIMIZE' '$out/01-properties.txt'"
check "icon" grep -q 'Icon (16 x 16)' "$out/01-properties.txt"
read -r X Y < <(window_origin "$window")
log "window's client area at $X,$Y"
check "centred across" within $((X + 337 / 2)) 482 542
check "centred down" within $((Y + 288 / 2)) 354 414
copy_focused
log "focused field holds '$copied'"
check "focus in the first byte field" [ "$copied" = "090" ]

# C1 Enter, Tab, 0E, Send: program change on channel 1 to tubular bells (no sound).
xdotool type --delay 50 C1; xdotool key Return Tab; xdotool type --delay 50 0E
click 58 237
shot 02-program-change

# 91 3C 7F, Send: a tubular-bell note at key 0x3C.
click 55 194
xdotool key ctrl+a; xdotool type --delay 50 91; xdotool key Tab; xdotool type --delay 50 3C
xdotool key Tab; xdotool type --delay 50 7F
record_click 03-bell-note 58 237 2.5
# The strike's inharmonic partials fade within a second; the hum that stays has the key's pitch.
read -r level _ < <(after_onset 0.1 0.9)
read -r _ pitch < <(after_onset 0.9 1.9)
log "bell note: $level dBFS, $pitch Hz"
check "bell note sounds" within "$level" -60 0
check "bell note at key 0x3C (261.6 Hz)" within "$pitch" 254 269

# Reset: silence.
record_click 04-reset 143 237 1.4
read -r level _ < <(after_click 0.7 1.2)
log "after reset: $level dBFS"
check "reset silences the note" within "$level" -200 -70

# On 01, then Off 01: the note of key 49 (138.6 Hz), then silence.
record_click 05-on01 200 237 1.4
read -r level pitch < <(after_onset 0.2 1.2)
log "On 01: $level dBFS, $pitch Hz"
check "On 01 sounds" within "$level" -60 0
check "On 01 at key 49 (138.6 Hz)" within "$pitch" 134.5 142.5
record_click 06-off01 255 237 2.7
read -r level _ < <(after_click 2.0 2.5)
log "after Off 01: $level dBFS"
check "Off 01 ends the note" within "$level" -200 -70

# The converter: hex 7F reads 127 in decimal, decimal 255 reads 0FF in hex.
click 310 180
xdotool key ctrl+a; xdotool type --delay 50 7F
click 310 205
copy_focused
decimal=$copied
xdotool key ctrl+a; xdotool type --delay 50 255
click 310 180
copy_focused
hex=$copied
shot 07-converter
log "converter: 7F -> '$decimal', 255 -> '$hex'"
check "hex 7F reads 127" [ "$decimal" = "127" ]
check "decimal 255 reads 0FF" [ "$hex" = "0FF" ]

# Help: the help window opens in front of the main window and active, and the Help button,
# seen when the main window is brought back, is greyed until the help window is closed.
crop_help() {
    read -r X Y < <(window_origin "$window")
    convert "$out/$1.png" -crop "46x25+$((X + 285))+$((Y + 225))" +repage "$out/$1-help-button.png"
}
# How many pixels of the Help button differ between two steps' screenshots, and whether any do.
help_button_change() { "$differing_pixels" "$out/$1-help-button.png" "$out/$2-help-button.png"; }
differs() {
    local changed
    changed=$(help_button_change "$1" "$2") && awk -v n="$changed" 'BEGIN {exit !(n > 0)}'
}
shot 08-before-help; crop_help 08-before-help
click 308 237
find_window "$help_caption"
help=$found
log "stacking (bottom to top): $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, / /g'); main $(printf '0x%x' "$window"), help $(printf '0x%x' "$help")"
check "help opens in front of the main window" [ "$(top_window)" -eq "$help" ]
check "the help window is active" is_active "$help"
xdotool windowactivate --sync "$window"
# The main window in front again once its Help button looks the same in two screenshots in a
# row, up to five seconds.
shot 09-help-open; crop_help 09-help-open
for _ in $(seq 25); do
    sleep 0.2
    mv "$out/09-help-open-help-button.png" "$out/09-before-help-button.png"
    shot 09-help-open; crop_help 09-help-open
    differs 09-before 09-help-open || break
done
rm -f "$out/09-before-help-button.png"
check "Help button greyed while open" differs 08-before-help 09-help-open
xdotool windowactivate --sync "$help" key --clearmodifiers alt+F4
wait_for gone "$help_caption" || true
xdotool windowactivate --sync "$window"
# The pointer goes back where it was for the first picture: over the button, Qt would draw it
# lit as under the mouse.
xdotool mousemove --window "$window" --sync 310 180
# The Help button drawn enabled again, up to five seconds.
help_button_restored() {
    shot 10-help-closed; crop_help 10-help-closed
    restored=$(help_button_change 08-before-help 10-help-closed) && awk -v n="$restored" 'BEGIN {exit !(n == 0)}'
}
wait_up_to 5 help_button_restored || true
check "help window closed" gone "$help_caption"
check "Help button enabled again ($restored pixels differ from before)" awk -v n="$restored" 'BEGIN {exit !(n == 0)}'

# Close the program with the help window open: exit code 0 and no window left.
click 308 237
wait_for shown "$help_caption" || fail "the help window did not open again"
close_and_wait "$window" "$app_pid"
shot 11-closed
log "exit code $exit_status"
check "exit code 0" [ "$exit_status" -eq 0 ]
wait_for gone 'Quorvane MIDI' || true
check "no window of the program left" gone 'Quorvane MIDI'
finish_checks
log "walkthrough passed"
