#!/usr/bin/env bash
# The built-in synthesizer through one sound server of the test's own, on the service's real
# path to it: On 01 is recorded at the pitch of key 49 as the system's soundfont sounds it
# (138.6 Hz with TimGM6mb) above -60 dBFS, and after Off 01 the note dies away to silence; asked
# with MIDITEST_DEBUG=1, the service names the server it plays on. The recording, the calls'
# answers and the service's debug log stay in the output folder.
#   backend_test.sh <server> <midiplay> <recordingprobe> <referencepitch> <output folder>
# server: pulseaudio, pipewire (natively), pipewire-192k (natively, on a graph faster than the
# synthesizer renders), pipewire-pulse (through its PulseAudio service), jack, jack-192k (a
# JACK server faster than the synthesizer renders: not used, so the open finds no output) or
# alsa.
set -euo pipefail
backend=$1
midiplay=$2
probe=$3
reference=$4
out=$5
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"

case $backend in
pulseaudio) start_pulseaudio ;;
pipewire) start_pipewire ;;
pipewire-192k) start_pipewire 192000 ;;
pipewire-pulse)
    start_pipewire
    export MIDITEST_AUDIO=pulseaudio
    ;;
jack) start_jack ;;
jack-192k) start_jack 192000 ;;
alsa) use_alsa_file ;;
*) echo "unknown backend $backend" >&2; exit 2 ;;
esac

MIDITEST_DEBUG=1 "$midiplay" open close >/dev/null 2>"$out/debuglog.txt"
cat "$out/debuglog.txt"
if [ "$backend" = jack-192k ]; then
    "$midiplay" open msg=0x00803191 close >"$out/calls.txt" 2>"$out/stderr.txt"
    cat "$out/calls.txt"
    check "the output opens (a server it can play on may come)" \
        awk 'NR == 1 && $1 == "open" && $2 == 0 {found = 1} END {exit !found}' "$out/calls.txt"
    check "On 01 answers 67: no output the synthesizer can play in tune on" \
        awk 'NR == 2 && $1 ~ /^msg/ && $2 == 67 {found = 1} END {exit !found}' "$out/calls.txt"
    check "nothing on the terminal" [ ! -s "$out/stderr.txt" ]
    check "the debug log gives the server's rate as the reason" grep -q '^miditest: audio: jack declined: .*192000 Hz' "$out/debuglog.txt"
    finish_checks
    exit
fi
check "the debug log names $MIDITEST_AUDIO as the output that plays, alone tried" \
    bash -c "grep -q '^miditest: audio: $MIDITEST_AUDIO plays at [0-9]* Hz' '$out/debuglog.txt' &&
        [ \$(grep -c '^miditest: audio: ' '$out/debuglog.txt') -eq 1 ]"

record_start "$out/recording.raw"
"$midiplay" open volume=0xFFFFFFFF msg=0x00803191 sleep=1.0 msg=0x00003181 sleep=3.0 close \
    >"$out/calls.txt" 2>"$out/stderr.txt" &
play_pid=$!
# While the stream plays, PipeWire's PulseAudio service lists it, with the API it came by.
stream_listed() { pactl list sink-inputs | grep -q 'application.name = "MIDI Test"'; }
case $backend in
pipewire*)
    wait_for stream_listed || true
    pactl list sink-inputs >"$out/sink-inputs.txt"
    ;;
esac
wait "$play_pid"
record_stop
cat "$out/calls.txt"

check "every call answers 0" awk '$2 != 0 {exit 1}' "$out/calls.txt"
check "five calls made" [ "$(wc -l <"$out/calls.txt")" -eq 5 ]
check "nothing on the terminal" [ ! -s "$out/stderr.txt" ]
case $backend in
pipewire | pipewire-192k)
    check "a native PipeWire stream" bash -c "grep -q 'application.name = \"MIDI Test\"' '$out/sink-inputs.txt' &&
        ! grep -q 'client.api = \"pipewire-pulse\"' '$out/sink-inputs.txt'"
    ;;
pipewire-pulse)
    check "a stream through PipeWire's PulseAudio service" grep -q 'client.api = "pipewire-pulse"' "$out/sink-inputs.txt"
    ;;
esac
read -r level pitch < <(measure_from_onset "$out/recording.raw" 0.1 0.9)
read -r tail _ < <("$probe" --from-onset "$out/recording.raw" 3.1 3.4 || echo "0 0")
echo "$backend: note $level dBFS at $pitch Hz, after Off 01 $tail dBFS"
check "On 01 sounds" within "$level" -60 0
key49=$("$reference" 0 49)
check "On 01 at key 49 ($key49 Hz)" within "$pitch" "$(awk -v f="$key49" 'BEGIN {print f * 0.99}')" \
    "$(awk -v f="$key49" 'BEGIN {print f * 1.01}')"
check "silence after Off 01" within "$tail" -400 -80

# A native PipeWire stream plays silence on at its quantum through pauses between notes, so
# that the next note needs no wait for the graph; after two minutes of silence it pauses, and
# the next message starts it again.
if [ "$backend" = pipewire ]; then
    MIDITEST_DEBUG=1 "$midiplay" open msg=0x00803191 sleep=0.3 msg=0x00003181 sleep=124.0 \
        msg=0x00803191 sleep=0.5 close >"$out/pause-calls.txt" 2>"$out/pause-debuglog.txt" &
    play_pid=$!
    stream_corked() { LC_ALL=C pactl list sink-inputs | grep -q 'Corked: yes'; }
    stream_playing() { LC_ALL=C pactl list sink-inputs | grep -q 'Corked: no'; }
    sleep 40
    stream_playing && played_on=yes || played_on=no
    wait_up_to 90 stream_corked && corked=yes || corked=no
    wait "$play_pid"
    cat "$out/pause-debuglog.txt"
    check "the stream plays on through 40 s of silence" [ "$played_on" = yes ]
    check "the stream pauses after two minutes of silence" [ "$corked" = yes ]
    check "the debug log tells of the pause and of the stream playing again" \
        bash -c "grep -q '^miditest: audio: pipewire paused' '$out/pause-debuglog.txt' &&
            grep -q '^miditest: audio: pipewire plays again' '$out/pause-debuglog.txt'"
    check "the note after the pause answers 0" awk 'NR == 4 && $2 == 0 {found = 1} END {exit !found}' \
        "$out/pause-calls.txt"
fi
finish_checks
