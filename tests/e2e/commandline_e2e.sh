#!/usr/bin/env bash
# The real program's answers on the command line, as a person at a terminal meets them: each
# mistake is one line on stderr naming it, with exit status 2 and no window; no display is one
# line and exit status 1, without a core dump; help, version and the port list print and exit.
#   commandline_e2e.sh <program> <output folder>
set -euo pipefail
program=$1
out=$2
# shellcheck source=tests/harness/harness.sh
source "$(dirname "$0")/../harness/harness.sh"
begin_test "$out"
start_x

# One case a line: expected status | expected stderr, one line | expected stdout | environment
# and arguments, as the shell reads them. Expectations are extended regular expressions; an
# empty one expects nothing at all.
cases=(
    "2|^miditest: .*'bogus'.*--help||--bogus"
    "2|^miditest: .*'x'.*--help||-x"
    "2|^miditest: .*'-p'.*--help||-p"
    "2|^miditest: -p: '20:x'.*--help||-p 20:x"
    "2|^miditest: -p: .*empty.*--help||--port=20:0,,fluid"
    "2|^miditest: -p: '256'.*--help||-p 256"
    "2|^miditest: .*'stray'.*--help||stray"
    "2|^miditest: MIDITEST_PORT: '20:'.*--help||MIDITEST_PORT=20: :"
    "1|^miditest: cannot open a display||DISPLAY= WAYLAND_DISPLAY= :"
    "1|^miditest: cannot open a display \(DISPLAY=:98||DISPLAY=:98 :"
    "1|modprobe snd-seq||-l"
    "0||^Usage: miditest|--help"
    "0||^Usage: miditest|-h"
    "0||^miditest [0-9]+\.[0-9]+\.[0-9]+$|--version"
)
n=0
for entry in "${cases[@]}"; do
    IFS='|' read -r status errors output command <<<"$entry"
    n=$((n + 1))
    # A command that starts with VAR=... sets the environment; ":" ends it without arguments.
    read -r -a words <<<"$command"
    environment=()
    while [ "${#words[@]}" -gt 0 ] && [[ ${words[0]} == *=* && ${words[0]} != -* ]]; do
        environment+=("${words[0]}")
        words=("${words[@]:1}")
    done
    [ "${words[0]:-}" != : ] || words=()
    got=0
    env "${environment[@]}" timeout 20 "$program" "${words[@]}" >"$out/$n.out" 2>"$out/$n.err" </dev/null || got=$?
    log "$command: status $got; stderr: $(cat "$out/$n.err"); stdout: $(head -1 "$out/$n.out")"
    check "$command: exit status $status" [ "$got" -eq "$status" ]
    if [ -n "$errors" ]; then
        check "$command: one line on stderr" [ "$(wc -l <"$out/$n.err")" -eq 1 ]
        check "$command: stderr says why" grep -Eq "$errors" "$out/$n.err"
    else
        check "$command: nothing on stderr" [ ! -s "$out/$n.err" ]
    fi
    if [ -n "$output" ]; then
        check "$command: stdout" grep -Eq "$output" "$out/$n.out"
    else
        check "$command: nothing on stdout" [ ! -s "$out/$n.out" ]
    fi
done
check "no window was opened" gone 'MIDI Test'
finish_checks
