#!/usr/bin/env bash
# Builds this working tree for other architectures that Debian builds the package on,
# and runs there, under qemu's user-mode emulator, the tests that the package's build
# runs (dh_auto_test in debian/rules): the core's unit tests, among them a written
# example key file whose outputs are fixed, the offscreen Qt suites, and the
# real-window tests on a private Xvfb (this machine's X server and tools; only the
# programs built run under the emulator).
#   scripts/test-architectures.sh [ARCH...]     (default: i386 s390x arm64 armhf)
# For each architecture, side by side:
#   root   a folder of Debian's packages of this machine's release for ARCH (Qt, GTest,
#          the fonts: the target's side of debian/control's Build-Depends), extracted
#          by mmdebstrap --variant=extract, which unpacks and runs nothing of ARCH; it is
#          kept in $ZENTRAVO_ARCHITECTURES_CACHE (/var/cache/zentravo-test-architectures
#          unless told) for the next run, under a lock, and read-only while in use
#   build  a cross build with Debian's cross compiler (g++-TRIPLET) against that root,
#          with the flags the package gets on ARCH (dpkg-buildflags, hardening=+all),
#          warnings as errors, in build-architectures/ARCH
#   tests  as dh_auto_test runs them, each program under qemu-ARCH-static -L ROOT
# and then one line for each: built or not, tests passed of run, the failures, its
# time and what it downloaded.
#
# Needs root: mmdebstrap extracts the packages as root, and each architecture's build
# and tests run in private mount and PID namespaces (the read-only view of its root is
# a mount there), which end with them whatever ends the script, so no mount or process
# is left behind. It registers no binfmt handler and changes no kernel setting (every
# program of ARCH is started by qemu, by name), and adds no architecture to this
# machine's dpkg. Installs what it needs that is missing (scripts/install-packages.sh
# test, mmdebstrap, qemu-user-static, symlinks, crossbuild-essential-ARCH).
set -euo pipefail

self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")

# The settings for ARCH: its GNU type, multiarch folder, processor and qemu's name.
architecture_settings() {
  triplet=$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  multiarch=$(dpkg-architecture -a "$1" -qDEB_HOST_MULTIARCH 2>/dev/null)
  processor=$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_CPU 2>/dev/null)
  case $processor in
    i?86) qemu="qemu-i386-static" ;;
    *) qemu=qemu-$processor-static ;;
  esac
}

# emulator_settings ARCH ROOT MULTIARCH: what the emulator cannot do for ARCH's programs
# on its own, as qemu's -E settings of their environment (the tests' sessions clear the
# shell's), for each program of ARCH alone.
emulator_settings() {
  case $1 in
    # Qt draws a window through a shared-memory segment that the X server makes
    # (MIT-SHM); under qemu-s390x that fails ("xcb_shm_create_segment() failed") and
    # the X connection breaks. Without it, Qt sends the pixels over the connection.
    s390x) echo QT_XCB_NO_MITSHM=1 ;;
    # Under qemu-aarch64 Qt does not see its plugin folder in the root (-L), only the
    # program's own folder, and so finds no platform plugin: the folder is named.
    arm64) echo "QT_PLUGIN_PATH=$2/usr/lib/$3/qt6/plugins" ;;
  esac
}

# The root's packages: those of debian/control's Build-Depends that the programs of
# ARCH build against or load (Qt, its private headers and its platform plugins, GTest)
# and the faces.
root_packages=(qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-wayland libgtest-dev fonts-dejavu-extra fonts-symbola)

# --- In the namespaces of one architecture: the cross build and the tests. ---

build_and_test() {
  local arch=$1
  architecture_settings "$arch"
  local root=$cache/$suite-$arch/root build=$source/build-architectures/$arch result=$logs/$arch.result
  # The root is read-only while the programs of ARCH run over it: qemu looks there
  # first for every file they open.
  mount --bind "$root" "$root"
  mount -o remount,bind,ro "$root"

  rm -rf --one-file-system "$build"
  mkdir -p "$build"
  local emulator=("/usr/bin/$qemu" -L "$root")
  local setting
  for setting in $(emulator_settings "$arch" "$root" "$multiarch"); do emulator+=(-E "$setting"); done
  cat >"$build/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_SYSROOT $root)
set(CMAKE_LIBRARY_ARCHITECTURE $multiarch)
set(CMAKE_CXX_COMPILER $triplet-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR $(printf '%s;' "${emulator[@]}" | sed 's/;$//'))
# A test program lists its tests after each link; under the emulator, on a loaded
# machine, that takes longer than the 5 s CMake waits unless told.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_TIMEOUT 120)
# moc and rcc are this machine's, of the same Qt.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

  # The package's flags on ARCH, as dh hands them to CMake (CPPFLAGS with the compiler's).
  local flags=(env "DEB_BUILD_MAINT_OPTIONS=hardening=+all" CC="$triplet-gcc" CXX="$triplet-g++"
    dpkg-architecture -a "$arch" -c dpkg-buildflags --get)
  echo "built=no" >"$result"
  if ! (cd "$source" &&
    CXXFLAGS="$("${flags[@]}" CPPFLAGS) $("${flags[@]}" CXXFLAGS)" LDFLAGS="$("${flags[@]}" LDFLAGS)" \
      PKG_CONFIG_LIBDIR="$root/usr/lib/$multiarch/pkgconfig:$root/usr/share/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" \
      cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=None \
      -DZENTRAVO_BUILD_TESTS=ON -DZENTRAVO_WARNINGS_AS_ERRORS=ON &&
    cmake --build "$build" -j "$jobs"); then
    echo "build failed" >&2
    return 1
  fi
  echo "built=yes" >"$result"

  # The tests dh_auto_test runs, as debian/rules names them: the others side by side,
  # then the real-window ones one at a time.
  local not_in_build_root real_window
  not_in_build_root=$(rules_variable not_in_build_root)
  real_window=$(rules_variable real_window)
  local ctest=(ctest --test-dir "$build" --output-on-failure --no-tests=error)
  local status=0
  "${ctest[@]}" --parallel "$jobs" --exclude-regex "$not_in_build_root|$real_window" \
    --output-junit "$build/side-by-side.xml" || status=1
  "${ctest[@]}" --exclude-regex "$not_in_build_root" --tests-regex "$real_window" \
    --output-junit "$build/one-at-a-time.xml" || status=1
  python3 - "$build/side-by-side.xml" "$build/one-at-a-time.xml" >>"$result" <<'PYTHON'
import re, sys
import xml.etree.ElementTree as ElementTree
run = passed = 0
failures = []
example = "not run"
for path in sys.argv[1:]:
    for case in ElementTree.parse(path).iter("testcase"):
        run += 1
        if case.get("name") == "ProcessingCommandTest.AWrittenExampleGivesTheSameBytesOnEveryMachine":
            example = "passed" if case.get("status") == "run" else "FAILED"
        if case.get("status") == "run":
            passed += 1
            continue
        output = (case.findtext("system-out") or "").splitlines()
        said = [line.strip() for line in output if re.search(r"FAIL|Failure|Expected|Which is|error|Timeout", line)]
        quote = (said or [line.strip() for line in output if line.strip()] or [case.get("status", "")])[0]
        failures.append(f'{case.get("name")} ("{quote[:160]}")')
print(f"run={run}")
print(f"passed={passed}")
print(f"example={example}")
for failure in failures:
    print(f"failure={failure}")
PYTHON
  return "$status"
}

# The value of a variable of debian/rules, as make reads it.
rules_variable() {
  make --no-print-directory -s -C "$source" -f debian/rules \
    --eval "zentravo-print-%: ; @printf '%s\n' '\$(\$*)'" "zentravo-print-$1"
}

if [[ ${1:-} == --in-namespaces ]]; then
  # Only as the first process of the architecture's own PID namespace.
  (($$ == 1)) || { echo "test-architectures: --in-namespaces runs only in namespaces of its own" >&2; exit 2; }
  build_and_test "$2"
  exit
fi

# --- The run. ---

architectures=("$@")
((${#architectures[@]} > 0)) || architectures=(i386 s390x arm64 armhf)
if ((EUID != 0)); then
  echo "test-architectures: needs root, for mmdebstrap and namespaces" >&2
  exit 1
fi
cd "$source"

"$source/scripts/install-packages.sh" test
host_packages=(mmdebstrap qemu-user-static symlinks)
for arch in "${architectures[@]}"; do host_packages+=("crossbuild-essential-$arch"); done
missing=()
for package in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  "${apt_get[@]}" update -q
  "${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# This machine's release, whose cross compilers and Qt tools build against the root,
# and the registry its packages come from.
suite=$(sed -n "s/^VERSION_CODENAME=//p" /etc/os-release)
# shellcheck source=debian-registry.sh source-path=SCRIPTDIR
source "$source/scripts/debian-registry.sh"
debian_registry test-architectures

cache=${ZENTRAVO_ARCHITECTURES_CACHE:-/var/cache/zentravo-test-architectures}
mkdir -p "$cache" "$source/build-architectures"
cache=$(realpath "$cache")
logs=$source/build-architectures/logs
rm -rf "$logs"
mkdir -p "$logs"
# Side by side, each build takes its share of the processors.
jobs=$(($(nproc) / ${#architectures[@]}))
((jobs > 0)) || jobs=1
export cache logs suite jobs

# make_root ARCH: the root of ARCH in the cache, made unless one of the same packages
# is there; writes what it downloaded, in bytes, to the log folder. The caller holds
# the lock of ARCH's root.
make_root() {
  local arch=$1 place=$cache/$suite-$1
  local wanted="$suite ${root_packages[*]}"
  echo 0 >"$logs/$arch.downloaded"
  if [[ -f $place/packages && $(<"$place/packages") == "$wanted" && -d $place/root ]]; then
    return 0
  fi
  rm -rf --one-file-system "$place"
  mkdir -p "$place"
  # mmdebstrap unpacks with dpkg-deb and runs nothing of ARCH: no check that ARCH's
  # programs run (it would run one), no /dev, /proc or /sys mounted in the root. It
  # keeps the packages, to be counted, in the root's apt cache.
  local packages
  packages=$(IFS=,; echo "${root_packages[*]}")
  setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child \
    mmdebstrap --mode=root --variant=extract --architectures="$arch" --include="$packages" \
    --skip=check/qemu --skip=chroot/mount --skip=cleanup/apt/cache \
    "$suite" "$place/root.new" "deb $mirror $suite main" "deb $mirror $suite-updates main" \
    "deb $security $suite-security main"
  find "$place/root.new/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -printf '%s\n' |
    awk '{ sum += $1 } END { print sum + 0 }' >"$logs/$arch.downloaded"
  find "$place/root.new/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -delete
  # A link to /lib/... would lead out of the root into this machine's files: each one
  # is made relative, within the root. The root has no /dev and no /tmp of its own,
  # so that the programs under qemu open this machine's devices, X sockets and
  # temporary folders.
  symlinks -rc "$place/root.new" >/dev/null
  rm -rf --one-file-system "$place/root.new/dev" "$place/root.new/tmp"
  mv "$place/root.new" "$place/root"
  echo "$wanted" >"$place/packages"
}

# run_architecture ARCH: the root, the build and the tests of ARCH; its log and result
# in the log folder.
run_architecture() {
  local arch=$1 start=$SECONDS status=0
  local lock
  exec {lock}>"$cache/$suite-$arch.lock"
  {
    # Made under an exclusive lock; used under a shared one, so that no other run
    # replaces it meanwhile.
    flock "$lock"
    make_root "$arch" &&
      flock --shared "$lock" &&
      setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
        nice "$self" --in-namespaces "$arch"
  } >"$logs/$arch.log" 2>&1 </dev/null || status=$?
  exec {lock}>&-
  echo "$((SECONDS - start))" >"$logs/$arch.seconds"
  return "$status"
}

echo "== Debian $suite, from $mirror: ${architectures[*]}, side by side; logs in $logs"
pids=()
for arch in "${architectures[@]}"; do
  run_architecture "$arch" &
  pids+=($!)
done
# Ended early, the script ends each architecture's run; its unshare then dies with it
# (setpriv's parent-death signal), and with unshare its namespaces and all in them.
trap 'kill "${pids[@]}" 2>/dev/null; wait' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
trap - EXIT INT TERM

# Nothing may be left: no mount of a root in any process's view, this machine's included.
for arch in "${architectures[@]}"; do
  if grep -qsF " $cache/$suite-$arch/root " /proc/[0-9]*/mountinfo; then
    echo "test-architectures: the root of $arch is still mounted somewhere: $(grep -lsF " $cache/$suite-$arch/root " /proc/[0-9]*/mountinfo | paste -sd ' ')" >&2
    status=1
  fi
done

# One line for each architecture.
for arch in "${architectures[@]}"; do
  result=$logs/$arch.result
  seconds=$(<"$logs/$arch.seconds")
  downloaded=$(awk '{ printf "%.0f MB", $1 / 1e6 }' "$logs/$arch.downloaded" 2>/dev/null || echo "nothing")
  time_taken="$((seconds / 60)) min $((seconds % 60)) s, downloaded $downloaded"
  if [[ ! -f $result ]] || ! grep -qx 'built=yes' "$result"; then
    echo "$arch: NOT BUILT ($time_taken): $(grep -m 1 -E 'error|Error|failed' "$logs/$arch.log" || tail -n 1 "$logs/$arch.log")"
    continue
  fi
  run=$(sed -n 's/^run=//p' "$result") passed=$(sed -n 's/^passed=//p' "$result")
  example=$(sed -n 's/^example=//p' "$result")
  line="$arch: built, tests passed $passed/$run, the written example $example ($time_taken)"
  failures=$(sed -n 's/^failure=//p' "$result" | paste -sd ';' | sed 's/;/; /g')
  [[ -z $failures ]] || line+="; failed: $failures"
  echo "$line"
done
exit "$status"
