#!/usr/bin/env bash
# Tests this commit on a bare Debian of the release named, with Debian's own tools and
# the package registry this machine uses:
#   package      mmdebstrap makes a build root (the buildd variant: build-essential),
#                installs the Build-Depends with `apt-get build-dep` and builds the
#                source and binary packages with dpkg-buildpackage as an unprivileged
#                user with no network and no home, running the package's own tests
#                unless DEB_BUILD_OPTIONS has nocheck; before that, it builds the
#                package told nocheck, from the Build-Depends of the nocheck profile,
#                and then checks that the two packages are the same, as Debian expects
#   autopkgtest  runs debian/tests on the .deb built, with autopkgtest's unshare runner
#                in a bare root that mmdebstrap makes
#   suite        clones the commit into a bare root and runs the README's test command,
#                `bash .ci/run`, as root with CI=true, no standard input and a clean
#                environment (--repeat N: N times in a row, stopping at the first failure)
#   scripts/test-in-debian.sh 12|13 [--repeat N] [--suite-only]
# --suite-only leaves out the first two steps.
#
# Needs root; installs mmdebstrap and autopkgtest where missing. autopkgtest's runner maps the
# root's users to subordinate ids, so root is given 65536 of them in /etc/subuid and
# /etc/subgid where it has none. Downloaded packages are kept in
# /var/cache/zentravo-test-in-debian/RELEASE for the next run: each root is given the
# cached packages by mmdebstrap's sync-in hook and hands back what it downloaded by its
# sync-out hook, and the cache is only read or added to under its lock. The roots are
# made in $ZENTRAVO_DEBIAN_WORK (/var/tmp unless told).
#
# mmdebstrap keeps every mount of a root in mount namespaces of its own, and
# autopkgtest's runner in user namespaces of its own, so the machine's mount table
# never holds one. Each step runs in PID and mount namespaces of this script's that
# end with it, whatever ends the script, so every process of the tools ends too (on
# SIGTERM, mmdebstrap waits for its hook to end). Before a step's files are deleted,
# nothing may be left of it (a mount, a process inside it or one that still sees its
# mounts); if anything is, the run fails, names it and deletes nothing.
set -euo pipefail

# --- The steps, each run by this script again inside namespaces of its own. ---

step_package() {
  local nocheck_build=()
  if ! has_word nocheck "$build_options"; then
    nocheck_build=(--customize-hook="$(hook build_deps nocheck)" --customize-hook="$(hook build nocheck)")
  fi
  mmdebstrap_root package /dev/null --variant=buildd "${nocheck_build[@]}" \
    --customize-hook="$(hook build_deps package)" \
    --customize-hook="sync-out /var/cache/apt/archives $work/package/downloaded" \
    --customize-hook="$(hook build package)"
  grep -E '^([0-9]+% tests passed|The following tests)|Test +#' "$work/out/package-dpkg-buildpackage.log" || true
  ((${#nocheck_build[@]} == 0)) ||
    "$source/data/tests/compare_packages.sh" "$work"/out/nocheck/zentravo_*.deb "$work"/out/zentravo_*.deb \
      "The build told nocheck and the build that ran the package's tests"
}

step_autopkgtest() {
  local deb dsc depends
  deb=$(echo "$work"/out/zentravo_*.deb) dsc=$(echo "$work"/out/zentravo_*.dsc)
  # The root holds what the test and the package depend on, from the cache, so that
  # autopkgtest only installs the package itself; it unpacks the .dsc with dpkg-source
  # and serves the .deb from a repository of its own, made with apt-utils.
  depends=$(
    { dpkg-deb --field "$deb" Depends && sed -n 's/^Depends://p' "$source/debian/tests/control"; } |
      tr ',' '\n' | sed 's/[|(].*//; s/[[:space:]]//g' | grep -vx -e '' -e zentravo -e @ | paste -sd,
  )
  mmdebstrap_root autopkgtest "$work/autopkgtest/root.tar" --variant=minbase --include="dpkg-dev,apt-utils,$depends" \
    --customize-hook="sync-out /var/cache/apt/archives $work/autopkgtest/downloaded"
  # mmdebstrap leaves no package lists in the root: --apt-upgrade fetches them.
  local status=0
  TMPDIR=$work/autopkgtest autopkgtest --apt-upgrade --output-dir="$work/autopkgtest/output" \
    "$deb" "$dsc" -- unshare --tarball="$work/autopkgtest/root.tar" \
    >"$work/out/autopkgtest.log" 2>&1 || status=$?
  ((status == 0)) || tail -n 40 "$work/out/autopkgtest.log"
  cat "$work/autopkgtest/output/summary" 2>/dev/null || true
  ((status == 0)) || { echo "test-in-debian: autopkgtest failed (status $status)" >&2; exit 1; }
}

step_suite() {
  # The test command's own failure is read after sync-out has kept what it downloaded.
  mmdebstrap_root suite /dev/null --variant=minbase \
    --customize-hook="$(hook suite)" \
    --customize-hook="sync-out /var/cache/apt/archives $work/suite/downloaded"
  [[ $(cat "$work/suite/status") == passed ]] ||
    { tail -n 60 "$work/out/suite-mmdebstrap.log"; cat "$work/suite/status" >&2; exit 1; }
}

# mmdebstrap_root NAME TARGET OPTION...: a root of the release made by mmdebstrap in
# $work/NAME (TARGET a tarball, or /dev/null for none), from the release's sources, updates and security updates, given the
# cached packages and handing back to the cache what it downloaded (by a sync-out hook
# among the options), also when a later hook fails.
mmdebstrap_root() {
  local name=$1 target=$2 status=0
  shift 2
  mkdir -p "$work/$name/cached" "$work/$name/downloaded"
  # A snapshot of the cache, taken under its lock, for sync-in to copy from.
  { flock 9 && copy_packages "$cache/archives" "$work/$name/cached"; } 9>"$cache/lock"
  # shellcheck disable=SC2016  # mmdebstrap's hooks are given the root as $1
  TMPDIR=$work/$name mmdebstrap --mode=unshare --quiet --skip=essential/unlink \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
    --setup-hook="sync-in $work/$name/cached /var/cache/apt/archives" \
    "$@" "$suite" "$target" "deb $mirror $suite main" "deb $mirror $suite-updates main" "deb $security $suite-security main" \
    >"$work/out/$name-mmdebstrap.log" 2>&1 || status=$?
  { flock 9 && copy_packages "$work/$name/downloaded" "$cache/archives"; } 9>"$cache/lock"
  if ((status != 0)); then
    tail -n 40 "$work/out/$name-mmdebstrap.log"
    echo "test-in-debian: mmdebstrap of the $name root failed (status $status)" >&2
    exit 1
  fi
}

# copy_packages FROM TO: the .deb files of FROM that TO lacks, as hard links where one
# file system holds both and as copies where not. Neither side is ever written into:
# apt and sync-in replace a file whole.
copy_packages() {
  local debs=("$1"/*.deb)
  [[ -e ${debs[0]} ]] || return 0
  cp --link --no-clobber -t "$2" "${debs[@]}" 2>/dev/null || cp --no-clobber -t "$2" "${debs[@]}"
}

# hook NAME [ARGUMENT]: the mmdebstrap hook that runs this script's hook_NAME on the
# root, with the argument after the root.
# shellcheck disable=SC2016
hook() { printf '%q --hook %q "$1" %q' "$self" "$1" "${2:-}"; }

# has_word WORD LIST: whether the space-separated LIST holds WORD.
has_word() { [[ " $2 " == *" $1 "* ]]; }

# with_word WORD LIST: LIST with WORD added, unless it holds it already.
with_word() { if has_word "$1" "$2"; then echo "$2"; else echo "${2:+$2 }$1"; fi; }

# told BUILD LIST: the build options or profiles LIST as the build BUILD takes them:
# as they are for "package", the build as told; with nocheck for "nocheck".
told() { if [[ $1 == nocheck ]]; then with_word nocheck "$2"; else echo "$2"; fi; }

# hook_build_deps ROOT BUILD: the sources of the commit in /build/BUILD/zentravo, and
# the Build-Depends that the build's profiles ask for.
hook_build_deps() {
  local root=$1 build=$2
  mkdir -p "$root/build/$build"
  git -C "$source" archive --prefix=zentravo/ "$commit" | tar --extract --directory="$root/build/$build"
  in_root "$root" env DEBIAN_FRONTEND=noninteractive DEB_BUILD_PROFILES="$(told "$build" "$build_profiles")" \
    sh -c "cd /build/$build/zentravo && apt-get build-dep -y -q ./" >"$work/out/$build-build-dep.log" 2>&1 ||
    { tail -n 30 "$work/out/$build-build-dep.log"; echo "test-in-debian: apt-get build-dep failed" >&2; exit 1; }
}

# hook_build ROOT BUILD: dpkg-buildpackage in /build/BUILD/zentravo, whose results go to
# the step's output ($work/out, or $work/out/nocheck).
hook_build() {
  local root=$1 build=$2 out=$work/out
  [[ $build == package ]] || out=$work/out/$build
  chroot "$root" id zentravo-build >/dev/null 2>&1 ||
    chroot "$root" useradd --system --no-create-home --home-dir /nonexistent zentravo-build
  chroot "$root" chown -R zentravo-build: "/build/$build"
  # As a build daemon: no network (a network namespace of its own holds only lo), no home.
  if ! with_own_shm "$root" unshare --net chroot --userspec=zentravo-build:zentravo-build "$root" \
    /usr/bin/env -i HOME=/nonexistent PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
    DEB_BUILD_OPTIONS="$(told "$build" "$build_options")" DEB_BUILD_PROFILES="$(told "$build" "$build_profiles")" \
    sh -c "cd /build/$build/zentravo && dpkg-buildpackage --no-sign" </dev/null >"$work/out/$build-dpkg-buildpackage.log" 2>&1; then
    tail -n 60 "$work/out/$build-dpkg-buildpackage.log"
    echo "test-in-debian: dpkg-buildpackage failed; the whole log is in the step's output above" >&2
    exit 1
  fi
  mkdir -p "$out"
  cp "$root/build/$build"/zentravo_* "$out/"
}

hook_suite() {
  local root=$1 run
  git clone --quiet --no-checkout "$source" "$root/root/zentravo"
  git -C "$root/root/zentravo" checkout --quiet --detach "$commit"
  echo passed >"$work/suite/status"
  for ((run = 1; run <= repeat; run++)); do
    ((repeat == 1)) || echo "== Debian $release: the test command, run $run of $repeat"
    with_own_shm "$root" in_root "$root" bash -c 'cd /root/zentravo && bash .ci/run' || {
      echo "test-in-debian: the test command failed on run $run of $repeat" >"$work/suite/status"
      break
    }
  done
}

# in_root ROOT COMMAND...: runs the command as root in ROOT, with no standard input and
# nothing of this shell's environment but what CI has.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" </dev/null
}

# with_own_shm ROOT COMMAND...: runs the command with a /dev/shm of the root's own in
# place of the machine's, which mmdebstrap binds there.
with_own_shm() {
  local root=$1 status=0
  shift
  mount -t tmpfs -o mode=1777,nosuid,nodev zentravo-shm "$root/dev/shm"
  "$@" || status=$?
  umount "$root/dev/shm"
  return "$status"
}

case ${1:-} in
  --step)
    # Only as the first process of the step's own PID namespace, never on the machine.
    (($$ == 1)) || { echo "test-in-debian: --step runs only inside the namespaces of its step" >&2; exit 2; }
    "step_$2"
    exit
    ;;
  --hook)
    [[ -n ${MMDEBSTRAP_HOOK:-} ]] || { echo "test-in-debian: --hook runs only as mmdebstrap's hook" >&2; exit 2; }
    "hook_$2" "$3" "${4:-}"
    exit
    ;;
esac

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
  echo "test-in-debian: needs root, for mmdebstrap's unshare mode and the namespaces of the steps" >&2
  exit 1
fi
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
cd "$source"
scripts/install-packages.sh debian

# The registry this machine's own Debian comes from.
# shellcheck source=debian-registry.sh source-path=SCRIPTDIR
source "$source/scripts/debian-registry.sh"
debian_registry test-in-debian

commit=$(git rev-parse --verify HEAD)
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "note: the working tree has changes not yet committed; this tests commit $commit without them"
fi

# The package build's options: the caller's, or a job a processor; nocheck is also
# the build profile, so that apt-get build-dep leaves out the <!nocheck> packages.
build_options=${DEB_BUILD_OPTIONS-parallel=$(nproc)} build_profiles=${DEB_BUILD_PROFILES:-}
! has_word nocheck "$build_options" || build_profiles=$(with_word nocheck "$build_profiles")

mkdir -p "/var/cache/zentravo-test-in-debian/$suite/archives"
cache=$(realpath "/var/cache/zentravo-test-in-debian/$suite")
# Every comparison below is with the physical path, as /proc shows paths.
work_parent=$(realpath "${ZENTRAVO_DEBIAN_WORK:-/var/tmp}")
work=$(realpath "$(mktemp -d "$work_parent/zentravo-debian-$release-XXXXXX")")
mkdir "$work/out"
export work cache source commit suite release repeat self mirror security build_options build_profiles

# autopkgtest's runner maps the root's users to root's subordinate ids.
add_subordinate_ids() {
  local kind first
  for kind in uid gid; do
    grep -q '^root:' "/etc/sub$kind" 2>/dev/null && continue
    # The first 65536 ids after every range already given to anyone.
    first=$(awk -F: 'BEGIN { free = 100000 } $2 + $3 > free { free = $2 + $3 } END { print free }' \
      "/etc/sub$kind" 2>/dev/null)
    usermod "--add-sub${kind}s" "$first-$((first + 65535))" root
    echo "note: gave root the subordinate ${kind}s $first-$((first + 65535)) in /etc/sub$kind, for autopkgtest's runner"
  done
}
if [[ $suite_only == false ]]; then
  { flock 9 && add_subordinate_ids; } 9>/var/cache/zentravo-test-in-debian/lock
fi

# What is left of the steps: a mount under $work in this machine's mount table, a
# process whose root or working folder is in $work, and a process that still sees a
# mount under $work (one in a mount namespace that has not ended).
leftovers() {
  awk -v work="$work" '$5 == work || index($5, work "/") == 1 { print "mounted: " $5 }' /proc/self/mountinfo
  local pid
  find /proc -mindepth 2 -maxdepth 2 -regex '/proc/[0-9]+/\(root\|cwd\)' -printf '%h %f %l\n' 2>/dev/null |
    awk -v work="$work" '$3 == work || index($3, work "/") == 1 { print "process " substr($1, 7) " has its " $2 " in " $3 }'
  grep -F -l -e " $work " -e " $work/" /proc/[0-9]*/mountinfo 2>/dev/null | cut -d/ -f3 | while read -r pid; do
    echo "process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)) still sees mounts under $work"
  done
}

# Fails, naming what is left, where a step has left anything behind.
check_nothing_left() {
  local left
  left=$(leftovers)
  if [[ -n $left ]]; then
    echo "test-in-debian: $1 left this behind, so $work is kept:"$'\n'"$left" >&2
    return 1
  fi
}

# The step running: the unshare process whose child is the first process of the
# step's PID namespace.
step_pid=''

# Ends the step running: killing the first process of its PID namespace kills every
# process in it, and unshare, the last process in the step's mount namespace, ends
# when it has reaped it. The first process is gone only once every other process of
# its namespace is; until then, they may still hold mounts.
end_step() {
  [[ -n $step_pid ]] || return 0
  local first='' waited
  read -r first _ <"/proc/$step_pid/task/$step_pid/children" 2>/dev/null || true
  [[ -z $first ]] || kill -KILL "$first" 2>/dev/null || true
  kill -KILL "$step_pid" 2>/dev/null || true
  wait "$step_pid" 2>/dev/null || true
  for ((waited = 0; waited < 100; waited++)); do
    [[ -n $first && -e /proc/$first ]] || break
    sleep 0.1
  done
  step_pid=
}

# run_step NAME: the step NAME in new mount and PID namespaces. Should this script end
# without its traps (SIGKILL), setpriv's parent-death signal kills unshare, and
# unshare's kills the step.
run_step() {
  local started=$SECONDS status=0
  setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
    "$self" --step "$1" &
  step_pid=$!
  wait "$step_pid" || status=$?
  step_pid=
  check_nothing_left "the $1 step" || exit 1
  if ((status != 0)); then
    echo "test-in-debian: the $1 step failed (status $status) after $((SECONDS - started)) s" >&2
    exit 1
  fi
  rm -rf --one-file-system "${work:?}/$1"
  echo "== Debian $release: the $1 step passed in $((SECONDS - started)) s"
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
  echo "== Debian $release: the package, built from Build-Depends alone (DEB_BUILD_OPTIONS=$build_options${build_profiles:+, DEB_BUILD_PROFILES=$build_profiles})"
  run_step package
  deb_name=$(basename "$(echo "$work"/out/zentravo_*.deb)")
  [[ -f $work/out/$deb_name ]] || { echo "test-in-debian: the package build made no .deb" >&2; exit 1; }
  echo "== Debian $release: autopkgtest on $deb_name"
  run_step autopkgtest
  passed+=("$deb_name built from Build-Depends, autopkgtest passed;")
fi
echo "== Debian $release: the README's test command"
run_step suite
passed+=("the test command passed$( ((repeat == 1)) || echo " $repeat times in a row")")
echo "Debian $release: ${passed[*]} in $SECONDS s"
