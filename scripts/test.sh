#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite under
# AddressSanitizer and UBSan (build-asan/), thirty seconds of fuzzing the processing
# command (build-fuzz/), the whole suite in the normal build (build/), and the
# start-up guard: the instructions that the normal build's program runs at start-up
# beyond those of a plain Qt program that shows the same pixels stay within a budget.
# Each suite runs its tests side by side, as many at once as the machine has
# processors: every test has its own servers and folders, and waits for what a loaded
# machine may show late. The fuzzing and the guard, which keep a processor busy, run
# beside a suite, whose tests mostly wait for windows, and the Debian package's builds
# beside everything; what they print comes after the suite's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh test

# The steps below run as a process group of their own (a new session, from setsid),
# which this shell ends however it is ended: Ctrl+C or SIGTERM reach every process of
# the suites, the fuzzing and the guard, whose tests then end the servers they started.
# Left alone, a job in the background ignores Ctrl+C, and SIGTERM reaches this shell.
if [[ -z ${ZENTRAVO_TEST_STEPS:-} ]]; then
  ZENTRAVO_TEST_STEPS=1 setsid "$0" <&0 &
  steps=$!  # no group's leader, so setsid makes this process the new group's
  # shellcheck disable=SC2317  # run by the trap, which shellcheck does not follow
  end_steps() {
    kill -TERM -- "-$steps" 2>/dev/null || return 0
    wait "$steps" 2>/dev/null || true
    # The group is empty once every test has ended its servers and gone.
    local tries
    for ((tries = 300; tries > 0; tries--)); do
      kill -0 -- "-$steps" 2>/dev/null || return 0
      sleep 0.1
    done
    echo "test: the steps had not ended 30 s after SIGTERM; killed" >&2
    kill -KILL -- "-$steps" 2>/dev/null || true
  }
  trap end_steps EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  status=0
  wait "$steps" || status=$?
  exit "$status"
fi
unset ZENTRAVO_TEST_STEPS
jobs=$(nproc)

# beside LOG COMMAND...: runs the command in the background, its output in the log LOG,
# while the suites run; end_beside LOG waits for it, shows its output and gives its
# status.
declare -A beside_pids=()
beside() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 &
  beside_pids[$log]=$!
}
end_beside() {
  local status=0
  wait "${beside_pids[$1]}" || status=$?
  cat "$1"
  return "$status"
}
status=0

# Line tables are all that a sanitizer's report or a backtrace needs; the full debugging
# information would cost a fifth of each build.
test_build=(-G Ninja -DZENTRAVO_BUILD_TESTS=ON -DZENTRAVO_WARNINGS_AS_ERRORS=ON
            "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# The two builds of the Debian package and the tests that read them (label deb) need
# nothing built here: they run from the start, from a build folder of their own, under
# the idle policy (SCHED_IDLE), so that they take only what the builds and the suites
# leave of the processors, however many compilers they start.
cmake -S . -B build-package "${test_build[@]}" >/dev/null
beside build-package/ctest.log chrt --idle 0 ctest --test-dir build-package -L deb --output-on-failure -j 2

cmake -S . -B build-asan "${test_build[@]}" -DZENTRAVO_SANITIZE=ON
cmake --build build-asan
beside build-fuzz/run.log fuzzing/run.sh 30
LSAN_OPTIONS="suppressions=$PWD/testing/lsan.supp" ctest --test-dir build-asan --output-on-failure -j "$jobs" ||
  status=1
end_beside build-fuzz/run.log || status=1
((status == 0)) || exit 1

# The benchmarks are built too: the guard's floor is one of them.
cmake -S . -B build "${test_build[@]}" -DZENTRAVO_BUILD_BENCHMARKS=ON
cmake --build build
beside build/guard.log benchmarks/run.sh guard build
ctest --test-dir build --output-on-failure -LE deb -j "$jobs" || status=1
end_beside build/guard.log || status=1
end_beside build-package/ctest.log || status=1
exit "$status"
