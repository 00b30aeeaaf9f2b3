# A desktop of the test's own: an Xvfb screen with openbox managing its windows. Source this
# file, call desktop_begin, and desktop_end when done (also from a trap); both servers are
# stopped by their pids.
#   desktop_begin <folder>   exports DISPLAY; openbox is ready when it returns

desktop_begin() {
    local folder=$1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
    desktop_x_pid=$!
    for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.05; done
    [ -s "$folder/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(cat "$folder/display")"
    unset QT_QPA_PLATFORM
    # A window mapped while the window manager is still starting may never be managed or
    # shown: openbox runs its start-up command once it is ready.
    openbox --sm-disable --startup "touch $folder/openbox-ready" >/dev/null 2>&1 &
    desktop_wm_pid=$!
    for _ in $(seq 200); do [ -e "$folder/openbox-ready" ] && return 0; sleep 0.05; done
    echo "openbox did not start" >&2
    return 1
}

desktop_end() {
    local pid
    for pid in ${desktop_wm_pid:-} ${desktop_x_pid:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    desktop_wm_pid=
    desktop_x_pid=
}
