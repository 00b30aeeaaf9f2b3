#!/usr/bin/env bash
# How the program's windows behave on a desktop, under openbox on a private X server, driven by
# real keys and clicks and read from outside (the window manager's properties, the clipboard,
# screenshots):
#   help    the help window comes up in front and active, and its view takes the keys: Ctrl+End
#           and Ctrl+Home show the document's ends, Shift+Down with Ctrl+C copies the first
#           line; Alt with a key that is no accelerator types nothing, also while Help is
#           disabled. With a sound server, so that the main window reads O.K.; the pictures of
#           both windows are left in the pictures folder when given (and changed only when the
#           windows look different, not for a caret's blink).
#   errors  with no sound server and no ALSA device every call fails: after fourteen failures
#           the error list shows its newest line.
#   small   on a 640 x 480 screen the help window is made to fit: its frame lies inside the
#           screen, and a click on its close button closes it.
# Every wait is for the state checked, up to a bound. Screenshots and the checks made are left
# in the output folder.
#   desktop_e2e.sh <program> help|errors|small <output folder> [<pictures folder>]
set -euo pipefail
program=$1
mode=$2
out=$3
pictures=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
source "$here/private_desktop.sh"

log() { echo "$*" | tee -a "$out/checks.txt"; }
failures=0
check() { local what=$1; shift; if "$@"; then log "ok: $what"; else log "FAILED: $what"; failures=$((failures + 1)); fi; }

main_caption='^Quorvane MIDI Test$'
help_caption='^Quorvane MIDI test help$'
first_line='Example: to select the instrument Electric Grand piano (program 02) on channel 1, send the command C1.'
# The document's last line of text; two empty paragraphs follow it.
last_line='This article may be reprinted in full, provided this notice is kept with it.'

active_window() { echo $(($(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'))); }
is_active() { [ "$(active_window)" -eq "$1" ]; }
top_window() { echo $(($(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //'))); }
# The window's frame on screen, "left top width height": its client area and the extents of
# the frame that openbox put around it.
frame_of() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '= '; }
# Waits for a window of the caption to be mapped, framed and active, and leaves its id in found.
find_window() {
    found=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1) || true
    [ -n "$found" ] || fail "no window $1 appeared"
    wait_for framed "$found" || fail "window $1 was not framed"
    wait_for is_active "$found" || true
}
click_at() { xdotool mousemove --window "$1" --sync "$2" "$3" click 1; }

# Leaves in copied what keys make the program copy. An xclip holds the clipboard with a marker
# until the program takes it over, which ends that xclip; waits up to ten seconds for it.
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
copy_by() {
    local holder _
    printf 'nothing copied' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    holder=$!
    server_pids+=("$holder")
    wait_for clipboard_holds 'nothing copied' || fail "xclip did not take the clipboard"
    xdotool key --clearmodifiers "$@"
    for _ in $(seq 200); do kill -0 "$holder" 2>/dev/null || break; sleep 0.05; done
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    forget "$holder"
    copied=$(xclip -o -selection clipboard 2>/dev/null) || true
}

# A screenshot of a window with its frame once it has been painted: taken until two in a row
# look the same but for a caret's blink, up to a bound.
caret_pixels=60
same_look() { [ "$(compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true)" -le "$caret_pixels" ]; }
different_look() { ! same_look "$@"; }
settled_shot() {
    local file=$1 left top width height _
    read -r left top width height < <(frame_of "$2")
    import -window root -crop "${width}x${height}+${left}+${top}" +repage -strip "$file"
    for _ in $(seq 50); do
        sleep 0.1
        import -window root -crop "${width}x${height}+${left}+${top}" +repage -strip "$file.next.png"
        if same_look "$file" "$file.next.png"; then rm "$file.next.png"; return 0; fi
        mv "$file.next.png" "$file"
    done
    fail "$file: the window kept changing"
}
# Keeps a picture for the README, replacing the one there only when the window looks different.
keep_picture() {
    [ -n "$pictures" ] || return 0
    mkdir -p "$pictures"
    if [ -e "$pictures/$2" ] && same_look "$1" "$pictures/$2"; then
        log "picture $2 unchanged"
    else
        cp "$1" "$pictures/$2"
        log "picture $2 written"
    fi
}

start_program() {
    "$program" >"$out/program.log" 2>&1 &
    app_pid=$!
    server_pids+=("$app_pid")
    find_window "$main_caption"
    window=$found
}

case "$mode" in
help)
    start_x
    start_window_manager
    start_audio
    start_program
    settled_shot "$out/main-window.png" "$window"
    keep_picture "$out/main-window.png" main-window.png

    # The focus is in byte 00, its text 090 selected: Alt+X is no accelerator.
    xdotool key --clearmodifiers alt+x
    copy_by ctrl+a ctrl+c
    log "byte 00 after Alt+X: '$copied'"
    check "Alt+X types nothing into byte 00" [ "$copied" = "090" ]

    # "Help" sits at 285,225 (46 by 25) in the window's client area.
    click_at "$window" 308 237
    find_window "$help_caption"
    help=$found
    check "the help window is active" is_active "$help"
    check "the help window is in front" [ "$(top_window)" -eq "$help" ]
    settled_shot "$out/help-window.png" "$help"
    keep_picture "$out/help-window.png" help-window.png

    copy_by shift+Down ctrl+c
    log "Shift+Down, Ctrl+C copied '$copied'"
    check "Shift+Down, Ctrl+C copies the first line" [ "$copied" = "$first_line" ]
    copy_by ctrl+End shift+Up shift+Up shift+Home ctrl+c
    log "Ctrl+End, Shift+Up twice, Shift+Home, Ctrl+C copied '$copied'"
    check "Ctrl+End goes to the end, after the last line" [ "$copied" = "$last_line" ]
    settled_shot "$out/help-end.png" "$help"
    check "Ctrl+End scrolls the view" different_look "$out/help-window.png" "$out/help-end.png"
    copy_by ctrl+Home shift+End ctrl+c
    log "Ctrl+Home, Shift+End, Ctrl+C copied '$copied'"
    check "Ctrl+Home goes to the first line" [ "$copied" = "$first_line" ]
    xdotool key --clearmodifiers ctrl+Home
    settled_shot "$out/help-home.png" "$help"
    check "Ctrl+Home shows the top again" same_look "$out/help-window.png" "$out/help-home.png"

    # Back in the main window, Help disabled: Alt+H is no accelerator now.
    xdotool windowactivate --sync "$window"
    wait_for is_active "$window" || fail "the main window did not come back"
    xdotool key --clearmodifiers alt+h
    copy_by ctrl+a ctrl+c
    log "byte 00 after Alt+H: '$copied'"
    check "Alt+H types nothing while Help is disabled" [ "$copied" = "090" ]
    check "one help window" [ "$(xdotool search --onlyvisible --name "$help_caption" | wc -l)" -eq 1 ]
    ;;
errors)
    start_x
    start_window_manager
    # No sound server and an ALSA default device that does not open: every call fails.
    export PULSE_SERVER="unix:$work/no-pulse-server" JACK_DEFAULT_SERVER="miditest-none-$$"
    printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' >"$work/alsa-none.conf"
    export ALSA_CONFIG_PATH="$work/alsa-none.conf"
    start_program
    # "On 01" sits at 175,225 (51 by 25); the error list at 5,10 (326 by 106).
    xdotool mousemove --window "$window" --sync 200 237 click --repeat 14 --delay 100 1
    settled_shot "$out/fourteen-failures.png" "$window"
    # The line at the list's foot: a click there puts the caret in it, and the text from the
    # start to the caret tells which line it is.
    click_at "$window" 60 110
    copy_by ctrl+shift+Home ctrl+c
    lines_to_foot=$(awk 'END {print NR}' <<<"$copied")
    copy_by ctrl+a ctrl+c
    echo "$copied" >"$out/error-list.txt"
    lines=$(awk 'END {print NR}' <<<"$copied")
    log "the error list has $lines lines; the one at its foot is line $lines_to_foot"
    check "fourteen failures and those of the start are listed" [ "$lines" -ge 15 ]
    check "the newest line is at the list's foot" [ "$lines_to_foot" -eq "$lines" ]
    ;;
small)
    screen_size=640x480x24 start_x
    start_window_manager
    start_program
    click_at "$window" 308 237
    find_window "$help_caption"
    help=$found
    settled_shot "$out/help-window.png" "$help"
    import -window root "$out/screen.png"
    read -r left top width height < <(frame_of "$help")
    log "help window's frame: ${width}x${height} at $left,$top"
    check "the frame lies inside the screen" \
        bash -c "[ $left -ge 0 ] && [ $top -ge 0 ] && [ $((left + width)) -le 640 ] && [ $((top + height)) -le 480 ]"
    # openbox's close button is the title bar's last, at its right end.
    read -r _ _ title _ < <(xprop -id "$help" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    xdotool mousemove --sync $((left + width - 12)) $((top + title / 2)) click 1
    help_gone() { ! xdotool search --onlyvisible --name "$help_caption" >/dev/null 2>&1; }
    check "a click on its close button closes it" wait_for help_gone
    ;;
*) fail "mode $mode" ;;
esac

close_and_wait "$window" "$app_pid"
check "the program ends with exit code 0" [ "$exit_status" -eq 0 ]
[ "$failures" -eq 0 ] || fail "$failures checks"
log "passed"
