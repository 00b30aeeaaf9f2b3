#!/bin/sh
# The virtual machine's init: loads the sound modules step by step, runs the tests that each
# step allows, prints the verdict as its last line and powers the machine off.
export PATH=/bin:/usr/bin HOME=/tmp
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

failed=""
step() {  # name, gtest filter
  echo "== $1"
  /usr/bin/winmm_vm_test --gtest_filter="$2" || failed="$failed $1"
}
load() {
  for module in "$@"; do
    modprobe "$module" || failed="$failed modprobe-$module"
  done
}

# A sound card but no sequencer: the synthesizer alone.
load snd-aloop
step no-sequencer 'NoSequencer.*'
# The sequencer, its kernel-side Midi Through port and a virtual MIDI card.
load snd-seq-dummy snd-virmidi
step sequencer '-NoSequencer.*:NoAudio.*'
# The sequencer without a sound card: no audio output at all.
rmmod snd-aloop || failed="$failed rmmod-snd-aloop"
step no-audio 'NoAudio.*'

if [ -z "$failed" ]; then
  echo "MIDITEST-VM-RESULT: PASS"
else
  echo "MIDITEST-VM-RESULT: FAIL$failed"
fi
poweroff -f
