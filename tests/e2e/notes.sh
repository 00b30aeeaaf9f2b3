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
