#!/usr/bin/env bash
# The program keeps its memory to itself from its first line: while it runs, no process
# of its own user may open its memory (/proc/PID/mem, which debuggers read, as the same
# user's plain program shows it may), and a SIGSEGV leaves no core file where core
# files are allowed, as a plain program's SIGSEGV there shows they are. Run as root, the
# program and its reader run as root without root's capabilities, with the power any
# user has over its own processes and files alone: root with them reads any process.
# Skips (77) the core files where the system's pattern hands them to a handler.
#   private_memory_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"
export QT_QPA_PLATFORM=offscreen  # the window is not looked at: no display needed

# Runs the command as the user whose processes are watched: this one, or under root
# root with no capability, which still reaches the program wherever it was built (a
# user id of its own would not, in a build folder under /root).
as_user() { "$@"; }
if (($(id -u) == 0)); then
  as_user() { setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all -- "$@"; }
fi
# Each in a folder of its own: a core file is never written over one already there.
cores=$session_folder/cores
mkdir -m 0777 "$cores" "$cores/plain" "$cores/program"

# Started by as_user: starts $1 in the folder $2/program with core files allowed, and
# the same user's plain program beside it in $2/plain; reports on standard output, in one line each,
# whether the plain program's memory opened ("plain: open"), whether the program's
# stayed open ("program: open"), closed within ten seconds ("program: closed") or the
# program ended first ("program: gone"); then sends the program SIGSEGV, and the plain
# program too, and reports the program's status.
# shellcheck disable=SC2016  # expanded by the shell that as_user starts
watcher='
set -u
ulimit -c unlimited 2>/dev/null || echo "limit: fixed"
(cd "$2/plain" && exec sleep 60) & plain=$!
(cd "$2/program" && exec "$1" </dev/null 2>"$3") & program=$!
if { exec 3<"/proc/$plain/mem"; } 2>/dev/null; then echo "plain: open"; exec 3<&-; else echo "plain: closed"; fi
state=open
for ((tries = 100; tries > 0; tries--)); do
  kill -0 "$program" 2>/dev/null || { state=gone; break; }
  { exec 3<"/proc/$program/mem"; } 2>/dev/null || { state=closed; break; }
  exec 3<&-
  sleep 0.1
done
echo "program: $state"
kill -SEGV "$program" "$plain" 2>/dev/null
wait "$plain"
status=0
wait "$program" || status=$?
echo "program: status $status"
exit 0
'
report=$(as_user bash -c "$watcher" watcher "$program" "$cores" "$cores/program.log")
program_errors() { cat "$cores/program.log"; }

grep -qx 'plain: open' <<<"$report" || fail "the user's plain program's memory did not open either: $report"
grep -qx 'program: gone' <<<"$report" && fail "the program ended by itself: $(program_errors)"
grep -qx 'program: closed' <<<"$report" ||
  fail "a process of the program's own user could still open its memory after 10 s: $(program_errors)"
# Under AddressSanitizer, which takes SIGSEGV to report it and then ends the program.
grep -qx 'program: status 139' <<<"$report" || grep -q 'AddressSanitizer:DEADLYSIGNAL' "$cores/program.log" ||
  fail "SIGSEGV did not end the program: $report; $(program_errors)"

# Where the kernel puts a core file: a pattern without a folder means the process's
# own folder; one that starts with | hands it to a program, such as systemd-coredump.
pattern=$(</proc/sys/kernel/core_pattern)
if [[ $pattern == '|'* ]]; then
  echo "SKIP: the core pattern hands core files to ${pattern%% *}, whose store this test does not read;" \
    "the program's memory is private, which that handler honours too"
  exit 77
fi
if [[ $pattern == /* ]]; then
  echo "SKIP: the core pattern writes core files into $(dirname "$pattern"), shared with other processes"
  exit 77
fi
if grep -qx 'limit: fixed' <<<"$report"; then
  echo "SKIP: core files are not allowed here: the hard limit is 0"
  exit 77
fi
left() { find "$cores/$1" -mindepth 1 -maxdepth 1 -printf '%f (%s bytes) '; }
[[ -n $(left plain) ]] || { echo "SKIP: core files are not written here (pattern '$pattern'): the plain program's SIGSEGV left none"; exit 77; }
[[ -z $(left program) ]] || fail "the program's SIGSEGV left a core file: $(left program)"
echo "SIGSEGV: the plain program left $(left plain)and the program nothing"
