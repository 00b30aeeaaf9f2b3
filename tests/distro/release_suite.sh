#!/usr/bin/env bash
# The project on another Debian release, as a new user there meets it: a root of that release
# made with mmdebstrap from the suites this machine's apt uses, a clone of the checkout's
# committed state in it, scripts/setup, the normal build and its ctest run inside.
#   release_suite.sh <release> <output folder>      (trixie, testing, ...)
# The root runs in a mount namespace of its own with the root bind-mounted onto itself, so
# that the tests that make roots or mounts of their own (the package test, the virtual
# machine) work inside it, and with a /dev/shm of its own: this machine's JACK servers leave
# their registry and metadata database there, which another release's JACK cannot read. A base root of the release and the packages that setup downloads
# are kept between runs in $MIDITEST_DISTRO_CACHE (default /var/cache/miditest-distro); the
# base root is made again once it is a week old.
# Needs root and the network; exits 77 (skipped) without root.
set -euo pipefail
release=$1
out=$(realpath -m "$2")
checkout=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
cache=${MIDITEST_DISTRO_CACHE:-/var/cache/miditest-distro}
rm -rf "$out"
mkdir -p "$out"
started=$(date +%s)

# shellcheck source=tests/harness/checks.sh
source "$(dirname "$0")/../harness/checks.sh"
log_to "$out/steps.txt"

if [ "$(id -u)" -ne 0 ]; then
    log "skipped: making a Debian root and chrooting into it needs root"
    exit 77
fi

# The Debian archive this machine's apt reads, and its security archive: the first URI of
# each among the apt sources, in either format.
archive_uris() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && cat "$file"
    done | awk '/^[[:space:]]*deb[[:space:]]/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; break } }
               /^[[:space:]]*URIs:/ { for (i = 2; i <= NF; i++) print $i }'
}
mirror=$(archive_uris | grep -v -- '-security' | grep -m1 '/debian/\?$') || fail "no Debian archive among the apt sources"
security=$(archive_uris | grep -m1 -- '/debian-security/\?$') || security=
sources=$out/sources.list
echo "deb ${mirror%/} $release main" >"$sources"
# A stable release has its updates and security suites; testing and unstable have none to add,
# and a mirror of theirs that lags behind serves a Release file past its validity date, which
# apt then refuses: their roots accept it (the root tests the project, it ships nothing).
apt_options=()
case $release in testing | unstable | sid) apt_options=(--aptopt='Acquire::Check-Valid-Until "false"') ;; *)
    echo "deb ${mirror%/} $release-updates main" >>"$sources"
    [ -z "$security" ] || echo "deb ${security%/} $release-security main" >>"$sources" ;;
esac

mkdir -p "$cache/archives-$release/partial"
base=$cache/$release-base.tar
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
    log "making a base root of $release from $mirror"
    unshare --mount --propagation private -- mmdebstrap --variant=apt --format=tar --include=ca-certificates,git \
        "${apt_options[@]}" --skip=cleanup/apt/lists "$release" "$base.new" "$sources" >"$out/mmdebstrap.log" 2>&1 \
        || fail "mmdebstrap (see mmdebstrap.log)"
    mv "$base.new" "$base"
fi

work=$(mktemp -d /var/tmp/miditest-distro.XXXXXX)
root=$work/root
cleanup() {
    if findmnt -rn -o TARGET | grep -qF "$work"; then
        echo "release_suite: mounts left below $work, not deleting it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT
mkdir "$root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks "$checkout" "$root/src/miditest"
log "$release root with $(git -C "$checkout" log -1 --format='%h %s')"
grep -h '^PRETTY_NAME' "$root/etc/os-release" | tee -a "$out/steps.txt"

# Inside: setup, the normal build and its ctest; their output is in suite.log, the ctest logs
# are copied out afterwards.
inside='set -eu
cd /src/miditest
echo "== setup"; scripts/setup tests
echo "== build"; cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
echo "== ctest"; ctest --test-dir build --output-on-failure -j "$(nproc)"'
status=0
unshare --mount --propagation private -- sh -c '
    root=$1 archives=$2; shift 2
    mount --bind "$root" "$root" &&
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount -t sysfs sys "$root/sys" &&
    mount -t tmpfs tmpfs "$root/dev/shm" &&
    mount -t tmpfs tmpfs "$root/tmp" && mount -t tmpfs tmpfs "$root/run" &&
    mount --bind "$archives" "$root/var/cache/apt/archives" &&
    exec chroot "$root" "$@"
' release_suite "$root" "$cache/archives-$release" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 CI="${CI:-}" bash -c "$inside" \
    >"$out/suite.log" 2>&1 || status=$?
cp -r "$root/src/miditest/build/Testing/Temporary" "$out/ctest" 2>/dev/null || true
grep -E '^[0-9]+% tests passed|tests failed out of|^[[:space:]]+[0-9]+ - ' "$out/suite.log" | tee -a "$out/steps.txt" || true
log "took $(($(date +%s) - started)) s"
[ "$status" -eq 0 ] || fail "the suite on $release (exit $status, see suite.log)"
log "$release passed"
