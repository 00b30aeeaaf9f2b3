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
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
started=$(date +%s)
begin_test "$out"

if [ "$(id -u)" -ne 0 ]; then
    log "skipped: making a Debian root and chrooting into it needs root"
    exit 77
fi

# Mounts are made only inside private mount namespaces (in_root), so they end with the
# processes that use them, also when a step fails; the session's folder, which holds the root,
# is deleted only when nothing is mounted below it.
root=$work/root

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
# A mirror that lags behind or is frozen (a company's mirror, say) serves a Release file past
# its validity date, which apt refuses by default; the root accepts it, as the person behind
# that mirror installing the package would have to.
apt_valid_until=Acquire::Check-Valid-Until=false
log "making a Debian $VERSION_CODENAME root from ${sources[*]}"
unshare --mount --propagation private -- \
    mmdebstrap --variant=apt --aptopt="$apt_valid_until" --skip=cleanup/apt/lists "$VERSION_CODENAME" "$root" \
    "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 || fail "mmdebstrap (see mmdebstrap.log)"
log "root made: $(du -sh --one-file-system "$root" | cut -f1)"

# The package, installed with apt from its file.
cp "$deb" "$root/tmp/"
package_file=/tmp/$(basename "$deb")
"${in_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o "$apt_valid_until" \
    --no-install-recommends "$package_file" >"$out/install.log" 2>&1 || fail "apt-get install (see install.log)"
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
start_x
start_window_manager
start_pulseaudio "$root$session/pulse.sock"

# The program in the root, with nothing of this machine's environment but the display.
start_program "$out/program.log" "${in_root[@]}" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$session" PULSE_SERVER="unix:$session/pulse.sock" miditest
find_window '^Quorvane MIDI Test$'
window=$found
log "the main window is up"
settled_shot "$out/started.png"

# On 01: the note of key 49 (138.6 Hz) on the null sink.
record_start "$out/on01.raw"
click_at "$window" 200 237
record_for 1.5
record_stop
read -r level pitch < <(measure_from_onset "$out/on01.raw" 0.3 1.3)
log "On 01: $level dBFS, $pitch Hz"
check "On 01 sounds" within "$level" -60 0
check "On 01 at key 49 (138.6 Hz)" within "$pitch" 134.5 142.5

# Off 01 and close from the window manager: exit code 0.
click_at "$window" 255 237
close_and_wait "$window" "$app_pid"
check "the program ends with exit code 0" [ "$exit_status" -eq 0 ]
stop_all_processes
rm -rf "${root:?}$session"

# Purged: none of its files, no record of it, and nothing anywhere that names it.
"${in_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o "$apt_valid_until" "$package" \
    >"$out/purge.log" 2>&1 || fail "apt-get purge (see purge.log)"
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
finish_checks
log "fresh system passed"
