#!/usr/bin/env bash
# Debian's own kernel for the virtual machine, unpacked (never installed) into the build tree:
# the kernel image, the sound modules and their dependency list, laid out as DEST/vmlinuz and
# DEST/lib/modules/VERSION. The packages are the one that linux-image-amd64 depends on today
# and the parts it depends on in turn: Debian 12 and 13 ship the image and its modules in that
# one package (under /boot and /lib/modules, or /usr/lib/modules), Debian testing splits them
# into linux-binary-* (the image, in /usr/lib/modules/VERSION), linux-modules-* and
# linux-base-* (the lists of modules). Modules that come compressed with xz (Debian 13 on) are
# decompressed, as the machine's busybox loads them as they are. Once unpacked, the copy is
# kept and later runs reuse it.
#   fetch-kernel.sh DEST
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"  # depmod
dest=$1
[ -f "$dest/package" ] && exit 0

# The kernel packages among a package's dependencies.
kernel_parts() {
  apt-cache depends "$1" | awk '$1 ~ /^\|?Depends:$/ && $2 ~ /^linux-(image|binary|modules|base)-/ { print $2 }'
}
package=$(kernel_parts linux-image-amd64 | grep -m1 '^linux-image-') || {
  echo "fetch-kernel: apt knows no kernel image behind linux-image-amd64 (run apt-get update)" >&2
  exit 1
}
packages=()
pending=("$package")
while [ ${#pending[@]} -gt 0 ]; do
  next=${pending[0]}
  pending=("${pending[@]:1}")
  [[ " ${packages[*]} " == *" $next "* ]] && continue
  packages+=("$next")
  mapfile -t -O ${#pending[@]} pending < <(kernel_parts "$next")
done

rm -rf "$dest"
work=$(mktemp -d "${dest%/}.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -q "${packages[@]}" >/dev/null 2>&1) || {
  echo "fetch-kernel: apt-get download ${packages[*]} failed (run apt-get update)" >&2
  exit 1
}
for deb in "$work"/*.deb; do dpkg -x "$deb" "$work/unpacked"; done

sound=$(find "$work/unpacked" -path '*/modules/*/kernel/sound' -type d | head -n 1)
if [ -z "$sound" ]; then
  echo "fetch-kernel: ${packages[*]} hold no sound modules" >&2
  exit 1
fi
modules=${sound%/kernel/sound}
version=$(basename "$modules")
image=$(find "$work/unpacked" -type f \( -path "*/boot/vmlinuz-$version" -o -path "*/modules/$version/vmlinuz" \) | head -n 1)
if [ -z "$image" ]; then
  echo "fetch-kernel: ${packages[*]} hold no kernel image for $version" >&2
  exit 1
fi

# Only what the machine boots and loads: the image and the sound modules.
mkdir -p "$work/kernel/lib/modules/$version/kernel"
mv "$image" "$work/kernel/vmlinuz"
mv "$sound" "$work/kernel/lib/modules/$version/kernel/"
cp "$modules"/modules.{order,builtin,builtin.modinfo} "$work/kernel/lib/modules/$version/"
find "$work/kernel/lib/modules" -name '*.ko.xz' -exec xz -d {} +
compressed=$(find "$work/kernel/lib/modules" -name '*.ko.*' | head -n 1)
if [ -n "$compressed" ]; then
  echo "fetch-kernel: $compressed is compressed in a way this script does not decompress" >&2
  exit 1
fi
depmod -b "$work/kernel" "$version"
echo "${packages[*]}" > "$work/kernel/package"
mv "$work/kernel" "$dest"
echo "fetch-kernel: ${packages[*]} ($version)"
