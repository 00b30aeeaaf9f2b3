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
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d /tmp/miditest-e2e.XXXXXX)   # short, for the audio server's socket path

cleanup() {
    for pid in ${rec_pid:-} ${app_pid:-} ${wm_pid:-} ${pulse_pid:-} ${x_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

log() { echo "$*" | tee -a "$out/steps.txt"; }
fail() { log "FAILED: $*"; exit 1; }
failures=0
check() { local what=$1; shift; if "$@"; then log "ok: $what"; else log "FAILED: $what"; failures=$((failures + 1)); fi; }
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN {exit !(v >= lo && v <= hi)}'; }
shot() { import -window root "$out/$1.png"; }

# The X server, the window manager and the audio server.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
x_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
export HOME="$work" XDG_RUNTIME_DIR="$work" PULSE_SERVER="unix:$work/pulse.sock"
# A window mapped while the window manager is still starting may never be managed or shown:
# openbox runs its start-up command once it is ready.
wm_ready=$(mktemp -u)
openbox --sm-disable --startup "touch $wm_ready" >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 200); do [ -e "$wm_ready" ] && break; sleep 0.05; done
rm -f "$wm_ready"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.sock" \
    --load="module-null-sink sink_name=rec norewinds=1" >"$out/pulseaudio.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null 2>&1 || fail "pulseaudio did not start"

# Records the sink for the length of a step: record NAME, then stop_recording.
record() {
    rec_file="$out/$1.raw"
    parec -d rec.monitor --latency-msec=20 --format=float32le --rate=44100 --channels=1 --raw "$rec_file" &
    rec_pid=$!
    sleep 0.3
}
stop_recording() { kill "$rec_pid"; wait "$rec_pid" 2>/dev/null || true; rec_pid=; }
# Level (dBFS) and pitch (Hz) of the recording between two times in seconds.
measure() { "$probe" "$rec_file" "$1" "$2"; }

# The fields' texts, read through the clipboard as a person would copy them.
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
copy_focused() { printf '' | xclip -selection clipboard; xdotool key ctrl+a ctrl+c; sleep 0.2; clipboard; }
# Where the window's client area is on the screen.
window_origin() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'; }
click_at() { xdotool mousemove --window "$window" --sync "$1" "$2" click 1; sleep 0.2; }

"$program" >"$out/program.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorvane MIDI Test$' | head -1)
[ -n "$window" ] || fail "the main window did not appear"
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5
shot 01-started

# Start: caption, class, fixed size, icon, centred, focus in the first byte field.
xprop -id "$window" WM_NAME WM_CLASS WM_NORMAL_HINTS _NET_WM_ICON_NAME _NET_WM_ALLOWED_ACTIONS >"$out/01-properties.txt"
xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' >>"$out/01-properties.txt" || true
check "caption" grep -q 'WM_NAME(.*) = "Quorvane MIDI Test"' "$out/01-properties.txt"
check "application class" grep -q 'WM_CLASS(STRING) = ".*", "MIDI Test"' "$out/01-properties.txt"
check "fixed size 337 by 255" grep -q 'program specified minimum size: 337 by 255' "$out/01-properties.txt"
check "fixed size, no larger" grep -q 'program specified maximum size: 337 by 255' "$out/01-properties.txt"
check "the window manager offers no maximise" bash -c "grep -q '_NET_WM_ACTION_MINIMIZE' '$out/01-properties.txt' && ! grep -q 'MAXIMIZE' '$out/01-properties.txt'"
check "icon" grep -q 'Icon (16 x 16)' "$out/01-properties.txt"
read -r X Y < <(window_origin)
log "window's client area at $X,$Y"
check "centred across" within $((X + 337 / 2)) 482 542
check "centred down" within $((Y + 255 / 2)) 354 414
first=$(copy_focused)
log "focused field holds '$first'"
check "focus in the first byte field" [ "$first" = "090" ]

# C1 Enter, Tab, 0E, Send: program change on channel 1 to tubular bells (no sound).
xdotool type --delay 50 C1; xdotool key Return Tab; xdotool type --delay 50 0E
click_at 58 237
shot 02-program-change

# 91 3C 7F, Send: a tubular-bell note at key 0x3C.
click_at 55 194
xdotool key ctrl+a; xdotool type --delay 50 91; xdotool key Tab; xdotool type --delay 50 3C
xdotool key Tab; xdotool type --delay 50 7F
record 03-bell-note
click_at 58 237
sleep 2.3
stop_recording
shot 03-bell-note
# The strike's inharmonic partials fade within a second; the hum that stays has the key's pitch.
read -r level _ < <(measure 0.4 1.2)
read -r _ pitch < <(measure 1.2 2.2)
log "bell note: $level dBFS, $pitch Hz"
check "bell note sounds" within "$level" -60 0
check "bell note at key 0x3C (261.6 Hz)" within "$pitch" 254 269

# Reset: silence.
record 04-reset
click_at 143 237
sleep 1.2
stop_recording
shot 04-reset
read -r level pitch < <(measure 1.0 1.5)
log "after reset: $level dBFS"
check "reset silences the note" within "$level" -200 -70

# On 01, then Off 01: the note of key 49 (138.6 Hz), then silence.
record 05-on01
click_at 200 237
sleep 1.2
stop_recording
shot 05-on01
read -r level pitch < <(measure 0.5 1.5)
log "On 01: $level dBFS, $pitch Hz"
check "On 01 sounds" within "$level" -60 0
check "On 01 at key 49 (138.6 Hz)" within "$pitch" 134.5 142.5
record 06-off01
click_at 255 237
sleep 2.5
stop_recording
shot 06-off01
read -r level pitch < <(measure 2.3 2.8)
log "after Off 01: $level dBFS"
check "Off 01 ends the note" within "$level" -200 -70

# The converter: hex 7F reads 127 in decimal, decimal 255 reads 0FF in hex.
click_at 310 180
xdotool key ctrl+a; xdotool type --delay 50 7F
click_at 310 205
decimal=$(copy_focused)
xdotool key ctrl+a; xdotool type --delay 50 255
click_at 310 180
hex=$(copy_focused)
shot 07-converter
log "converter: 7F -> '$decimal', 255 -> '$hex'"
check "hex 7F reads 127" [ "$decimal" = "127" ]
check "decimal 255 reads 0FF" [ "$hex" = "0FF" ]

# Help: the help window opens in front of the main window and active, and the Help button,
# seen when the main window is brought back, is greyed until the help window is closed.
crop_help() {
    read -r X Y < <(window_origin)
    convert "$out/$1.png" -crop "46x25+$((X + 285))+$((Y + 225))" +repage "$out/$1-help-button.png"
}
# How many pixels of the Help button differ between two steps' screenshots, and whether any do.
help_button_change() { "$differing_pixels" "$out/$1-help-button.png" "$out/$2-help-button.png"; }
differs() {
    local changed
    changed=$(help_button_change "$1" "$2") && awk -v n="$changed" 'BEGIN {exit !(n > 0)}'
}
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
shot 08-before-help; crop_help 08-before-help
click_at 308 237
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quorvane MIDI test help$' | head -1)
[ -n "$help" ] || fail "the help window did not appear"
help_is_active() { [ "$(($(active_window)))" -eq "$help" ]; }
for _ in $(seq 100); do help_is_active && break; sleep 0.1; done
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, / /g')
log "stacking (bottom to top): $stacking; main $(printf '0x%x' "$window"), help $(printf '0x%x' "$help")"
top=$(for w in $stacking; do echo "$w"; done | tail -1)
check "help opens in front of the main window" [ "$((top))" -eq "$help" ]
check "the help window is active" help_is_active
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
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Quorvane MIDI test help$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool windowactivate --sync "$window"
# The pointer goes back where it was for the first picture: over the button, Qt would draw it
# lit as under the mouse.
xdotool mousemove --window "$window" --sync 310 180
sleep 0.5
shot 10-help-closed; crop_help 10-help-closed
check "help window closed" bash -c "! xdotool search --onlyvisible --name '^Quorvane MIDI test help$' >/dev/null 2>&1"
restored=$(help_button_change 08-before-help 10-help-closed)
check "Help button enabled again ($restored pixels differ from before)" awk -v n="$restored" 'BEGIN {exit !(n == 0)}'

# Close the program with the help window open: exit code 0 and no window left.
click_at 308 237
timeout 10 xdotool search --sync --onlyvisible --name '^Quorvane MIDI test help$' >/dev/null
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app_pid" || status=$?
app_pid=
shot 11-closed
log "exit code $status"
check "exit code 0" [ "$status" -eq 0 ]
check "no window of the program left" bash -c "! xdotool search --name 'Quorvane MIDI' >/dev/null 2>&1"
[ "$failures" -eq 0 ] || fail "$failures checks"
log "walkthrough passed"
