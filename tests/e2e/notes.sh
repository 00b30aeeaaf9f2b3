# The main window's note buttons and error list as a person uses them, for the tests of a sound
# server that comes and goes. Sourced after the harness; needs window (the main window's id)
# and out (the evidence folder).

on01() { click_at "$window" 200 237; }
off01() { click_at "$window" 255 237; }
# Leaves in errors the error list's text, copied from the memo as a person would.
read_error_list() {
    click_at "$window" 160 60
    copy_by ctrl+a ctrl+c
    errors=$copied
}
# Records On 01 held for 1.3 seconds and released; leaves its level and pitch in level and pitch.
record_note() {
    record_start "$out/$1.raw"
    on01
    record_for 1.3
    off01
    record_for 0.8
    record_stop
    import -window root "$out/$1.png"
    read -r level pitch < <(measure_from_onset "$out/$1.raw" 0.1 0.8)
}
# Once the sound server is there (again): the note that failed while it was not is not played
# late, the next On 01 sounds at key 49 without a reset, and the error list, which held
# ERRORS, gets no new line. STEP names the evidence ("server-back").
check_sound_comes_back() {
    local step=$1 errors_before=$2
    record_start "$out/3-failed-note-not-replayed.raw"
    record_for 1.5
    record_stop
    read -r late _ < <(measure "$out/3-failed-note-not-replayed.raw" 0 1.5)
    log "$step, nothing clicked: $late dBFS"
    check "the failed note is not played late" within "$late" -400 -80
    record_note "4-$step"
    log "$step: On 01 $level dBFS at $pitch Hz"
    check "On 01 sounds without a reset" within "$level" -60 0
    check "at key 49" within "$pitch" 137.2 140.0
    read_error_list
    check "no new line in the error list" [ "$errors" = "$errors_before" ]
}
