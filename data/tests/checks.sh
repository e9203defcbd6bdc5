# shellcheck shell=bash
# Sourced by the packaging tests: a scratch folder that is removed at exit, and failures
# (record_failure) that are counted rather than fatal, so that one run reports every
# fault it finds.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

record_failure() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Ends the test: status 1 after any failure, otherwise the summary line $1.
finish() {
  if ((failures > 0)); then exit 1; fi
  echo "$1"
}
