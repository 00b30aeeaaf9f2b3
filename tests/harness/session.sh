# shellcheck shell=bash
# A test's own session: private folders for every program it starts, and the processes it
# starts, each tracked by its pid. When the script exits, passed or not, the processes are
# stopped by their pids, newest first, then the exit steps run, newest first.
#   begin_session                    private HOME, runtime, config and state folders under $work
#   spawn LOG command...             runs the command in the background, tracked; pid in spawned
#   track PID, track_ending_with PID OTHER   tracks a process that another started
#   stop_processes PID...            stops those processes and waits for them to end
#   stop_all_processes               stops every process tracked, newest first
#   wait_for_exit PID SECONDS        waits for a program to end; its exit code in exit_status
#   at_exit FUNCTION                 runs the function (once) when the script exits

tracked_pids=()
exit_steps=()

track() { tracked_pids+=("$@"); }
# Tracks a process to be stopped after another, already tracked: one that ends with it.
track_ending_with() {
    local kept=() pid
    for pid in "${tracked_pids[@]}"; do
        [ "$pid" != "$2" ] || kept+=("$1")
        kept+=("$pid")
    done
    tracked_pids=("${kept[@]}")
}
# Takes a pid off the list once its process has ended: the number may be reused.
forget() {
    local kept=() pid
    for pid in "${tracked_pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    tracked_pids=("${kept[@]}")
}
at_exit() {
    local step
    for step in "${exit_steps[@]}"; do [ "$step" != "$1" ] || return 0; done
    exit_steps+=("$1")
}

spawn() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    spawned=$!
    track "$spawned"
}

# Whether a process has ended: it is gone, or a zombie that its parent has yet to collect.
ended() {
    local state
    state=$(ps -o stat= -p "$1") || return 0
    [[ $state == Z* ]]
}
# A child of the script is waited for; a process that another started (a server's helper)
# is watched until it has ended, and killed when it has not within ten seconds.
stop_processes() {
    local pid
    for pid in "$@"; do
        kill "$pid" 2>/dev/null || true
        if ! wait "$pid" 2>/dev/null && ! wait_for ended "$pid"; then
            echo "process $pid did not end: killed" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
        forget "$pid"
    done
}

wait_for_exit() {
    wait_up_to "$2" ended "$1" || fail "process $1 did not end within $2 seconds"
    exit_status=0
    wait "$1" || exit_status=$?
    forget "$1"
}

# A test that a failing command ended under set -e says which (given the exit status and the
# command, as an exit trap sees them); fail has said why already.
say_what_failed() {
    case $1:$2 in
    0:* | *:exit*) ;;
    *) echo "FAILED: '$2' ended the test with status $1" >&2 ;;
    esac
}
stop_all_processes() {
    local i
    for ((i = ${#tracked_pids[@]} - 1; i >= 0; i--)); do stop_processes "${tracked_pids[i]}"; done
}
end_session() {
    local i
    stop_all_processes
    for ((i = ${#exit_steps[@]} - 1; i >= 0; i--)); do "${exit_steps[i]}"; done
}
trap 'say_what_failed $? "$BASH_COMMAND"; end_session' EXIT

# The folder is deleted only when nothing is mounted below it (a test that mounts does so in
# a namespace of its own, which ends with its processes).
remove_work() {
    if findmnt -rn -o TARGET | grep -qF "$work"; then
        echo "mounts left below $work, not deleting it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
# The folders are short, for the servers' socket paths. No sound server outside them is
# reached until the test starts one: a PulseAudio client would otherwise find, or start, one of
# the machine's.
begin_session() {
    work=$(mktemp -d /tmp/miditest-test.XXXXXX)
    at_exit remove_work
    mkdir -p "$work/home" "$work/run" "$work/config" "$work/state"
    chmod 700 "$work/run"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS PIPEWIRE_REMOTE
    export PULSE_SERVER="unix:$work/no-pulse-server"
}
