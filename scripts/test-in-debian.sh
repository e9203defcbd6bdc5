#!/usr/bin/env bash
# Tests this commit on a bare Debian of the release named, each step in a minimal root
# of its own made with debootstrap from the package registry this machine uses:
#   package      builds the package as Debian's build daemons do: a root with only
#                build-essential and the Build-Depends, as an unprivileged user, with no
#                network and no home, running the package's own tests
#   autopkgtest  runs Debian's runner, autopkgtest, on the .deb built, in a bare root
#   install      installs the .deb with apt-get in a bare root and sees its window
#   suite        clones the commit and runs the README's test command, `bash .ci/run`,
#                as root with CI=true, no standard input and a clean environment
#                (--repeat N: N times in a row in that root, stopping at the first failure)
#   scripts/test-in-debian.sh 12|13 [--repeat N] [--suite-only]
# --suite-only leaves out the first three steps.
# Needs root, debootstrap and util-linux's unshare. Downloaded packages are kept in
# /var/cache/zentravo-test-in-debian/RELEASE for the next run; the roots are made in
# $ZENTRAVO_DEBIAN_WORK (/var/tmp unless told).
#
# Each root lives in private mount and PID namespaces that end with its step, whatever
# ends the script: every mount of the root (its /dev, a tmpfs with the few device nodes
# a build needs, never the machine's; /proc; /sys) is made inside them, so the machine's
# own mount table never holds one, and every process of the root, debootstrap and git
# included, is killed with them. The package cache is never mounted into a root: each
# root starts with hard links to the cached packages and hands back what it downloaded,
# under a lock on the cache. Before a root is deleted, nothing may be left of it (a
# mount, a process inside it or one that still sees its mounts); if anything is, the
# run fails, names it and deletes nothing.
set -euo pipefail

# The steps, each run by this script again inside the namespaces of its root.
step_suite() {
  make_root suite git
  git clone --quiet --no-checkout "$source" "$work/suite/root/zentravo"
  git -C "$work/suite/root/zentravo" checkout --quiet --detach "$commit"
  local run
  for ((run = 1; run <= repeat; run++)); do
    ((repeat == 1)) || echo "== Debian $release: the test command, run $run of $repeat"
    in_root suite bash -c 'cd /root/zentravo && bash .ci/run' ||
      { echo "test-in-debian: the test command failed on run $run of $repeat" >&2; exit 1; }
  done
}

step_package() {
  make_root package build-essential
  local root=$work/package
  mkdir "$root/build"
  git -C "$source" archive --prefix=zentravo/ "$commit" | tar --extract --directory="$root/build"
  in_root package bash -c 'cd /build/zentravo && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ./' \
    >"$work/out/build-dep.log" 2>&1 ||
    { tail -n 30 "$work/out/build-dep.log"; echo "test-in-debian: apt-get build-dep failed" >&2; exit 1; }
  in_root package useradd --system --no-create-home --home-dir /nonexistent zentravo-build
  in_root package chown -R zentravo-build: /build
  # As a build daemon: no network, no home, and the tests run (no nocheck).
  if ! unshare --net chroot --userspec=zentravo-build:zentravo-build "$root" /usr/bin/env -i \
    HOME=/nonexistent PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=parallel=4 \
    sh -c 'cd /build/zentravo && dpkg-buildpackage --build=binary --no-sign' </dev/null \
    >"$work/out/dpkg-buildpackage.log" 2>&1; then
    tail -n 60 "$work/out/dpkg-buildpackage.log"
    echo "test-in-debian: dpkg-buildpackage failed; the whole log is in the step's output above" >&2
    exit 1
  fi
  grep -E '^(100% tests passed|[0-9]+% tests passed|The following tests)|Test +#' "$work/out/dpkg-buildpackage.log" || true
  cp "$root"/build/zentravo_*.deb "$work/out/"
}

step_autopkgtest() {
  make_root autopkgtest autopkgtest
  local root=$work/autopkgtest
  git -C "$source" archive --prefix=zentravo/ "$commit" | tar --extract --directory="$root/root"
  cp "$work/out/$deb_name" "$root/root/"
  # The null runner: the bare root itself is the test bed, as the one Debian's CI makes.
  local status=0
  in_root autopkgtest autopkgtest --output-dir=/root/autopkgtest-output \
    "/root/$deb_name" /root/zentravo -- null >"$work/out/autopkgtest.log" 2>&1 || status=$?
  ((status == 0)) || tail -n 40 "$work/out/autopkgtest.log"
  cat "$root/root/autopkgtest-output/summary" 2>/dev/null || true
  ((status == 0)) || { echo "test-in-debian: autopkgtest failed (status $status)" >&2; exit 1; }
}

step_install() {
  make_root install
  local root=$work/install
  cp "$work/out/$deb_name" "$source/debian/tests/window-shows" "$root/root/"
  in_root install env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/root/$deb_name" \
    >"$work/out/install.log" 2>&1 ||
    { tail -n 30 "$work/out/install.log"; echo "test-in-debian: apt-get install of the package failed" >&2; exit 1; }
  in_root install env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    xvfb x11-utils >/dev/null
  in_root install /root/window-shows
}

# make_root NAME [PACKAGE...]: a bare root of the release in $work/NAME, with its /dev,
# /proc and /sys, the release's sources, updates and security updates to install from,
# and the packages named. Nothing that installs a service may start it there.
make_root() {
  local name=$1 root=$work/$1
  shift
  # Two debootstraps of one release would write the same files of the cache.
  flock "$cache/lock" debootstrap --variant=minbase --include=ca-certificates \
    --cache-dir="$cache/debootstrap" "$suite" "$root" "$mirror" >"$work/out/$name-debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/out/$name-debootstrap.log"; echo "test-in-debian: debootstrap $suite failed" >&2; exit 1; }
  cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"

  mount -t tmpfs -o mode=755,nosuid,size=16m zentravo-dev "$root/dev"
  local node node_name major minor
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    read -r node_name major minor <<<"$node"
    mknod -m 666 "$root/dev/$node_name" c "$major" "$minor"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"

  # Links, not copies: apt replaces a package file by renaming a new one over it, and
  # never writes into one, so the root cannot change what the cache holds.
  local archives=$root/var/cache/apt/archives
  flock "$cache/lock" find "$cache/archives" -maxdepth 1 -name '*.deb' -exec cp --link --no-clobber -t "$archives" {} +

  in_root "$name" apt-get update -q >/dev/null
  if (($# > 0)); then
    in_root "$name" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@" \
      >"$work/out/$name-packages.log" 2>&1 ||
      { tail -n 30 "$work/out/$name-packages.log"; echo "test-in-debian: apt-get install $* failed" >&2; exit 1; }
  fi
}

# in_root NAME COMMAND...: runs the command as root in the root NAME, with no standard
# input and nothing of this shell's environment but what CI has.
in_root() {
  local root=$work/$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" </dev/null
}

if [[ ${1:-} == --step ]]; then
  # Only as the first process of the step's own PID namespace, never on the machine.
  (($$ == 1)) || { echo "test-in-debian: --step runs only inside the namespaces of its root" >&2; exit 2; }
  "step_$2"
  exit
fi

# --- The run: the steps one after another, each in namespaces of its own. ---

usage() { echo "usage: scripts/test-in-debian.sh 12|13 [--repeat N] [--suite-only]" >&2; exit 2; }
case "${1:-}" in
  12) suite=bookworm ;;
  13) suite=trixie ;;
  *) usage ;;
esac
release=$1
shift
repeat=1 suite_only=false
while (($# > 0)); do
  case $1 in
    --repeat)
      [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
      repeat=$2
      shift 2
      ;;
    --suite-only) suite_only=true; shift ;;
    *) usage ;;
  esac
done
if ((EUID != 0)); then
  echo "test-in-debian: needs root, for debootstrap, chroot and namespaces" >&2
  exit 1
fi
for tool in debootstrap unshare setpriv flock; do
  command -v "$tool" >/dev/null || { echo "test-in-debian: needs $tool" >&2; exit 1; }
done

self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
cd "$source"

# The registry this machine's own Debian comes from.
# shellcheck disable=SC2016  # apt-get expands $(REPO_URI)
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian' 2>/dev/null | sort -u | head -n 1)
mirror=${mirror%/}
[[ -n $mirror ]] || { echo "test-in-debian: this machine takes no packages from Debian's registry" >&2; exit 1; }
# shellcheck disable=SC2016
security=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian-Security' 2>/dev/null | sort -u | head -n 1)
security=${security%/}
[[ -n $security ]] || security=${mirror%/debian}/debian-security

commit=$(git rev-parse --verify HEAD)
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "note: the working tree has changes not yet committed; this tests commit $commit without them"
fi

mkdir -p "/var/cache/zentravo-test-in-debian/$suite/debootstrap" "/var/cache/zentravo-test-in-debian/$suite/archives/partial"
cache=$(realpath "/var/cache/zentravo-test-in-debian/$suite")
# Every comparison below is with the physical path, as /proc shows paths.
work_parent=$(realpath "${ZENTRAVO_DEBIAN_WORK:-/var/tmp}")
work=$(realpath "$(mktemp -d "$work_parent/zentravo-debian-$release-XXXXXX")")
mkdir "$work/out"
export work cache source commit suite release mirror security repeat

# What is left of the roots: a mount under $work in this machine's mount table, a
# process whose root or working folder is in $work, and a process that still sees a
# mount under $work (one in a mount namespace that has not ended).
leftovers() {
  awk -v work="$work" '$2 == work || index($2, work "/") == 1 { print "mounted: " $2 }' /proc/mounts
  local pid link target
  for pid in /proc/[0-9]*; do
    [[ ${pid#/proc/} != "$$" && ${pid#/proc/} != "$BASHPID" ]] || continue
    for link in root cwd; do
      target=$(readlink "$pid/$link" 2>/dev/null) || continue
      if [[ $target == "$work" || $target == "$work"/* ]]; then
        echo "process ${pid#/proc/} ($(tr '\0' ' ' <"$pid/cmdline" 2>/dev/null)) has its $link in $target"
      fi
    done
    if awk -v work="$work" '$5 == work || index($5, work "/") == 1 { found = 1 } END { exit !found }' \
      "$pid/mountinfo" 2>/dev/null; then
      echo "process ${pid#/proc/} ($(tr '\0' ' ' <"$pid/cmdline" 2>/dev/null)) still sees mounts under $work"
    fi
  done
}

# Fails, naming what is left, where a root has left anything behind.
check_nothing_left() {
  local left
  left=$(leftovers)
  if [[ -n $left ]]; then
    echo "test-in-debian: $1 left this behind, so $work is kept:"$'\n'"$left" >&2
    return 1
  fi
}

# The packages the root $1 downloaded, added to the cache for the next run, also when
# its step failed or was ended.
hand_back_packages() {
  [[ -d $1/var/cache/apt/archives ]] || return 0
  flock "$cache/lock" find "$1/var/cache/apt/archives" -maxdepth 1 -name '*.deb' \
    -exec cp --link --no-clobber -t "$cache/archives" {} + || true
}

# The step running: the unshare process whose child is the first process of the
# step's PID namespace.
step_pid='' step_name=''

# Ends the step running: killing the first process of its PID namespace kills every
# process in it, and that first process ends only when they all have; then unshare,
# the last process in the step's mount namespace, ends with it, and the namespace
# and every mount in it go.
end_step() {
  [[ -n $step_pid ]] || return 0
  local first firsts=()
  read -ra firsts <"/proc/$step_pid/task/$step_pid/children" 2>/dev/null || true
  for first in "${firsts[@]}"; do
    kill -KILL "$first" 2>/dev/null || true
  done
  kill -KILL "$step_pid" 2>/dev/null || true
  wait "$step_pid" 2>/dev/null || true
  step_pid=
  hand_back_packages "$work/$step_name"
}

# run_step NAME: the step NAME in new mount and PID namespaces. Should this script end
# without its traps (SIGKILL), setpriv's parent-death signal kills unshare, and
# unshare's kills the step.
run_step() {
  setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
    "$self" --step "$1" &
  step_pid=$! step_name=$1
  local status=0
  wait "$step_pid" || status=$?
  step_pid=
  hand_back_packages "$work/$1"
  check_nothing_left "the $1 step" || exit 1
  if ((status != 0)); then
    echo "test-in-debian: the $1 step failed (status $status)" >&2
    exit 1
  fi
  rm -rf --one-file-system "${work:?}/$1"
}

cleanup() {
  local status=$?
  end_step
  check_nothing_left "the run" || exit 1
  if ((status != 0)) && [[ -d $work/out ]]; then
    mv "$work/out" "$work-logs"
    echo "test-in-debian: the logs are kept in $work-logs" >&2
  fi
  rm -rf --one-file-system "$work"
  exit "$status"
}
trap cleanup EXIT
for signal in HUP INT TERM; do
  # shellcheck disable=SC2064  # the signal's name is fixed now
  trap "echo 'test-in-debian: SIG$signal: ending the step and deleting the roots' >&2; exit $((128 + $(kill -l "$signal")))" "$signal"
done

# The quick steps first, so that a fault of the package shows within minutes.
echo "== Debian $release ($suite) from $mirror: commit $commit"
passed=()
if [[ $suite_only == false ]]; then
  echo "== Debian $release: the package, built from Build-Depends alone with its tests"
  run_step package
  deb_name=$(basename "$(find "$work/out" -maxdepth 1 -name 'zentravo_*.deb' | head -n 1)")
  [[ $deb_name == zentravo_*.deb ]] || { echo "test-in-debian: the package build made no .deb" >&2; exit 1; }
  export deb_name
  echo "== Debian $release: autopkgtest on $deb_name"
  run_step autopkgtest
  echo "== Debian $release: $deb_name installed on a bare system"
  run_step install
  passed+=("$deb_name built from Build-Depends with its tests, autopkgtest passed, it installs and shows its window;")
fi
echo "== Debian $release: the README's test command"
run_step suite
passed+=("the test command passed$( ((repeat == 1)) || echo " $repeat times in a row")")
echo "Debian $release: ${passed[*]}"
