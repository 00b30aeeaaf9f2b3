# A private desktop for an end-to-end test, sourced by the test script: an X server or a
# Wayland compositor, a window manager, an audio server with a null sink to record, and a D-Bus
# session with its accessibility bus. Every server runs under the test's own folder, is tracked
# by its pid and is stopped by that pid when the script exits, whether it passed or not.
#   source private_desktop.sh; start_x; start_window_manager; start_audio; ...

work=$(mktemp -d /tmp/miditest-e2e.XXXXXX)   # short, for the socket paths
export HOME="$work" XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
server_pids=()

stop_servers() {
    local i
    for ((i = ${#server_pids[@]} - 1; i >= 0; i--)); do
        kill "${server_pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
# A test that a failing command ended under set -e says which (given the exit status and the
# command, as an exit trap sees them); fail has said why already.
say_what_failed() {
    case $1:$2 in
    0:* | *:exit*) ;;
    *) echo "FAILED: '$2' ended the test with status $1" >&2 ;;
    esac
}
trap 'say_what_failed $? "$BASH_COMMAND"; stop_servers' EXIT

# Takes a pid off the list once its process has been waited for: the number may be reused.
forget() {
    local kept=() pid
    for pid in "${server_pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    server_pids=("${kept[@]}")
}

fail() { echo "FAILED: $*" >&2; exit 1; }

# Closes a window from the window manager (Alt+F4) and waits up to ten seconds for its program,
# given by pid, to end: its exit code is left in exit_status, its pid taken off the list.
close_and_wait() {
    local _
    timeout 10 xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
    for _ in $(seq 100); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
    exit_status=0
    wait "$2" || exit_status=$?
    forget "$2"
}
# Waits up to about ten seconds for a command to succeed.
wait_for() { local _; for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; return 1; }

# An X server with one 1024 x 768 screen, or as screen_size says (640x480x24, say); extra
# arguments go to Xvfb (-dpi 192, say).
start_x() {
    Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768x24}" -nolisten tcp "$@" 3>"$work/display" 2>/dev/null &
    server_pids+=($!)
    wait_for test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
}

# openbox runs its start-up command once it is ready: a window mapped before may never be shown.
start_window_manager() {
    openbox --sm-disable --startup "touch $work/openbox-ready" >/dev/null 2>&1 &
    server_pids+=($!)
    wait_for test -e "$work/openbox-ready" || fail "openbox did not start"
}

# weston's headless backend drawing in memory, with XWayland for X clients; screenshots are
# taken through its debug protocol. weston listens on the X display itself and starts XWayland
# for the first X client. Its X socket goes where every X server's goes, in a folder that the
# first X server of the machine makes.
start_wayland() {
    [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
    weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --xwayland \
        --socket=wayland-e2e --idle-time=0 --debug --log="$work/weston.log" >/dev/null 2>&1 &
    weston_pid=$!
    server_pids+=("$weston_pid")
    wait_for weston_x_display || fail "weston did not start: $(tail -3 "$work/weston.log" 2>/dev/null)"
    export WAYLAND_DISPLAY=wayland-e2e
    DISPLAY=$(weston_x_display)
    export DISPLAY
}
# The X display that weston listens on: the one whose lock file holds weston's pid, as an X
# server's lock file holds its own, once its socket is there.
weston_x_display() {
    local lock number
    for lock in /tmp/.X*-lock; do
        [ "$(tr -d ' \n' <"$lock" 2>/dev/null)" = "$weston_pid" ] || continue
        number=${lock#/tmp/.X}
        number=${number%-lock}
        [ -S "/tmp/.X11-unix/X$number" ] && echo ":$number" && return 0
    done
    return 1
}
# Once an X client has connected, XWayland runs as weston's child; weston stops it on exit, and
# so does this test, by its pid. (weston 10 logged that pid, weston 14 no longer does.)
track_xwayland() {
    local pid
    pid=$(ps -o pid=,comm= --ppid "$weston_pid" | awk '$2 == "Xwayland" {print $1}')
    [ -n "$pid" ] || fail "no XWayland runs under weston (pid $weston_pid)"
    server_pids+=("$pid")
}

# PulseAudio with a null sink "rec" whose monitor the test records.
start_audio() {
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.sock" \
        --load="module-null-sink sink_name=rec norewinds=1" >"$work/pulseaudio.log" 2>&1 &
    server_pids+=($!)
    export PULSE_SERVER="unix:$work/pulse.sock"
    wait_for pactl info || fail "pulseaudio did not start"
}
# Records the sink into a raw file (32-bit float, mono, 44.1 kHz) until stop_recording.
record() {
    parec -d rec.monitor --latency-msec=20 --format=float32le --rate=44100 --channels=1 --raw "$1" &
    recorder_pid=$!
    sleep 0.3
}
stop_recording() { kill "$recorder_pid"; wait "$recorder_pid" 2>/dev/null || true; }

has_owner() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q true
}
# The pid of the process that owns a name on a bus; the bus daemon answers for itself too.
owner_pid() {
    dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$2" | awk '{print $2}'
}

# Announces accessibility as on, as a desktop does while a screen reader runs. at-spi2-core
# 2.62 switches it off again once a client that listened for events has left (a step of a
# test), so a test that starts another program afterwards announces it again first.
switch_accessibility_on() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null \
        || fail "accessibility could not be switched on"
}
# A D-Bus session with at-spi2-core's accessibility bus and registry, as a desktop runs them
# for a screen reader: accessibility is announced as on, and Qt programs then talk to the bus
# by themselves.
start_accessibility_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$work/session-bus" 2>"$work/session-bus.log" &
    server_pids+=($!)
    wait_for test -s "$work/session-bus" || fail "the D-Bus session did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/session-bus")
    export DBUS_SESSION_BUS_ADDRESS
    # The launcher's option that switched accessibility on is gone from at-spi2-core 2.62: it is
    # switched on through the launcher's status property instead, which every release has. The
    # desktop settings the launcher would write that to stay in memory.
    GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
    server_pids+=($!)
    # Asked before the launcher owns its name, the session bus would start a second one.
    wait_for has_owner org.a11y.Bus || fail "the accessibility bus did not start (launcher: $(cat "$work/at-spi.log"))"
    switch_accessibility_on
    local bus
    bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
    server_pids+=("$(owner_pid "$bus" org.freedesktop.DBus)")
    # The registry is started by the accessibility bus on first use, outside the launcher.
    dbus-send --bus="$bus" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
        org.freedesktop.DBus.Peer.Ping >/dev/null || fail "the accessibility registry did not start"
    server_pids+=("$(owner_pid "$bus" org.a11y.atspi.Registry)")
}
