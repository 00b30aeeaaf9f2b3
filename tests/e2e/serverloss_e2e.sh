#!/usr/bin/env bash
# The sound server goes away while MIDI Test runs, and comes back. On a desktop and a sound
# server of the test's own: On 01 sounds; the server is killed; On 01 now reports a failure
# in the error list, with no O.K.; the server is started again; On 01 sounds again at once,
# without a reset, and the failed note is not played late. Screenshots, recordings and the
# error list of each step stay in the output folder.
#   serverloss_e2e.sh <pulseaudio|pipewire|jack> <program> <recordingprobe> <output folder>
set -euo pipefail
backend=$1
program=$2
probe=$3
out=$4
here=$(dirname "$0")
. "$here/private_desktop.sh"
. "$here/../audio/servers.sh"
rm -rf "$out"
mkdir -p "$out"
cleanup() {
    [ -z "${app_pid:-}" ] || { kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; }
    audio_end
    stop_servers
}
trap 'say_what_failed $? "$BASH_COMMAND"; cleanup' EXIT

log() { echo "$*" | tee -a "$out/steps.txt"; }
failures=0
check() {
    local what=$1
    shift
    if "$@"; then log "ok: $what"; else log "FAILED: $what"; failures=$((failures + 1)); fi
}
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN {exit !(v >= lo && v <= hi)}'; }
start_server() { "start_$backend"; }

start_x
start_window_manager
audio_begin "$work/audio"
start_server

"$program" >"$out/program.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvane MIDI Test$' | head -1) || true
[ -n "$window" ] || { log "the main window did not appear"; cat "$out/program.log"; exit 1; }
sleep 1

click_at() { xdotool mousemove --window "$window" --sync "$1" "$2" click 1; sleep 0.3; }
on01() { click_at 200 237; }
off01() { click_at 255 237; }
# The error list's text, copied from the memo as a person would. The clipboard is emptied
# first by an xclip that ends once its empty text is read or the memo's copy replaces it.
error_list() {
    click_at 160 60
    xclip -selection clipboard -loops 1 </dev/null >/dev/null 2>&1
    xdotool key ctrl+a ctrl+c
    sleep 0.2
    xclip -o -selection clipboard 2>/dev/null || true
}
# Records On 01 held for a second and released; prints its level and pitch.
recorded_note() {
    record_start "$out/$1.raw"
    on01
    sleep 1
    off01
    sleep 0.5
    record_stop
    import -window root "$out/$1.png"
    "$probe" --from-onset "$out/$1.raw" 0.1 0.8 || echo "-200 0"
}

read -r level pitch < <(recorded_note 1-server-up)
log "server up: On 01 $level dBFS at $pitch Hz"
check "On 01 sounds" within "$level" -60 0
check "On 01 at key 49" within "$pitch" 137.2 140.0
check "nothing in the error list" [ -z "$(error_list)" ]

stop_server
sleep 0.5
on01
import -window root "$out/2-server-gone.png"
error_list >"$out/2-error-list.txt"
log "server gone: error list '$(cat "$out/2-error-list.txt")'"
check "On 01 reports that the output is not ready" \
    [ "$(cat "$out/2-error-list.txt")" = "0 67 - The hardware is busy with other data." ]

start_server
record_start "$out/3-failed-note-not-replayed.raw"
sleep 1.5
record_stop
read -r late _ < <("$probe" "$out/3-failed-note-not-replayed.raw" 0 1.5)
log "server back, nothing clicked: $late dBFS"
check "the failed note is not played late" within "$late" -400 -80
read -r level pitch < <(recorded_note 4-server-back)
log "server back: On 01 $level dBFS at $pitch Hz"
check "On 01 sounds again without a reset" within "$level" -60 0
check "at key 49" within "$pitch" 137.2 140.0
check "no new line in the error list" [ "$(error_list)" = "$(cat "$out/2-error-list.txt")" ]

close_and_wait "$window" "$app_pid"
app_pid=
check "exit code 0" [ "$exit_status" -eq 0 ]
[ "$failures" -eq 0 ]
