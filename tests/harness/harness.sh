# shellcheck shell=bash
# The harness of the test scripts, sourced by each:
#   checks.sh    checks listed as they are made, failing, waiting for a state within a bound
#   session.sh   private folders, processes tracked and stopped by pid when the script exits
#   desktop.sh   a private X server or Wayland compositor, window manager and accessibility
#                bus, and the windows on them
#   sound.sh     private sound servers, the recorder and the recordings' measures
#
#   source "$(dirname "$0")/../harness/harness.sh"
#   begin_test "$out"; start_x; start_window_manager; start_pulseaudio ...

harness=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/harness/checks.sh
source "$harness/checks.sh"
# shellcheck source=tests/harness/session.sh
source "$harness/session.sh"
# shellcheck source=tests/harness/desktop.sh
source "$harness/desktop.sh"
# shellcheck source=tests/harness/sound.sh
source "$harness/sound.sh"

# A test's start: its evidence folder OUT made anew, a private session, the checks listed in
# OUT/steps.txt.
begin_test() {
    rm -rf "$1"
    mkdir -p "$1"
    begin_session
    log_to "$1/steps.txt"
}
