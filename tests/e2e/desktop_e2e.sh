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
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"

main_caption='^Quorvane MIDI Test$'
help_caption='^Quorvane MIDI test help$'
first_line='Example: to select the instrument Electric Grand piano (program 02) on channel 1, send the command C1.'
# The document's last line of text; two empty paragraphs follow it.
last_line='This article may be reprinted in full, provided this notice is kept with it.'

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

start_main_window() {
    start_program "$out/program.log" "$program"
    find_window "$main_caption"
    window=$found
}

case "$mode" in
help)
    start_x
    start_window_manager
    start_pulseaudio
    start_main_window
    settled_shot "$out/main-window.png" "$window"
    keep_picture "$out/main-window.png" main-window.png

    # The output control (5,258, 326 by 25) drops its list down below the window, and Escape
    # takes it away: the window with the list is the README's picture of the list.
    read -r left top width height < <(frame_of "$window")
    below_window="$((width + 260))x120+${left}+$((top + height))"
    shot_below() { import -window root -crop "$below_window" +repage -strip "$1"; }
    shot_below "$out/below-before-list.png"
    list_down() { shot_below "$out/below-with-list.png" && different_look "$out/below-before-list.png" "$out/below-with-list.png"; }
    list_away() { shot_below "$out/below-after-list.png" && same_look "$out/below-before-list.png" "$out/below-after-list.png"; }
    click_at "$window" 168 270
    check "a click on the output control drops its list down" wait_for list_down
    settled_shot "$out/screen-with-list.png"
    convert "$out/screen-with-list.png" -crop "$((width + 260))x$((height + 120))+${left}+${top}" +repage -strip \
        "$out/output-list.png"
    keep_picture "$out/output-list.png" output-list.png
    xdotool key Escape
    check "Escape takes the list away" wait_for list_away
    click_at "$window" 55 194  # back into byte 00 (at 30,184 in the client area)
    copy_by ctrl+a ctrl+c
    check "byte 00 reads 090 again" [ "$copied" = "090" ]

    # The focus is in byte 00: Alt+X is no accelerator.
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

    # Back in the main window, Help disabled: Alt+H is no accelerator now. The dimmed button's
    # focus went on to the output control: byte 00 (at 30,184 in the client area) is clicked.
    xdotool windowactivate --sync "$window"
    wait_for is_active "$window" || fail "the main window did not come back"
    click_at "$window" 55 194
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
    export JACK_DEFAULT_SERVER="miditest-none-$$"
    printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' >"$work/alsa-none.conf"
    export ALSA_CONFIG_PATH="$work/alsa-none.conf"
    start_main_window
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
    check "the fourteen failures are listed" [ "$lines" -ge 14 ]
    check "the newest line is at the list's foot" [ "$lines_to_foot" -eq "$lines" ]
    ;;
small)
    screen_size=640x480x24 start_x
    start_window_manager
    start_main_window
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
    check "a click on its close button closes it" wait_for gone "$help_caption"
    ;;
*) fail "mode $mode" ;;
esac

close_and_wait "$window" "$app_pid"
check "the program ends with exit code 0" [ "$exit_status" -eq 0 ]
finish_checks
log "passed"
