# shellcheck shell=bash
# Sound servers of the test's own, in its session's folders, each with one output whose sound
# the test records, and the recordings' measures. Starting a server sets MIDITEST_AUDIO to it,
# so that the program plays through that one alone.
#   start_pulseaudio [SOCKET] | start_pipewire [RATE] | start_jack [RATE] | use_alsa_file
#   record_start FILE; ...; record_stop      FILE: mono 32-bit float samples at 44.1 kHz
#   measure FILE FROM TO, measure_from_onset FILE FROM TO   with the recordingprobe in $probe
#   stop_sound_server                        stops the server alone (it goes away)

sound_server=
sound_pids=()

start_sound_process() {
    spawn "$work/$1.log" "${@:2}"
    sound_pids+=("$spawned")
}

# PulseAudio with a null sink "miditest", on a socket of the runtime folder or as given, and
# any further modules given.
# shellcheck disable=SC2120
start_pulseaudio() {
    local socket=${1:-$XDG_RUNTIME_DIR/pulse.sock}
    sound_server=pulseaudio
    export MIDITEST_AUDIO=pulseaudio PULSE_SERVER="unix:$socket"
    start_sound_process pulseaudio "$harness/pulseaudio-server" "$socket" "${@:2}"
    wait_for pactl info || fail "pulseaudio did not start"
}

# PipeWire with its session manager and its PulseAudio service, headless: no devices, no
# session bus, one null sink. An argument sets the graph's rate (PipeWire's default: 48 kHz).
start_pipewire() {
    sound_server=pipewire
    export MIDITEST_AUDIO=pipewire
    mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" \
        "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
    if [ -n "${1:-}" ]; then
        printf 'context.properties = {\n  default.clock.rate = %s\n  default.clock.allowed-rates = [ %s ]\n}\n' \
            "$1" "$1" >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/miditest-rate.conf"
    fi
    cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/miditest-sink.conf" <<'CONF'
context.objects = [
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = "miditest"
      node.description = "MIDI Test null sink"
      media.class = Audio/Sink
      audio.position = [ FL FR ]
      monitor.channel-volumes = true
      object.linger = true
    }
  }
]
CONF
    # After the defaults (50-*) and before they are applied (90-enable-all).
    cat >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/60-miditest-headless.lua" <<'CONF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
CONF
    echo 'bluez_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/60-miditest-headless.lua"
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    start_sound_process pipewire pipewire
    wait_for test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "pipewire did not start"
    start_sound_process wireplumber wireplumber
    start_sound_process pipewire-pulse pipewire-pulse
    wait_for pactl info || fail "pipewire-pulse did not start"
    # The session manager has linked the sink once it is the default.
    wait_for default_sink_is_ours || fail "wireplumber did not make the null sink the default"
}
default_sink_is_ours() { [ "$(pactl get-default-sink)" = miditest ]; }

# A JACK server with the dummy backend at 48 kHz, so that the synthesizer must follow a rate
# that is not its own; an argument sets another rate. Each playback port has a monitor port
# (system:monitor_N) that carries what the playback port receives, for the recorder.
start_jack() {
    sound_server=jack
    export MIDITEST_AUDIO=jack JACK_DEFAULT_SERVER="miditest-$$"
    start_sound_process jackd jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "${1:-48000}" -p 256 -m
    wait_for jack_lsp system:monitor_1 || fail "jackd did not start"
    at_exit remove_jack_shared_memory
}
# A JACK server killed under its clients leaves its shared memory behind; the name is ours.
remove_jack_shared_memory() { rm -f /dev/shm/*"$JACK_DEFAULT_SERVER"*; }

# ALSA's default device as a file, written at the pace of real time (the null device has no
# clock): what the program plays from its open on lands in $work/alsa.raw (32-bit float
# stereo at 44.1 kHz, 352,800 bytes a second).
use_alsa_file() {
    sound_server=alsa
    export MIDITEST_AUDIO=alsa
    cat >"$work/alsa-file.conf" <<CONF
pcm.!default {
    type file
    slave.pcm { type null }
    file "|pv -q -L 352800 -B 4096 > $work/alsa.raw"
    format "raw"
}
CONF
    export ALSA_CONFIG_PATH="$work/alsa-file.conf"
}

# Stops the server (for a test of the server going away), leaving its folders in place.
stop_sound_server() {
    local i
    for ((i = ${#sound_pids[@]} - 1; i >= 0; i--)); do stop_processes "${sound_pids[i]}"; done
    sound_pids=()
}

# Records what the server plays into $1 (mono, 32-bit float, 44.1 kHz) from the moment the
# recorder takes the sound, which it returns at, or for the ALSA file, from the program's open
# on. While it runs, the recorder writes the samples as they arrive to $record_capture: raw
# 32-bit floats, $record_channels at $record_rate, or for JACK a WAV file of 32-bit integers
# (jack_rec's).
record_start() {
    record_file=$1
    record_capture="$record_file.capture"
    record_rate=44100
    record_channels=1
    record_pid=
    case $sound_server in
    pulseaudio | pipewire)
        spawn "$work/parec.log" parec -d miditest.monitor --latency-msec=20 --format=float32le --rate=44100 \
            --channels=1 --raw "$record_capture"
        record_pid=$spawned
        wait_for test -s "$record_capture" || fail "the recorder took no sound"
        ;;
    jack)
        record_rate=48000
        spawn "$work/jack_rec.log" jack_rec -f "$record_capture" -d 600 -b 32 system:monitor_1
        record_pid=$spawned
        # It records from the moment its port is connected to the monitor port.
        wait_for monitor_recorded || fail "jack_rec did not connect"
        ;;
    alsa)
        record_capture="$work/alsa.raw"
        record_channels=2
        ;;
    esac
}
monitor_recorded() { jack_lsp -c system:monitor_1 | grep -q '^[[:space:]]'; }

# How many seconds of sound the recorder has written so far.
recorded_seconds() {
    awk -v bytes="$(stat -c %s "$record_capture" 2>/dev/null || echo 0)" -v rate="$record_rate" \
        -v channels="$record_channels" 'BEGIN {print bytes / 4 / channels / rate}'
}
# Waits until the recording holds that many seconds more than now: a step's sound recorded for
# as long as it lasts, however slowly the recorder runs (up to ten seconds longer).
record_for() {
    local until
    until=$(awk -v now="$(recorded_seconds)" -v more="$1" 'BEGIN {print now + more}')
    wait_up_to "$(awk -v s="$1" 'BEGIN {print s + 10}')" recorded_at_least "$until" \
        || fail "the recorder fell behind: $(recorded_seconds) of $until seconds recorded"
}
recorded_at_least() { awk -v have="$(recorded_seconds)" -v want="$1" 'BEGIN {exit !(have >= want)}'; }

record_stop() {
    [ -z "$record_pid" ] || stop_processes "$record_pid"
    record_pid=
    local captured=(-t raw -e floating-point -b 32 -c "$record_channels" -r "$record_rate" "$record_capture")
    # jack_rec of JACK 1.9.21 (Debian 12) ends on a signal without writing the length of the
    # data into the WAV header: the data is read to the end of the file.
    [ "$sound_server" != jack ] || captured=(--ignore-length "$record_capture")
    sox "${captured[@]}" -t raw -e floating-point -b 32 -c 1 -r 44100 "$record_file" remix 1
    [ "$sound_server" = alsa ] || rm -f "$record_capture"
}

# Level (dBFS) and pitch (Hz) of a recording between two times in seconds: from its start, or
# from the note's onset (its first sample above -60 dBFS). A recording in which nothing
# sounded measures "-200 0", which no check of a note passes.
measure() { "$probe" "$1" "$2" "$3"; }
measure_from_onset() { "$probe" --from-onset "$1" "$2" "$3" || echo "-200 0"; }
