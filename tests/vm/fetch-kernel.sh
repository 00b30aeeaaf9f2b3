#!/usr/bin/env bash
# Debian's own kernel for the virtual machine, unpacked (never installed) into the build tree:
# the kernel image, the sound modules and their dependency list. The package is the one that
# linux-image-amd64 depends on today; once unpacked, the copy is kept and later runs reuse it.
#   fetch-kernel.sh DEST
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"  # depmod
dest=$1
[ -f "$dest/package" ] && exit 0

package=$(apt-cache depends linux-image-amd64 | awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }')
if [ -z "$package" ]; then
  echo "fetch-kernel: apt knows no kernel image behind linux-image-amd64 (run apt-get update)" >&2
  exit 1
fi

rm -rf "$dest"
work=$(mktemp -d "${dest%/}.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -q "$package" >/dev/null 2>&1) || {
  echo "fetch-kernel: apt-get download $package failed (run apt-get update)" >&2
  exit 1
}
dpkg -x "$work"/*.deb "$work/unpacked"
version=$(basename "$(find "$work/unpacked/lib/modules" -mindepth 1 -maxdepth 1 -type d | head -n 1)")

# Only what the machine boots and loads: the image and the sound modules.
mkdir -p "$work/kernel/lib/modules/$version/kernel"
mv "$work/unpacked/boot/vmlinuz-$version" "$work/kernel/vmlinuz"
mv "$work/unpacked/lib/modules/$version/kernel/sound" "$work/kernel/lib/modules/$version/kernel/"
cp "$work/unpacked/lib/modules/$version"/modules.{order,builtin,builtin.modinfo} "$work/kernel/lib/modules/$version/"
depmod -b "$work/kernel" "$version"
echo "$package" > "$work/kernel/package"
mv "$work/kernel" "$dest"
echo "fetch-kernel: $package ($version)"
