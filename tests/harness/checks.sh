# shellcheck shell=bash
# Checks and waits of a test script. Each check is listed as it is made, on the terminal and,
# once log_to names one, in a file of the output folder; a failed check lets the script go on
# and counts, fail ends it at once.
#   check "what is so" command...     passes when the command succeeds
#   finish_checks                     ends the script failing when any check failed
#   wait_for command...               waits up to ten seconds for the command to succeed
#   wait_up_to SECONDS command...     the same with another bound

failures=0
checks_log=/dev/null

log_to() { checks_log=$1; }
log() { echo "$*" | tee -a "$checks_log"; }
fail() {
    log "FAILED: $*" >&2
    exit 1
}

check() {
    local what=$1
    shift
    if "$@"; then
        log "ok: $what"
    else
        log "FAILED: $what"
        failures=$((failures + 1))
    fi
}
finish_checks() { [ "$failures" -eq 0 ] || fail "$failures checks"; }

# Whether a number (a decimal fraction, say) lies between two others, both included.
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN {exit !(v >= lo && v <= hi)}'; }

# The clock in microseconds; the digits alone, whatever the locale's decimal point.
microseconds() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# Runs the command, its output discarded, every 50 ms until it succeeds or the seconds (a
# decimal fraction too) have passed; succeeds when it did. The bound counts from the first
# try, however long the tries take.
wait_up_to() {
    local deadline
    deadline=$(($(microseconds) + $(awk -v s="$1" 'BEGIN {printf "%d", s * 1000000}')))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(microseconds)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
wait_for() { wait_up_to 10 "$@"; }
