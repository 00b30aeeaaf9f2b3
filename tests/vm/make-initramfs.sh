#!/usr/bin/env bash
# The virtual machine's whole file system, as an initramfs: static busybox, the given test
# program with every library it links and loads, the ALSA tools that watch it from the other
# side, ALSA's configuration, the soundfont, the sound modules the tests load, and the init
# script.
#   make-initramfs.sh KERNEL_DIR INIT_SCRIPT OUTPUT PROGRAM [LIBRARY...]
# LIBRARY: a library the program loads at run time, by the name it loads it by, or by its path
# (a toolkit's plugin), where it is then copied to.
set -euo pipefail
kernel=$1 init=$2 output=$3 program=$4
shift 4

root=$(mktemp -d "${output}.root.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{bin,usr/bin,dev,proc,sys,tmp,etc,lib/modules}

# busybox must be static: the machine has no libraries of its own before /init runs. The
# applets are links to it (never a link named busybox over the binary itself).
busybox=$(command -v busybox)
if ldd "$busybox" >/dev/null 2>&1; then
  echo "make-initramfs: $busybox is not static (install busybox-static)" >&2
  exit 1
fi
cp "$busybox" "$root/bin/busybox"
for applet in sh mount modprobe rmmod poweroff cat echo ls sleep; do
  ln -s busybox "$root/bin/$applet"
done

# Programs and libraries with the libraries they link, at the paths the dynamic loader looks in.
copy_libraries_of() {
  ldd "$1" | grep -o '/[^ ]*' | while read -r library; do
    mkdir -p "$root$(dirname "$library")"
    [ -e "$root$library" ] || cp -L "$library" "$root$library"
  done
}
copy_with_libraries() {
  strip --strip-debug -o "$2" "$1"
  copy_libraries_of "$1"
}
copy_with_libraries "$program" "$root/usr/bin/$(basename "$program")"
for name in "$@"; do
  if [[ $name == /* ]]; then
    mkdir -p "$root$(dirname "$name")"
    cp -L "$name" "$root$name"
    copy_libraries_of "$name"
    continue
  fi
  # awk reads to the end: leaving at the first match would end ldconfig with SIGPIPE, a failure
  # under pipefail.
  library=$(/sbin/ldconfig -p | awk -v name="$name" '$1 == name && /x86-64/ && !found {print $NF; found = 1}')
  [ -n "$library" ] || { echo "make-initramfs: no library $name on this system" >&2; exit 1; }
  mkdir -p "$root$(dirname "$library")"
  cp -L "$library" "$root$library"
  copy_libraries_of "$library"
done
for tool in aseqdump aconnect arecord; do
  copy_with_libraries "$(command -v "$tool")" "$root/usr/bin/$tool"
done

# ALSA: without alsa.conf no device opens; the card's default PCM (dmix) needs the cards, pcm
# and ctl definitions and the audio group.
mkdir -p "$root/usr/share/alsa"
cp -r /usr/share/alsa/alsa.conf /usr/share/alsa/cards /usr/share/alsa/pcm /usr/share/alsa/ctl "$root/usr/share/alsa/"
printf 'root:x:0:0:root:/tmp:/bin/sh\n' > "$root/etc/passwd"
printf 'root:x:0:\naudio:x:29:root\n' > "$root/etc/group"

mkdir -p "$root/usr/share/sounds/sf2"
cp -L /usr/share/sounds/sf2/TimGM6mb.sf2 "$root/usr/share/sounds/sf2/"

# The modules the tests load, with everything modules.dep says they need.
version=$(basename "$(find "$kernel/lib/modules" -mindepth 1 -maxdepth 1 -type d)")
modules="$kernel/lib/modules/$version"
mkdir -p "$root/lib/modules/$version"
cp "$modules/modules.dep" "$root/lib/modules/$version/"
for module in snd-aloop snd-seq-dummy snd-virmidi; do
  line=$(grep -E "(^|/)$module\.ko:" "$modules/modules.dep") || {
    echo "make-initramfs: $version has no module $module" >&2
    exit 1
  }
  for file in ${line/:/}; do
    mkdir -p "$root/lib/modules/$version/$(dirname "$file")"
    cp "$modules/$file" "$root/lib/modules/$version/$file"
  done
done

install -m 755 "$init" "$root/init"
(cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) > "$output"
