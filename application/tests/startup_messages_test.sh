#!/usr/bin/env bash
# What the program prints while Qt starts is what Qt prints for a plain Qt program
# (bare_qt_program.cpp), line for line and in Qt's order: the plugin lines that
# QT_DEBUG_PLUGINS asks for, what Qt says on the way to a start that succeeds, warnings
# too, the abort on a warning that QT_FATAL_WARNINGS makes fatal, and each line in the
# form that QT_MESSAGE_PATTERN asks for, with the thread that said it. Where the
# platform cannot start, Qt's lines come first, and then the program's one line, in
# place of Qt's fatal message and its abort.
#   startup_messages_test.sh PROGRAM BARE_QT_PROGRAM
set -uo pipefail
program=$(realpath "$1") bare=$(realpath "$2")
here=$(realpath "$(dirname "$0")")
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$here/../../testing/desktop_session.sh"

session_start_x_server
# Every desktop has one: the window is activated, and its first edit box focused.
session_start_window_manager

# The standard error of $1 started with the environment $2 (words of NAME=VALUE), its
# own folder, where Qt looks for plugins too, written as PROGRAM_FOLDER. A window
# that it shows is ended with a click on its button where the main window has
# "<-- Esci"; one that shows none must end by itself.
messages_of() {
  local started=$1 environment=$2 log=$session_folder/messages
  # shellcheck disable=SC2086  # the environment is words of NAME=VALUE
  env $environment "$started" </dev/null 2>"$log" &
  local pid=$!
  local tries window=
  for ((tries = 200; tries > 0; tries--)); do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) && break
    sleep 0.1
  done
  if [[ -n $window ]]; then
    session_window_geometry "$window"
    sleep 0.3
    xdotool mousemove "$((X + 24 + 44))" "$((Y + 296 + 12))" click 1
  fi
  local status=0
  timeout 10 tail --pid="$pid" -f /dev/null || kill "$pid"
  wait "$pid" || status=$?
  echo "status $status"
  local text
  # Qt looks for accessibility plugins when it first describes a widget, at a moment
  # that depends on how soon the click comes, in a plain Qt program as well: those
  # two lines are left out.
  text=$(grep -v '^qt.core.plugin.factoryloader: checking directory path ".*/accessible" \.\.\.$' "$log")
  printf '%s\n' "${text//"$(dirname "$started")"/PROGRAM_FOLDER}"
}

passed=0 failed=0
# Counts case $1 as passed when the command after it succeeds.
outcome() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $name" >&2
    failed=$((failed + 1))
  fi
}
same() {
  [[ $1 == "$2" ]] && return 0
  diff <(printf '%s\n' "$2") <(printf '%s\n' "$1") | head -n 20 >&2
  return 1
}

# Each line that QT_MESSAGE_PATTERN below makes, "PID:THREAD:TYPE:CATEGORY:MESSAGE", with
# the thread said as "main" or "other" (the main thread's number is the process's),
# since the numbers differ from run to run.
threads_named() {
  awk -F: '/^[0-9]+:[0-9]+:/ { thread = $1 == $2 ? "main" : "other"; sub(/^[0-9]+:[0-9]+:/, ""); $0 = thread ":" $0 } 1'
}
pattern='QT_MESSAGE_PATTERN=%{pid}:%{threadid}:%{type}:%{category}:%{message}'

# name | environment | what is expected: the plain Qt program's lines ("same"), or its
# lines up to its fatal message and then the program's one line ("failure")
cases=(
  "Qt's plugin lines, from the first plugin looked for to the last one unloaded|QT_DEBUG_PLUGINS=1|same"
  "words on the way to a start that succeeds: a first platform that is not there, and no runtime folder named|QT_QPA_PLATFORM=nosuchplatform;xcb XDG_RUNTIME_DIR=|same"
  "plugin lines and a warning together, in Qt's order|QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=nosuchplatform;xcb|same"
  "a warning made fatal: Qt prints it and aborts|QT_FATAL_WARNINGS=1 QT_QPA_PLATFORM=nosuchplatform;xcb|same"
  "a message pattern with each line's thread|$pattern QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=nosuchplatform;xcb|same"
  "a platform that cannot start, with Qt's plugin lines|QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=nosuchplatform|failure"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name environment expected <<<"$case"
  plain=$(messages_of "$bare" "$environment" | threads_named)
  ours=$(messages_of "$program" "$environment" | threads_named)
  echo "$name: a plain Qt program prints $(($(wc -l <<<"$plain") - 1)) lines, the program $(($(wc -l <<<"$ours") - 1))"
  # Each case shows something only if Qt says something in it.
  outcome "$name: a plain Qt program says something" test "$(wc -l <<<"$plain")" -gt 1
  if [[ $expected == same ]]; then
    outcome "$name: the program prints what a plain Qt program prints" same "$ours" "$plain"
    continue
  fi
  # Qt's lines up to its fatal message, then the program's line, and status 1. The
  # plugins there are, which end the line, are left out.
  before_failure=$(sed '/^This application failed to start/,$d' <<<"$plain" | tail -n +2)
  expected="status 1
$before_failure
zentravo: cannot start the platform \"nosuchplatform\": there is no such platform plugin; "
  outcome "$name: Qt's lines, then one line of the program's" \
    same "$(head -n -1 <<<"$ours")$(tail -n 1 <<<"$ours" | grep -o '^zentravo: .*no such platform plugin; ')" \
    "$(head -n -1 <<<"$expected")$(tail -n 1 <<<"$expected")"
  outcome "$name: a plain Qt program aborts on its fatal message" grep -qx 'status 134' <<<"$plain"
done

echo "startup messages: $passed passed, $failed failed"
((failed == 0))
