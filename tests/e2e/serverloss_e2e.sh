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
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"
start_server() { "start_$backend"; }

start_x
start_window_manager
start_server

# The program's debug log (on stderr, in program.log) says when its output stops playing.
MIDITEST_DEBUG=1 start_program "$out/program.log" "$program"
find_window '^Quorvane MIDI Test$'
window=$found

# shellcheck source=tests/e2e/notes.sh
source "$(dirname "$0")/notes.sh"

record_note 1-server-up
log "server up: On 01 $level dBFS at $pitch Hz"
check "On 01 sounds" within "$level" -60 0
check "On 01 at key 49" within "$pitch" 137.2 140.0
read_error_list
check "nothing in the error list" [ -z "$errors" ]

stop_sound_server
# The program learns of the loss from its connection to the server, on a thread of its own.
wait_for grep -q "^miditest: audio: $backend stopped playing" "$out/program.log" ||
    fail "the program did not notice that $backend went away"
on01
read_error_list
echo "$errors" >"$out/2-error-list.txt"
import -window root "$out/2-server-gone.png"
log "server gone: error list '$errors'"
check "On 01 reports that the output is not ready" [ "$errors" = "0 67 - The hardware is busy with other data." ]
errors_when_gone=$errors

start_server
check_sound_comes_back server-back "$errors_when_gone"

close_and_wait "$window" "$app_pid"
check "exit code 0" [ "$exit_status" -eq 0 ]
finish_checks
