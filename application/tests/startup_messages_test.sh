#!/usr/bin/env bash
# What the program prints while Qt starts is what Qt prints for a plain Qt program
# (bare_qt_program.cpp), line for line: the plugin lines that QT_DEBUG_PLUGINS asks
# for, and what Qt says on the way to a start that succeeds, warnings too. Where the platform cannot start,
# Qt's lines that were asked for come first, and then the program's one line, in
# place of Qt's own words and its abort.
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

# Qt's plugin lines, from the first plugin looked for to the last one unloaded.
plain=$(messages_of "$bare" QT_DEBUG_PLUGINS=1)
ours=$(messages_of "$program" QT_DEBUG_PLUGINS=1)
echo "QT_DEBUG_PLUGINS=1: a plain Qt program prints $(($(wc -l <<<"$plain") - 1)) lines, the program $(($(wc -l <<<"$ours") - 1))"
outcome "with QT_DEBUG_PLUGINS=1 the program prints what a plain Qt program prints" same "$ours" "$plain"

# A start that succeeds after Qt's words on the way: a first platform that is not there,
# and no runtime folder named (of which Qt 6.4 warns).
plain=$(messages_of "$bare" "QT_QPA_PLATFORM=nosuchplatform;xcb XDG_RUNTIME_DIR=")
ours=$(messages_of "$program" "QT_QPA_PLATFORM=nosuchplatform;xcb XDG_RUNTIME_DIR=")
echo "a start with words on the way: a plain Qt program prints $(($(wc -l <<<"$plain") - 1)) lines"
outcome "a plain Qt program says nothing on the way: this case shows nothing" test "$(wc -l <<<"$plain")" -gt 1
outcome "what Qt says on the way to a start that succeeds is the plain Qt program's" same "$ours" "$plain"

# A platform that cannot start, with Qt's plugin lines asked for: the lines up to
# Qt's words of the failure, then the program's one line, and status 1.
plain=$(messages_of "$bare" "QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=nosuchplatform")
ours=$(messages_of "$program" "QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=nosuchplatform")
before_failure=$(sed '/Could not find the Qt platform plugin/,$d' <<<"$plain" | tail -n +2)
expected="status 1
$before_failure
zentravo: cannot start the platform \"nosuchplatform\": there is no such platform plugin; "
outcome "a platform that cannot start: Qt's plugin lines, then one line of the program's" \
  same "$(head -n -1 <<<"$ours")$(tail -n 1 <<<"$ours" | grep -o '^zentravo: .*no such platform plugin; ')" \
  "$(head -n -1 <<<"$expected")$(tail -n 1 <<<"$expected")"
outcome "a plain Qt program names the missing platform too: this case shows nothing" \
  grep -q 'Could not find the Qt platform plugin "nosuchplatform"' <<<"$plain"

echo "startup messages: $passed passed, $failed failed"
((failed == 0))
