#!/usr/bin/env bash
# Runs a test program on Qt's offscreen platform in a session of its own, whatever
# the caller's shell exports.
#   offscreen.sh PROGRAM [ARGUMENT...]
set -euo pipefail
# shellcheck source=desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/desktop_session.sh"
export QT_QPA_PLATFORM=offscreen
status=0
"$@" || status=$?
exit "$status"
