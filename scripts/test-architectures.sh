#!/usr/bin/env bash
# Builds this working tree for other architectures that Debian builds the package on,
# and runs there, under qemu's user-mode emulator, the tests that the package's build
# runs (dh_auto_test in debian/rules): the core's unit tests, among them a written
# example key file whose outputs are fixed, the offscreen Qt suites, and the
# real-window tests on a private Xvfb (this machine's X server and tools; only the
# programs built run under the emulator).
#   scripts/test-architectures.sh [--at-once N] [--in-debian 12|13] [ARCH...]
# ARCH by its Debian name; by default every release architecture of this machine's
# release but its own, as the release's Release file names them; N by default half
# the processors (nproc), at least one. --in-debian runs all
# this in a bare root of that release (see in_debian below), so with its compilers,
# qemu and packages.
# For each architecture, side by side (no more than N at once):
#   root   a folder of Debian's packages of this machine's release for ARCH (Qt, GTest,
#          the fonts: the target's side of debian/control's Build-Depends), extracted
#          by mmdebstrap --variant=extract, which unpacks and runs nothing of ARCH; it is
#          kept in $ZENTRAVO_ARCHITECTURES_CACHE (/var/cache/zentravo-test-architectures
#          unless told) for the next run, under a lock, and read-only while in use
#   build  a cross build with Debian's cross compiler (g++-TRIPLET) against that root,
#          with the flags the package gets on ARCH (dpkg-buildflags, hardening=+all),
#          warnings as errors, in build-architectures/ARCH
#   tests  as dh_auto_test runs them, each program under qemu -L ROOT (qemu-ARCH-static)
# and then one line for each: built or not, tests passed of run, the failures, its
# time and what it downloaded.
#
# Needs root: mmdebstrap extracts the packages as root, and each architecture's build
# and tests run in private mount and PID namespaces (the read-only view of its root is
# a mount there), which end with them whatever ends the script, so no mount or process
# is left behind. It registers no binfmt handler and changes no kernel setting (every
# program of ARCH is started by qemu, by name), and adds no architecture to this
# machine's dpkg. Installs what it needs that is missing (scripts/install-packages.sh
# test, mmdebstrap, qemu-user-static or on Debian 13 qemu-user, crossbuild-essential-ARCH).
set -euo pipefail

self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
# The registry and the cache of packages.
# shellcheck source=debian-roots.sh source-path=SCRIPTDIR
source "$source/scripts/debian-roots.sh"

# The settings for ARCH, as dpkg-architecture names them: its GNU type, multiarch
# folder and processor, and qemu's emulator of that processor.
architecture_settings() {
  triplet=$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  multiarch=$(dpkg-architecture -a "$1" -qDEB_HOST_MULTIARCH 2>/dev/null)
  processor=$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_CPU 2>/dev/null)
  # qemu names a few processors otherwise than GNU does; the others alike (aarch64,
  # arm, mips64el, mipsel, riscv64, s390x).
  local name=$processor
  case $processor in
    i?86) name=i386 ;;
    powerpc64le) name=ppc64le ;;
    powerpc64) name=ppc64 ;;
    powerpc) name=ppc ;;
  esac
  # Of the emulators qemu's package holds, the one of that processor's name.
  qemu=$(dpkg-query -L "$qemu_package" | grep -m 1 -x -e "/usr/bin/qemu-$name-static" -e "/usr/bin/qemu-$name" || true)
}

# qemu's user-mode emulators, each a static program: qemu-user-static on Debian 12
# (qemu-NAME-static); on later releases qemu-user itself (qemu-NAME), where
# qemu-user-static is a transitional package that brings qemu-user-binfmt, whose
# binfmt.d files would have the next boot register qemu with the kernel.
qemu_package="qemu-user"
[[ $(sed -n "s/^VERSION_CODENAME=//p" /etc/os-release) != bookworm ]] || qemu_package="qemu-user-static"

# The release architectures of this machine's release but its own, as the release's
# Release file in apt's lists names them (the Architectures field, less "all").
release_architectures() {
  local own release="" filename metakey
  own=$(dpkg --print-architecture)
  # shellcheck disable=SC2016  # apt-get expands $(FILENAME) and $(METAKEY)
  while read -r filename metakey; do
    release=${filename%"_${metakey//\//_}"*}_InRelease
    [[ -f $release ]] || release=${release%_InRelease}_Release
    [[ -f $release ]] && break
  done < <(apt-get indextargets --format '$(FILENAME) $(METAKEY)' "Codename: $suite" 'Label: Debian' 'Created-By: Packages')
  [[ -f $release ]] || { echo "test-architectures: apt's lists hold no Release file of $suite" >&2; return 1; }
  sed -n 's/^Architectures: *//p' "$release" | tr ' ' '\n' | grep -vx -e '' -e all -e "$own"
}

# The program interpreter that ARCH's programs name (readelf's PT_INTERP), read from
# the C library of the root (ROOT), which names it as a program does.
program_interpreter() {
  local libc
  libc=$(find "$1/lib/$2" "$1/usr/lib/$2" -maxdepth 1 -name 'libc.so.6' -print -quit 2>/dev/null)
  [[ -n $libc ]] || return 1
  readelf --program-headers "$libc" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p'
}

# emulator_settings ARCH ROOT MULTIARCH: what the emulator cannot do for ARCH's programs
# on its own, as qemu's -E settings of their environment (the tests' sessions clear the
# shell's), for each program of ARCH alone.
emulator_settings() {
  # QTest ends a test function that runs for 5 minutes; emulated, on a loaded machine,
  # a suite's soak of every run ending takes longer. A function may take as long as
  # ctest gives the whole test.
  echo "QTEST_FUNCTION_TIMEOUT=$((test_seconds * 1000))"
  case $1 in
    # Qt draws a window through a shared-memory segment that the X server makes
    # (MIT-SHM); under qemu-s390x that fails ("xcb_shm_create_segment() failed") and
    # the X connection breaks. Without it, Qt sends the pixels over the connection.
    s390x) echo QT_XCB_NO_MITSHM=1 ;;
    # Under qemu-aarch64 Qt does not see its plugin folder in the root (-L), only the
    # program's own folder, and so finds no platform plugin: the folder is named.
    # So too under qemu-riscv64 (Debian 13).
    arm64 | riscv64) echo "QT_PLUGIN_PATH=$2/usr/lib/$3/qt6/plugins" ;;
  esac
}

# How long ctest lets an emulated test run that names no time of its own (1500 s unless
# told), and QTest a test function.
test_seconds=1800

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
  [[ -n $qemu ]] || { echo "test-architectures: $qemu_package has no emulator for $arch ($processor)" >&2; return 1; }
  local emulator=("$qemu" -L "$root")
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
  local ctest=(ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout "$test_seconds")
  local status=0
  "${ctest[@]}" --parallel "$jobs" --exclude-regex "$not_in_build_root|$real_window" \
    --output-junit "$build/side-by-side.xml" || status=1
  "${ctest[@]}" --exclude-regex "$not_in_build_root" --tests-regex "$real_window" \
    --output-junit "$build/one-at-a-time.xml" || status=1
  python3 "$source/scripts/junit-results.py" "$build/side-by-side.xml" "$build/one-at-a-time.xml" >>"$result"
  return "$status"
}

# The value of a variable of debian/rules, as make reads it.
rules_variable() {
  make --no-print-directory -s -C "$source" -f debian/rules \
    --eval "zentravo-print-%: ; @printf '%s\n' '\$(\$*)'" "zentravo-print-$1"
}

# --- Another release: this script run again in a root of that release. ---

# in_debian 12|13 [OPTION...] [ARCH...]: this script, with the options and
# architectures given, in a bare root of that Debian release that mmdebstrap makes
# (unshare mode, as scripts/test-in-debian.sh makes its roots), where it installs
# that release's test group, cross compilers, mmdebstrap and qemu, and makes roots of
# that release: so its own release architectures are the default. The packages that
# root downloads are kept in $cache/SUITE-packages for the next run (given to the root
# by sync-in and handed back by sync-out, under a lock); the roots of each architecture
# in $cache itself, as SUITE-ARCH, as on this machine.
in_debian() {
  local release=$1 suite
  shift
  case $release in 12) suite=bookworm ;; 13) suite=trixie ;; esac
  "$source/scripts/install-packages.sh" debian
  debian_registry test-architectures
  local packages=$cache/$suite-packages work status=0
  mkdir -p "$packages"
  work=$(realpath "$(mktemp -d "$(realpath "${ZENTRAVO_DEBIAN_WORK:-/var/tmp}")/zentravo-architectures-$release-XXXXXX")")
  mkdir "$work/cached" "$work/downloaded"
  { flock 9 && copy_packages "$packages" "$work/cached"; } 9>"$packages.lock"
  echo "== Debian $release ($suite), from $mirror: a root of its own for: ${*:-its release architectures}"
  local start=$SECONDS
  # shellcheck disable=SC2016  # mmdebstrap's hooks are given the root as $1
  TMPDIR=$work setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child \
    mmdebstrap --mode=unshare --quiet --variant=minbase --skip=essential/unlink \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
    --setup-hook="sync-in $work/cached /var/cache/apt/archives" \
    --customize-hook="$(printf '%q --in-root "$1" %q %q' "$self" "$work" "$cache") $(printf '%q ' "$@")" \
    --customize-hook="sync-out /var/cache/apt/archives $work/downloaded" \
    "$suite" /dev/null "deb $mirror $suite main" "deb $mirror $suite-updates main" "deb $security $suite-security main" ||
    status=$?
  local downloaded
  downloaded=$(cd "$work/downloaded" && find . -maxdepth 1 -name '*.deb' -printf '%f %s\n' |
    while read -r name size; do [[ -e $work/cached/$name ]] || echo "$size"; done |
    awk '{ sum += $1 } END { printf "%.0f MB", sum / 1e6 }')
  { flock 9 && copy_packages "$work/downloaded" "$packages"; } 9>"$packages.lock"
  [[ $(cat "$work/status" 2>/dev/null) == 0 ]] || status=1
  rm -rf --one-file-system "$work"
  echo "Debian $release: $((SECONDS - start)) s in all; the root downloaded $downloaded of packages of its own; its logs in build-architectures/debian-$release"
  return "$status"
}

# hook_in_root ROOT WORK CACHE [OPTION...] [ARCH...]: as mmdebstrap's customize hook,
# this working tree (without its build folders) copied into ROOT and run there, its
# status in WORK/status and its logs copied to build-architectures/debian-RELEASE. In
# a mount namespace of the hook's own, which ends with it: the cache of roots (CACHE)
# bound in at the same path, and a /dev/shm of the root's own.
hook_in_root() {
  local root=$1 work=$2 cache=$3 release
  shift 3
  release=$(sed -n 's/^VERSION_ID="\{0,1\}\([0-9]*\).*/\1/p' "$root/etc/os-release")
  mkdir -p "$root/root/zentravo" "$root$cache" "$root/dev/shm"
  tar --exclude='./build*' --exclude=./.git -C "$source" -cf - . | tar -xf - -C "$root/root/zentravo"
  local status=0
  # shellcheck disable=SC2016  # expanded by the shell in the namespace
  unshare --mount --propagation private -- bash -c '
    mount --rbind "$1" "$1" && mount --bind "$2" "$1$2" &&
      mount -t tmpfs -o mode=1777,nosuid,nodev zentravo-shm "$1/dev/shm" &&
      chroot "$1" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ZENTRAVO_ARCHITECTURES_CACHE="$2" /root/zentravo/scripts/test-architectures.sh "${@:3}" </dev/null' \
    bash "$root" "$cache" "$@" || status=$?
  echo "$status" >"$work/status"
  rm -rf "$source/build-architectures/debian-$release"
  mkdir -p "$source/build-architectures"
  cp -r "$root/root/zentravo/build-architectures/logs" "$source/build-architectures/debian-$release" 2>/dev/null || true
}

if [[ ${1:-} == --in-root ]]; then
  [[ -n ${MMDEBSTRAP_HOOK:-} ]] || { echo "test-architectures: --in-root runs only as mmdebstrap's hook" >&2; exit 2; }
  hook_in_root "${@:2}"
  exit 0
fi

if [[ ${1:-} == --in-namespaces ]]; then
  # Only as the first process of the architecture's own PID namespace.
  (($$ == 1)) || { echo "test-architectures: --in-namespaces runs only in namespaces of its own" >&2; exit 2; }
  build_and_test "$2"
  exit
fi

# --- The run. ---

usage() { echo "usage: scripts/test-architectures.sh [--at-once N] [--in-debian 12|13] [ARCH...]" >&2; exit 2; }
at_once='' in_debian=''
while (($# > 0)); do
  case $1 in
    --at-once)
      [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
      at_once=$2
      shift 2
      ;;
    --in-debian)
      [[ ${2:-} == 12 || ${2:-} == 13 ]] || usage
      in_debian=$2
      shift 2
      ;;
    -*) usage ;;
    *) break ;;
  esac
done
if ((EUID != 0)); then
  echo "test-architectures: needs root, for mmdebstrap and namespaces" >&2
  exit 1
fi
cd "$source"
cache=${ZENTRAVO_ARCHITECTURES_CACHE:-/var/cache/zentravo-test-architectures}
mkdir -p "$cache"
cache=$(realpath "$cache")

if [[ -n $in_debian ]]; then
  in_debian "$in_debian" ${at_once:+--at-once "$at_once"} "$@"
  exit
fi

# This machine's release, whose cross compilers and Qt tools build against the root,
# and unless told otherwise its release architectures.
suite=$(sed -n "s/^VERSION_CODENAME=//p" /etc/os-release)
architectures=("$@")
((${#architectures[@]} > 0)) || mapfile -t architectures < <(release_architectures)
((${#architectures[@]} > 0)) || { echo "test-architectures: no architecture to test" >&2; exit 1; }

host_packages=(mmdebstrap "$qemu_package")
for arch in "${architectures[@]}"; do host_packages+=("crossbuild-essential-$arch"); done
"$source/scripts/install-packages.sh" test "${host_packages[@]}"

# The registry this machine's packages come from.
debian_registry test-architectures

logs=$source/build-architectures/logs
rm -rf "$logs"
mkdir -p "$logs"
# Unless told, one architecture for every two processors this run may use (nproc,
# which counts those taskset leaves it): its emulated program takes one whole, its X
# server, window manager and the tests' tools the other. With every architecture at
# once, on four processors, emulated tests ran past their deadlines. Each build and
# suite then takes its share of the processors.
processors=$(nproc)
at_once=${at_once:-$((processors / 2))}
((at_once > 0)) || at_once=1
((at_once < ${#architectures[@]})) || at_once=${#architectures[@]}
jobs=$((processors / at_once))
((jobs > 0)) || jobs=1
export cache logs suite jobs

# make_root ARCH: the root of ARCH in the cache, made unless one of the same packages
# is there; writes what it downloaded, in bytes, to the log folder. The caller holds
# the lock of ARCH's root.
make_root() {
  local arch=$1 place=$cache/$suite-$1
  # From Debian 13 on, packages hold their files in /usr alone and base-files holds
  # merged /usr's links (/lib -> usr/lib), through which the programs' interpreter
  # (/lib/ld-*) is found. Debian 12's base-files has none, and its roots are kept as
  # they were made.
  local packages=("${root_packages[@]}")
  [[ $suite == bookworm ]] || packages+=(base-files)
  local wanted="$suite ${packages[*]}"
  echo 0 >"$logs/$arch.downloaded"
  if [[ ! -f $place/packages || $(<"$place/packages") != "$wanted" || ! -d $place/root ]]; then
    rm -rf --one-file-system "$place"
    mkdir -p "$place"
    # mmdebstrap unpacks with dpkg-deb and runs nothing of ARCH: no check that ARCH's
    # programs run (it would run one), no /dev, /proc or /sys mounted in the root. It
    # keeps the packages, to be counted, in the root's apt cache.
    setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child \
      mmdebstrap --mode=root --variant=extract --architectures="$arch" --include="$(IFS=,; echo "${packages[*]}")" \
      --skip=check/qemu --skip=chroot/mount --skip=cleanup/apt/cache \
      "$suite" "$place/root.new" "deb $mirror $suite main" "deb $mirror $suite-updates main" \
      "deb $security $suite-security main" || return 1
    find "$place/root.new/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -printf '%s\n' |
      awk '{ sum += $1 } END { print sum + 0 }' >"$logs/$arch.downloaded"
    find "$place/root.new/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -delete
    # The root has no /dev and no /tmp of its own, so that the programs under qemu
    # open this machine's devices, X sockets and temporary folders.
    rm -rf --one-file-system "$place/root.new/dev" "$place/root.new/tmp"
    mv "$place/root.new" "$place/root" && echo "$wanted" >"$place/packages" || return 1
  fi
  # Also in a root kept from before: links made relative, and the interpreter there.
  relative_links "$place/root"
  architecture_settings "$arch"
  local interpreter
  interpreter=$(program_interpreter "$place/root" "$multiarch") ||
    { echo "test-architectures: the root of $arch holds no C library of $multiarch" >&2; return 1; }
  [[ -e $place/root$interpreter ]] ||
    { echo "test-architectures: the root of $arch lacks its programs' interpreter $interpreter" >&2; return 1; }
  echo "$interpreter" >"$logs/$arch.interpreter"
}

# relative_links ROOT: each absolute link of ROOT made relative, so that it leads to
# the file of that name in ROOT and never out of it into this machine's files (as
# /lib64/ld.so.1 -> /lib/mips64el-linux-gnuabi64/ld.so.1 would under qemu -L ROOT).
# By its text alone: symlinks -c leaves a link whose target this machine lacks, and
# ln --relative would resolve a folder's link by this machine's files.
relative_links() {
  local link folder
  while IFS= read -r -d '' link; do
    # From the link's folder up to the root: one ".." for each folder's name.
    folder=$(dirname "${link#"$1"/}")
    # shellcheck disable=SC2001  # one ".." for each name, however many
    [[ $folder == . ]] || folder=$(sed 's|[^/][^/]*|..|g' <<<"$folder")
    ln -sfn -- "$folder$(readlink "$link")" "$link"
  done < <(find "$1" -type l -lname '/*' -print0)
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
  echo "$status" >"$logs/$arch.status"
}

echo "== Debian $suite, from $mirror: ${architectures[*]}, $at_once side by side; logs in $logs"
# Ended early, the script ends each architecture's run; its unshare then dies with it
# (setpriv's parent-death signal), and with unshare its namespaces and all in them.
trap 'kill $(jobs -p) 2>/dev/null; wait' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for arch in "${architectures[@]}"; do
  while (($(jobs -rp | wc -l) >= at_once)); do wait -n || true; done
  run_architecture "$arch" &
done
wait
trap - EXIT INT TERM
status=0
for arch in "${architectures[@]}"; do
  [[ $(cat "$logs/$arch.status" 2>/dev/null) == 0 ]] || status=1
done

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
