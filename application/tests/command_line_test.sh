#!/usr/bin/env bash
# The program's answers to its command line, where no display can be reached and the
# platform named cannot start: --help and --version are printed on standard output,
# status 0; any other argument is refused in one line on standard error that names
# it, status 2. Neither starts the platform, which would end the program with the
# platform's failure, status 1, as it does when there is no argument.
#   command_line_test.sh PROGRAM VERSION
set -uo pipefail
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"
program=$1 version=$2
export QT_QPA_PLATFORM=nosuchplatform

refused() { echo "zentravo: $1; see 'zentravo --help'"; }
help='Usage: zentravo'$'\n''*--help*--version*man zentravo'

passed=0 failed=0
# expect NAME STATUS STDOUT STDERR [ARGUMENT...]: given the arguments, the program
# ends with STATUS, having printed STDOUT and STDERR (patterns, each whole).
expect() {
  local name=$1 status=$2 stdout=$3 stderr=$4 got_stdout got_stderr got_status
  shift 4
  got_stdout=$("$program" "$@" </dev/null 2>"$session_folder/stderr")
  got_status=$?
  got_stderr=$(<"$session_folder/stderr")
  # shellcheck disable=SC2053  # the expectations are patterns
  if [[ $got_status == "$status" && $got_stdout == $stdout && $got_stderr == $stderr ]]; then
    passed=$((passed + 1))
  else
    printf 'FAIL: %s: status %s, standard output:\n%s\nstandard error:\n%s\n' \
      "$name" "$got_status" "$got_stdout" "$got_stderr" >&2
    failed=$((failed + 1))
  fi
}

# Qt's own warnings may come before the program's line that says why it cannot start.
expect "no argument: the platform starts" 1 "" '*zentravo: cannot start the platform "nosuchplatform"*'
expect "--help" 0 "$help" "" --help
expect "--version" 0 "zentravo $version" "" --version
expect "--help, then --version" 0 "$help" "" --help --version
expect "--version, then --help" 0 "zentravo $version" "" --version --help
expect "an unknown option" 2 "" "$(refused "unknown option '--verbose'")" --verbose
expect "a longer option than --help" 2 "" "$(refused "unknown option '--helpful'")" --helpful
expect "--version with a value" 2 "" "$(refused "unknown option '--version=2'")" --version=2
expect "an abbreviation" 2 "" "$(refused "unknown option '--vers'")" --vers
expect "a short option" 2 "" "$(refused "unknown option '-h'")" -h
expect "Qt's -platform" 2 "" "$(refused "unknown option '-platform'")" -platform offscreen
expect "Qt's -style" 2 "" "$(refused "unknown option '-style'")" -style Fusion
expect "a word" 2 "" "$(refused "unexpected argument 'key.bin'")" key.bin
expect "-" 2 "" "$(refused "unexpected argument '-'")" -
expect "--" 2 "" "$(refused "unknown option '--'")" --
expect "an empty argument" 2 "" "$(refused "unexpected argument ''")" ""
expect "a word after --help" 2 "" "$(refused "unexpected argument 'key.bin'")" --help key.bin
expect "a word before --version" 2 "" "$(refused "unexpected argument 'key.bin'")" key.bin --version
# The pattern's \\ is one backslash.
expect "a line break, escaped" 2 "" "$(refused "unexpected argument 'two\\\\012lines'")" $'two\nlines'

# An answer that cannot be written is said, status 1.
got=$("$program" --version 2>&1 >/dev/full)
status=$?
if [[ $status == 1 && $got == "zentravo: cannot write to standard output: No space left on device" ]]; then
  passed=$((passed + 1))
else
  echo "FAIL: --version to a full disk: status $status, standard error: $got" >&2
  failed=$((failed + 1))
fi

echo "command line: $passed passed, $failed failed"
((failed == 0))
