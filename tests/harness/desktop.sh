# shellcheck shell=bash
# A private desktop: an X server or a Wayland compositor, a window manager, and a D-Bus session
# with its accessibility bus; and what a test does with the windows on it, each step waiting,
# up to a bound, for the state it needs.

# An X server with one 1024 x 768 screen, or as screen_size says (640x480x24, say); extra
# arguments go to Xvfb (-dpi 192, say).
# shellcheck disable=SC2120
start_x() {
    Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768x24}" -nolisten tcp "$@" 3>"$work/display" 2>/dev/null &
    track $!
    wait_for test -s "$work/display" || fail "Xvfb did not start"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}

# openbox runs its start-up command once it is ready: a window mapped before may never be shown.
start_window_manager() {
    spawn "$work/openbox.log" openbox --sm-disable --startup "touch $work/openbox-ready"
    wait_for test -e "$work/openbox-ready" || fail "openbox did not start"
}

# weston's headless backend drawing in memory, with XWayland for X clients; screenshots are
# taken through its debug protocol. weston listens on the X display itself and starts XWayland
# for the first X client. Its X socket goes where every X server's goes, in a folder that the
# first X server of the machine makes.
start_wayland() {
    [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
    spawn /dev/null weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --xwayland \
        --socket=wayland-e2e --idle-time=0 --debug --log="$work/weston.log"
    weston_pid=$spawned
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
# Once an X client has connected, XWayland runs as weston's child. It inherits weston's blocked
# signals, SIGTERM among them, and ends with weston: the session stops it after weston, by its
# pid. (weston 10 logged that pid, weston 14 no longer does.)
xwayland_pid() { ps -o pid=,comm= --ppid "$weston_pid" | awk '$2 == "Xwayland" {print $1; found = 1} END {exit !found}'; }
track_xwayland() {
    wait_for xwayland_pid || fail "no XWayland runs under weston (pid $weston_pid)"
    track_ending_with "$(xwayland_pid)" "$weston_pid"
}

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
    track $!
    wait_for test -s "$work/session-bus" || fail "the D-Bus session did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/session-bus")
    export DBUS_SESSION_BUS_ADDRESS
    # The launcher's option that switched accessibility on is gone from at-spi2-core 2.62: it is
    # switched on through the launcher's status property instead, which every release has. The
    # desktop settings the launcher would write that to stay in memory.
    spawn "$work/at-spi.log" env GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately
    # Asked before the launcher owns its name, the session bus would start a second one.
    wait_for has_owner org.a11y.Bus || fail "the accessibility bus did not start (launcher: $(cat "$work/at-spi.log"))"
    switch_accessibility_on
    local bus
    bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
    track "$(owner_pid "$bus" org.freedesktop.DBus)"
    # The registry is started by the accessibility bus on first use, outside the launcher.
    dbus-send --bus="$bus" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
        org.freedesktop.DBus.Peer.Ping >/dev/null || fail "the accessibility registry did not start"
    track "$(owner_pid "$bus" org.a11y.atspi.Registry)"
}

# Starts the program with its output in LOG, tracked; its pid in app_pid.
start_program() {
    local log=$1
    shift
    spawn "$log" "$@"
    app_pid=$spawned
}

active_window() { echo $(($(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'))); }
is_active() { [ "$(active_window)" -eq "$1" ]; }
# The window on top, the last of the window manager's stacking list (bottom to top).
top_window() { echo $(($(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //'))); }
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '= '; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
# Waits up to twenty seconds for a window of the caption (a regular expression) to be mapped,
# then for the window manager to frame it and make it active, and leaves its id in found.
find_window() {
    found=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1) || true
    [ -n "$found" ] || fail "no window $1 appeared"
    wait_for framed "$found" || fail "window $1 was not framed"
    wait_for is_active "$found" || true
}
# Where the window's client area is on the screen: "left top".
window_origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'; }
# The window's frame on screen, "left top width height": its client area and the extents of
# the frame that the window manager put around it.
frame_of() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
# A click at a point of the window's client area.
click_at() { xdotool mousemove --window "$1" --sync "$2" "$3" click 1; }

# Closes a window from the window manager (Alt+F4) and waits up to thirty seconds for its
# program, given by pid, to end: its exit code is left in exit_status.
close_and_wait() {
    timeout 10 xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
    wait_for_exit "$2" 30
}

# Leaves in copied what keys make the program copy. An xclip holds the clipboard with a marker
# until the program takes it over, which ends that xclip; waits up to ten seconds for it. Keys
# that copy nothing leave copied empty, once the ten seconds have passed.
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
copy_by() {
    local holder
    printf 'nothing copied' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    holder=$!
    track "$holder"
    wait_for clipboard_holds 'nothing copied' || fail "xclip did not take the clipboard"
    xdotool key --clearmodifiers "$@"
    wait_for ended "$holder" || true
    stop_processes "$holder"
    copied=$(xclip -o -selection clipboard 2>/dev/null) || true
}

# A screenshot of the screen, or of a window with its frame.
screenshot() {
    if [ $# -eq 1 ]; then
        import -window root "$1"
    else
        local left top width height
        read -r left top width height < <(frame_of "$2")
        import -window root -crop "${width}x${height}+${left}+${top}" +repage -strip "$1"
    fi
}
# Whether two pictures look the same but for a caret's blink.
same_look() {
    local changed
    changed=$("$harness/../differing_pixels.sh" "$1" "$2" 5%) && awk -v n="$changed" 'BEGIN {exit !(n <= 60)}'
}
different_look() { ! same_look "$@"; }
# A screenshot, as screenshot takes it, once the screen has been painted: taken until two in a
# row look the same, up to five seconds.
settled_shot() {
    local file=$1 _
    screenshot "$@"
    for _ in $(seq 50); do
        sleep 0.1
        screenshot "$file.next.png" "${@:2}"
        if same_look "$file" "$file.next.png"; then rm "$file.next.png"; return 0; fi
        mv "$file.next.png" "$file"
    done
    fail "$file: the screen kept changing"
}
