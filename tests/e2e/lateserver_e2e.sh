#!/usr/bin/env bash
# The sound server starts after MIDI Test, on a machine without a sequencer: the program opens
# its output all the same; On 01 reports that the output is not ready, with no O.K.; the server
# starts; On 01 sounds at once, without a reset, and the failed note is not played late.
# Screenshots, recordings and the error list of each step stay in the output folder.
#   lateserver_e2e.sh <pulseaudio|pipewire> <program> <recordingprobe> <output folder>
set -euo pipefail
backend=$1
program=$2
probe=$3
out=$4
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"

start_x
start_window_manager
# Where a person's PulseAudio or PipeWire's PulseAudio service will answer: the runtime folder,
# as on a desktop without PULSE_SERVER.
unset PULSE_SERVER
MIDITEST_DEBUG=1 start_program "$out/program.log" "$program"
find_window '^Quorvane MIDI Test$'
window=$found
# shellcheck source=tests/e2e/notes.sh
source "$(dirname "$0")/notes.sh"

read_error_list
import -window root "$out/1-started.png"
check "the output opens without a sound server" [ -z "$errors" ]
on01
off01
read_error_list
echo "$errors" >"$out/2-error-list.txt"
log "no server: error list '$errors'"
check "On 01 and Off 01 report that the output is not ready" \
    [ "$errors" = $'0 67 - The hardware is busy with other data.\n0 67 - The hardware is busy with other data.' ]
errors_without_server=$errors

if [ "$backend" = pulseaudio ]; then
    mkdir -p "$XDG_RUNTIME_DIR/pulse"
    start_pulseaudio "$XDG_RUNTIME_DIR/pulse/native"
else
    start_pipewire
fi
check_sound_comes_back server-started "$errors_without_server"
check "the debug log names the output that plays" grep -q "^miditest: audio: $backend plays at" "$out/program.log"

close_and_wait "$window" "$app_pid"
check "exit code 0" [ "$exit_status" -eq 0 ]
finish_checks
