#!/usr/bin/env bash
# Boots Debian's kernel under QEMU (software emulation) with an initramfs holding the tests,
# shows the machine's console and passes when the machine reports that every test passed.
#   run-vm.sh KERNEL_DIR WORK_DIR TEST_PROGRAM [LIBRARY...]
# LIBRARY: a library the test program loads at run time, by its name (libfluidsynth.so.3) or
# by its path (the toolkit's platform plugin).
set -euo pipefail
here=$(dirname "$0")
kernel=$1 work=$2 program=$3
shift 3
mkdir -p "$work"
"$here/make-initramfs.sh" "$kernel" "$here/init.sh" "$work/initramfs.cpio" "$program" "$@"

console="$work/console.log"
vm=""
stop_vm() { [ -z "$vm" ] || kill "$vm" 2>/dev/null || true; }
trap stop_vm EXIT
trap 'stop_vm; exit 1' INT TERM
# rdrand seeds the kernel's random numbers at once; without it the first process that asks
# for random bytes waits seconds for entropy. panic=-1 with -no-reboot ends a broken boot at
# once instead of hanging.
timeout 280 qemu-system-x86_64 -accel tcg -cpu qemu64,+rdrand -m 512 -nodefaults -nic none \
  -nographic -no-reboot -serial stdio -monitor none \
  -kernel "$kernel/vmlinuz" -initrd "$work/initramfs.cpio" \
  -append 'console=ttyS0 quiet panic=-1' </dev/null >"$console" 2>&1 &
vm=$!
status=0
wait "$vm" || status=$?
vm=""
tr -d '\r' <"$console"
if [ "$status" -ne 0 ]; then
  echo "run-vm: qemu ended with status $status" >&2
  exit 1
fi
grep -qx 'MIDITEST-VM-RESULT: PASS' <(tr -d '\r' <"$console")
