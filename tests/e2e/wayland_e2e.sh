#!/usr/bin/env bash
# The program on a Wayland desktop: weston's headless backend with XWayland, a D-Bus session
# with the accessibility bus and PulseAudio's null sink. It runs twice: on the platform Qt
# picks itself (native Wayland when qt6-wayland is installed), then on Qt's X11 platform
# through XWayland (what happens without qt6-wayland). Each time the window must come up with
# its caption and icon, and "On 01" must sound. The headless compositor has no input devices,
# so the button is pressed through its accessible action, as a screen reader would.
#   wayland_e2e.sh <program> <recordingprobe> <desktop entry> <output folder>
set -euo pipefail
program=$1
probe=$2
desktop_entry=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/harness/harness.sh
source "$here/../harness/harness.sh"
begin_test "$out"
weston_screenshot() {
    mkdir -p "$work/shot"
    (cd "$work/shot" && weston-screenshooter) && mv "$work"/shot/*.png "$out/$1.png"
}

# run_program NAME CHECK [VARIABLE=VALUE...]: starts the program with these variables (its
# output in NAME.log), runs CHECK once its window shows, presses On 01 and measures what the
# null sink plays.
run_program() {
    switch_accessibility_on
    start_program "$out/$1.log" env "${@:3}" "$program"
    /usr/bin/python3 "$here/screenreader.py" wait
    "$2"
    weston_screenshot "$1"
    record_start "$out/$1.raw"
    local report level pitch
    report=$(/usr/bin/python3 "$here/screenreader.py" press "On 01" | tail -1)
    record_for 1.2
    record_stop
    # The note is measured from 0.2 to 1.0 seconds after it starts, however long the press
    # took to arrive.
    read -r level pitch < <(measure_from_onset "$out/$1.raw" 0.2 1.0)
    log "$1: On 01 reported '$report', $level dBFS, $pitch Hz"
    check "$1: On 01 reports O.K." [ "$report" = "O.K." ]
    check "$1: On 01 sounds" within "$level" -60 0
    check "$1: On 01 at key 49 (138.6 Hz)" within "$pitch" 134.5 142.5
    stop_processes "$app_pid"
}

start_wayland
start_pulseaudio
start_accessibility_bus

# Natively, as Qt picks with a Wayland display at hand: the caption is the toplevel's title and
# the icon comes from the desktop entry named by the application id. libwayland's log names an
# object interface@id before 1.23 and interface#id from then on.
wayland_window() {
    local log="$out/wayland.log"
    check "wayland: Qt picked the Wayland platform" grep -q 'xdg_toplevel[@#][0-9]*\.set_title' "$log"
    check "wayland: caption" grep -q 'xdg_toplevel[@#][0-9]*\.set_title("Quorvane MIDI Test")' "$log"
    check "wayland: application id names the desktop entry" \
        grep -q "xdg_toplevel[@#][0-9]*\.set_app_id(\"$(basename "$desktop_entry" .desktop)\")" "$log"
    check "wayland: the desktop entry has the icon" grep -qx 'Icon=miditest' "$desktop_entry"
}
run_program wayland wayland_window WAYLAND_DEBUG=client

# Through XWayland: an X11 window whose caption and icon the compositor's window manager reads.
x11_window() {
    track_xwayland
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorvane MIDI Test$' | head -1) || true
    [ -n "$window" ] || fail "xwayland: no window of the program is mapped"
    xprop -id "$window" WM_NAME WM_CLASS >"$out/xwayland-properties.txt"
    xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' >>"$out/xwayland-properties.txt" || true
    check "xwayland: caption" grep -q 'WM_NAME(.*) = "Quorvane MIDI Test"' "$out/xwayland-properties.txt"
    check "xwayland: application class" grep -q 'WM_CLASS(STRING) = ".*", "MIDI Test"' "$out/xwayland-properties.txt"
    check "xwayland: icon" grep -q 'Icon (16 x 16)' "$out/xwayland-properties.txt"
}
run_program xwayland x11_window QT_QPA_PLATFORM=xcb

finish_checks
log "passed"
