# Sound servers of a test's own, each with one output whose sound the test records. Source this
# file, call audio_begin, start one server, and record with record_start/record_stop:
#
#   . tests/audio/servers.sh
#   audio_begin "$work"        # private HOME, runtime and config folders under $work
#   start_pipewire             # or start_pulseaudio, start_jack, use_alsa_file
#   record_start "$work/out.raw"; ...; record_stop   # mono 32-bit float at 44.1 kHz
#   audio_end                  # stops everything started here, by pid (also from a trap)
#
# Every server runs in the folders audio_begin made and is stopped by its own pid. Starting a
# server sets MIDITEST_AUDIO to it, so that the program plays through that one alone.

audio_pids=()
audio_server=
record_pid=

audio_begin() {
    audio_dir=$1
    mkdir -p "$audio_dir/home" "$audio_dir/run" "$audio_dir/config" "$audio_dir/state"
    chmod 700 "$audio_dir/run"
    export HOME="$audio_dir/home" XDG_RUNTIME_DIR="$audio_dir/run"
    export XDG_CONFIG_HOME="$audio_dir/config" XDG_STATE_HOME="$audio_dir/state"
    unset DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE
    # No PulseAudio client of the test reaches, or autospawns, a server outside these folders
    # until the test starts its own: without this, the JACK server-loss test recorded a loud
    # noise instead of the note after the server came back.
    export PULSE_SERVER="unix:$audio_dir/no-pulse-server"
}

# Runs a server in the background and remembers its pid.
audio_spawn() {
    local log=$1
    shift
    "$@" >"$audio_dir/$log" 2>&1 &
    audio_pids+=($!)
}

audio_wait_for() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "audio: $what did not start" >&2
    return 1
}

start_pulseaudio() {
    audio_server=pulseaudio
    export MIDITEST_AUDIO=pulseaudio
    export PULSE_SERVER="unix:$audio_dir/run/pulse.sock"
    audio_spawn pulseaudio.log pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$audio_dir/run/pulse.sock" \
        --load="module-null-sink sink_name=miditest norewinds=1"
    audio_wait_for "pulseaudio" pactl info
}

# PipeWire with its session manager and its PulseAudio service, headless: no devices, no
# session bus, one null sink. An argument sets the graph's rate (PipeWire's default: 48 kHz).
start_pipewire() {
    audio_server=pipewire
    export MIDITEST_AUDIO=pipewire
    mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" \
        "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
    if [ -n "${1:-}" ]; then
        printf 'context.properties = {\n  default.clock.rate = %s\n  default.clock.allowed-rates = [ %s ]\n}\n' \
            "$1" "$1" >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/miditest-rate.conf"
    fi
    cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/miditest-sink.conf" <<'EOF'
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
EOF
    # After the defaults (50-*) and before they are applied (90-enable-all).
    cat >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/60-miditest-headless.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
EOF
    echo 'bluez_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/60-miditest-headless.lua"
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    audio_spawn pipewire.log pipewire
    audio_wait_for "pipewire" test -S "$XDG_RUNTIME_DIR/pipewire-0"
    audio_spawn wireplumber.log wireplumber
    audio_spawn pipewire-pulse.log pipewire-pulse
    audio_wait_for "pipewire-pulse" pactl info
    # The session manager has linked the sink once it is the default.
    audio_wait_for "wireplumber" bash -c 'pactl info | grep -q "Default Sink: miditest"'
}

# A JACK server with the dummy backend at 48 kHz, so that the synthesizer must follow a rate
# that is not its own; an argument sets another rate. Each playback port has a monitor port
# (system:monitor_N) that carries what the playback port receives, for the recorder.
start_jack() {
    audio_server=jack
    export MIDITEST_AUDIO=jack
    export JACK_DEFAULT_SERVER="miditest-$$"
    audio_spawn jackd.log jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "${1:-48000}" -p 256 -m
    audio_wait_for "jackd" jack_lsp system:monitor_1
}

# ALSA's default device as a file, written at the pace of real time (the null device has no
# clock): what the program plays from its open on lands in $audio_dir/alsa.raw (32-bit float
# stereo at 44.1 kHz, 352,800 bytes a second).
use_alsa_file() {
    audio_server=alsa
    export MIDITEST_AUDIO=alsa
    cat >"$audio_dir/alsa-file.conf" <<EOF
pcm.!default {
    type file
    slave.pcm { type null }
    file "|pv -q -L 352800 -B 4096 > $audio_dir/alsa.raw"
    format "raw"
}
EOF
    export ALSA_CONFIG_PATH="$audio_dir/alsa-file.conf"
}

# Records what the server plays into $1 (mono, 32-bit float, 44.1 kHz): from now on, or for
# the ALSA file, from the program's open on. While it runs, the recorder writes the samples as
# they arrive to $record_capture: raw 32-bit floats, $record_channels at $record_rate, or for
# JACK a WAV file of 32-bit integers (jack_rec's).
record_start() {
    record_file=$1
    record_capture="$record_file.capture"
    record_rate=44100
    record_channels=1
    case $audio_server in
    pulseaudio | pipewire)
        parec -d miditest.monitor --latency-msec=20 --format=float32le --rate=44100 --channels=1 --raw \
            "$record_capture" &
        ;;
    jack)
        record_rate=48000
        jack_rec -f "$record_capture" -d 600 -b 32 system:monitor_1 >"$audio_dir/jack_rec.log" 2>&1 &
        record_pid=$!
        # It records from the moment its port is connected to the monitor port.
        audio_wait_for "jack_rec" bash -c 'jack_lsp -c system:monitor_1 | grep -q "^[[:space:]]"'
        return
        ;;
    alsa)
        record_capture="$audio_dir/alsa.raw"
        record_channels=2
        return
        ;;
    esac
    record_pid=$!
    sleep 0.4
}

record_stop() {
    [ -z "$record_pid" ] || { kill "$record_pid" 2>/dev/null || true; wait "$record_pid" 2>/dev/null || true; }
    record_pid=
    local captured=(-t raw -e floating-point -b 32 -c "$record_channels" -r "$record_rate" "$record_capture")
    # jack_rec of JACK 1.9.21 (Debian 12) ends on a signal without writing the length of the
    # data into the WAV header: the data is read to the end of the file.
    [ "$audio_server" != jack ] || captured=(--ignore-length "$record_capture")
    sox "${captured[@]}" -t raw -e floating-point -b 32 -c 1 -r 44100 "$record_file" remix 1
    [ "$audio_server" = alsa ] || rm -f "$record_capture"
}

# Stops the server (for a test of the server going away), leaving the folders in place.
stop_server() {
    local pid
    for ((i = ${#audio_pids[@]} - 1; i >= 0; i--)); do
        pid=${audio_pids[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    audio_pids=()
}

audio_end() {
    [ -z "$record_pid" ] || { kill "$record_pid" 2>/dev/null || true; wait "$record_pid" 2>/dev/null || true; }
    record_pid=
    stop_server
    # A JACK server killed under its clients leaves its shared memory behind; the name is ours.
    [ "$audio_server" != jack ] || rm -f /dev/shm/*"$JACK_DEFAULT_SERVER"*
}
