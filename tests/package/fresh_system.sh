#!/usr/bin/env bash
# The Debian package on a system that never saw the build: a clean Debian root made from the
# package sources this machine's apt uses, the package installed there with apt (its Depends
# alone, no Recommends), the program started there on an X server with a PulseAudio null sink
# (both servers run outside the root, so that the root holds only what the package brought),
# its window and the test note checked, and the package purged without a trace.
# Every step is listed in steps.txt in the output folder; any failed check fails the run.
# Needs root (for chroot and mounts) and the network; exits 77 (skipped) without root.
#   fresh_system.sh <package.deb> <recordingprobe> <output folder>
set -euo pipefail
deb=$(realpath "$1")
probe=$(realpath "$2")
out=$3
rm -rf "$out"
mkdir -p "$out"
started=$(date +%s)

log() { echo "$*" | tee -a "$out/steps.txt"; }
fail() { log "FAILED: $*"; exit 1; }
failures=0
check() { local what=$1; shift; if "$@"; then log "ok: $what"; else log "FAILED: $what"; failures=$((failures + 1)); fi; }
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN {exit !(v >= lo && v <= hi)}'; }

if [ "$(id -u)" -ne 0 ]; then
    log "skipped: making a Debian root and chrooting into it needs root"
    exit 77
fi

work=$(mktemp -d /tmp/fresh-debian.XXXXXX)
root=$work/root
# Mounts are made only inside private mount namespaces (in_root), so they end with the
# processes that use them, also when a step fails; the root is deleted only when nothing is
# mounted below it.
cleanup() {
    for pid in ${rec_pid:-} ${app_pid:-} ${wm_pid:-} ${pulse_pid:-} ${x_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if findmnt -rn -o TARGET | grep -qF "$work"; then
        echo "fresh_system: mounts left below $work, not deleting it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT

# "${in_root[@]}" command...: runs the command in the root, with /proc and /dev mounted in a
# mount namespace of its own. The command takes over the process, so that the pid of a
# background in_root is the command's.
in_root=(unshare --mount --propagation private -- sh -c '
    root=$1; shift
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && exec chroot "$root" "$@"
' in_root "$root")

# The root: Debian's essential packages and apt, from the sources apt uses here.
. /etc/os-release
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -qv '^[[:space:]]*\(#\|$\)' "$file" && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || fail "no apt sources on this machine"
log "making a Debian $VERSION_CODENAME root from ${sources[*]}"
unshare --mount --propagation private -- \
    mmdebstrap --variant=apt --skip=cleanup/apt/lists "$VERSION_CODENAME" "$root" "${sources[@]}" \
    >"$out/mmdebstrap.log" 2>&1 || fail "mmdebstrap (see mmdebstrap.log)"
log "root made: $(du -sh --one-file-system "$root" | cut -f1)"

# The package, installed with apt from its file.
cp "$deb" "$root/tmp/"
package_file=/tmp/$(basename "$deb")
"${in_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$package_file" \
    >"$out/install.log" 2>&1 || fail "apt-get install (see install.log)"
rm "$root$package_file"
log "installed with $(grep -c '^Setting up' "$out/install.log") packages; root now $(du -sh --one-file-system "$root" | cut -f1)"
package=$(dpkg-deb -f "$deb" Package)
"${in_root[@]}" dpkg-query -L "$package" >"$out/package-files.txt"
state=$("${in_root[@]}" dpkg-query -W -f='${db:Status-Status}' "$package")
check "package installed" [ "$state" = installed ]
for path in /usr/bin/miditest /usr/share/applications/miditest.desktop /usr/share/man/man1/miditest.1.gz \
            "/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.gz"; do
    check "installs $path" grep -qx "$path" "$out/package-files.txt"
done
check "installs AppStream metadata" grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' "$out/package-files.txt"
check "installs hicolor icons" grep -q '^/usr/share/icons/hicolor/.*/apps/miditest\.png$' "$out/package-files.txt"
"${in_root[@]}" ldd /usr/bin/miditest >"$out/ldd.txt" 2>&1 || true
check "every library of the program is installed" bash -c "grep -q '=> /' '$out/ldd.txt' && ! grep -q 'not found' '$out/ldd.txt'"

# The servers, outside the root: an X server with a window manager and a PulseAudio daemon
# whose socket is in the root's /run, where the program finds it.
session=/run/session
mkdir -m 700 "$root$session"
display_file=$work/display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
x_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
[ -s "$display_file" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$display_file")"
wm_ready=$work/wm-ready
openbox --sm-disable --startup "touch $wm_ready" >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 200); do [ -e "$wm_ready" ] && break; sleep 0.05; done
[ -e "$wm_ready" ] || fail "openbox did not start"
export PULSE_SERVER="unix:$root$session/pulse.sock" HOME=$work XDG_RUNTIME_DIR=$work
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$root$session/pulse.sock" \
    --load="module-null-sink sink_name=rec norewinds=1" >"$out/pulseaudio.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null 2>&1 || fail "pulseaudio did not start"

# The program in the root, with nothing of this machine's environment but the display.
"${in_root[@]}" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$session" PULSE_SERVER="unix:$session/pulse.sock" miditest \
    >"$out/program.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvane MIDI Test$' | head -1) || true
[ -n "$window" ] || fail "the main window did not appear (see program.log)"
log "the main window is up"
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5
import -window root "$out/started.png"

# On 01: the note of key 49 (138.6 Hz) on the null sink.
parec -d rec.monitor --latency-msec=20 --format=float32le --rate=44100 --channels=1 --raw "$out/on01.raw" &
rec_pid=$!
sleep 0.3
xdotool mousemove --window "$window" --sync 200 237 click 1
sleep 1.5
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null || true; rec_pid=
read -r level pitch < <("$probe" "$out/on01.raw" 0.6 1.6)
log "On 01: $level dBFS, $pitch Hz"
check "On 01 sounds" within "$level" -60 0
check "On 01 at key 49 (138.6 Hz)" within "$pitch" 134.5 142.5

# Off 01 and close from the window manager: exit code 0.
xdotool mousemove --window "$window" --sync 255 237 click 1
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app_pid" || status=$?
app_pid=
check "the program ends with exit code 0" [ "$status" -eq 0 ]
for pid in $pulse_pid $wm_pid $x_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
pulse_pid= wm_pid= x_pid=
rm -rf "${root:?}$session"

# Purged: none of its files, no record of it, and nothing anywhere that names it.
"${in_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >"$out/purge.log" 2>&1 \
    || fail "apt-get purge (see purge.log)"
left=()
while read -r path; do
    [ -d "$root$path" ] && continue  # a directory that other packages' files still share
    if [ -e "$root$path" ] || [ -L "$root$path" ]; then left+=("$path"); fi
done <"$out/package-files.txt"
check "no file of the package left (${left[*]:-none})" [ ${#left[@]} -eq 0 ]
check "dpkg no longer lists the package" bash -c "! grep -q '^Package: $package\$' '$root/var/lib/dpkg/status'"
find "$root" -xdev \( -path "$root/proc" -o -path "$root/dev" \) -prune -o -name "*$package*" -print \
    | sed "s|^$root||" >"$out/named-after-it.txt"
named=$(paste -sd' ' "$out/named-after-it.txt")
check "no path named after it (${named:-none})" [ -z "$named" ]
# The package manager's own records and logs name every package it has handled.
grep -rlF "$package" "$root/etc" "$root/usr" "$root/var" | sed "s|^$root||" \
    | grep -Ev '^/var/(lib/dpkg|lib/apt|cache/apt|log)/' >"$out/mentions-it.txt" || true
mentions=$(paste -sd' ' "$out/mentions-it.txt")
check "no file mentions it (${mentions:-none})" [ -z "$mentions" ]

log "took $(($(date +%s) - started)) s"
[ "$failures" -eq 0 ] || fail "$failures checks"
log "fresh system passed"
