#!/usr/bin/env bash
# Tests this commit on a bare Debian of the release named, with Debian's own tools and
# the package registry this machine uses:
#   package      mmdebstrap makes a build root (the buildd variant: build-essential),
#                installs the Build-Depends with `apt-get build-dep` and builds the
#                source and binary packages with dpkg-buildpackage as an unprivileged
#                user with no network and no home, running the package's own tests
#                unless DEB_BUILD_OPTIONS has nocheck; before that, it builds the
#                package told nocheck, from the Build-Depends of the nocheck profile,
#                and then checks that the two packages are the same, as Debian expects;
#                the first of the builds is built a second time in the same tree, which
#                must give the same package, and debian/rules clean must then leave the
#                tree as unpacked;
#                then lintian checks the .changes (source and binary packages) and blhc
#                the build's log, by the release's own tools, installed after the builds
#   cross        builds the package for arm64 as Debian's build daemons cross-build:
#                a root with arm64 added to its dpkg, crossbuild-essential-arm64, the
#                Build-Depends for arm64 (apt-get build-dep --host-architecture=arm64)
#                and dpkg-buildpackage --host-arch=arm64, with the cross and nocheck
#                profiles; the .deb must be for arm64, its program an AArch64 one
#   autopkgtest  runs debian/tests on the .deb built, with autopkgtest's unshare runner
#                in a bare root that mmdebstrap makes
#   piuparts     installs, removes and purges the .deb in a bare root that mmdebstrap
#                makes (holding the package's dependencies), and finds nothing left
#   suite        clones the commit into a bare root and runs the README's test command,
#                `bash .ci/run`, as root with CI=true, no standard input and a clean
#                environment (--repeat N: N times in a row, stopping at the first failure)
#   scripts/test-in-debian.sh 12|13 [--repeat N] [--suite-only]
# --suite-only leaves out every step but the last.
#
# Needs root; installs mmdebstrap, autopkgtest and piuparts where missing. autopkgtest's
# runner maps the root's users to subordinate ids, so root is given 65536 of them in /etc/subuid and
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
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
# The registry and the cache of packages, in the steps too.
# shellcheck source=debian-roots.sh source-path=SCRIPTDIR
source "$source/scripts/debian-roots.sh"

# --- The steps, each run by this script again inside namespaces of its own. ---

step_package() {
  # Unless told nocheck, the nocheck build comes first; the first build of the root is
  # built a second time in the same tree.
  # What apt downloaded is handed back after each install, also when a build then fails.
  local builds=(package) hooks=() build keep="sync-out /var/cache/apt/archives $work/package/downloaded"
  has_word nocheck "$build_options" || builds=(nocheck package)
  for build in "${builds[@]}"; do
    hooks+=(--customize-hook="$(hook build_deps "$build")" --customize-hook="$keep"
            --customize-hook="$(hook build "$build")")
    [[ $build != "${builds[0]}" ]] || hooks+=(--customize-hook="$(hook rebuild "$build")")
  done
  mmdebstrap_root package /dev/null --variant=buildd "${hooks[@]}" \
    --customize-hook="$(hook checks)" --customize-hook="$keep"
  grep -E '^([0-9]+% tests passed|The following tests)|Test +#' "$work/out/package-dpkg-buildpackage.log" || true
  cat "$work/out/checks.log"
  [[ ${builds[0]} != nocheck ]] ||
    "$source/data/tests/compare_packages.sh" "$work"/out/nocheck/zentravo_*.deb "$work"/out/zentravo_*.deb \
      "The build told nocheck and the build that ran the package's tests"
}

# A cross build for arm64 as Debian's build daemons make one: a root of this machine's
# architecture with arm64 added to its dpkg (mmdebstrap's --architectures), the cross
# compilers, the Build-Depends for arm64 with the cross and nocheck profiles, and
# dpkg-buildpackage --host-arch arm64.
step_cross() {
  mmdebstrap_root cross /dev/null --variant=buildd --architectures="$(dpkg --print-architecture),$cross_arch" \
    --include="crossbuild-essential-$cross_arch" \
    --customize-hook="$(hook build_deps cross)" \
    --customize-hook="sync-out /var/cache/apt/archives $work/cross/downloaded" \
    --customize-hook="$(hook build cross)"
  local deb architecture machine
  deb=$(echo "$work"/out/cross/zentravo_*_"$cross_arch".deb)
  [[ -f $deb ]] || { echo "test-in-debian: the cross build made no zentravo_*_$cross_arch.deb:" "$work"/out/cross/* >&2; exit 1; }
  architecture=$(dpkg-deb --field "$deb" Architecture)
  dpkg-deb --fsys-tarfile "$deb" | tar --extract --to-stdout ./usr/bin/zentravo >"$work/cross/zentravo"
  machine=$(readelf --file-header "$work/cross/zentravo" | sed -n 's/^ *Machine: *//p')
  echo "The Build-Depends of a cross build with the tests can be met:" \
    "$(grep -c '^Inst ' "$work/out/cross-with-tests-build-dep.log") more packages, among them" \
    "$(grep -o '^Inst \(libgtest-dev\|xvfb\|python3-pil\|openbox\)[^ ]*' "$work/out/cross-with-tests-build-dep.log" | cut -d' ' -f2 | paste -sd' ')"
  echo "$(basename "$deb"): Architecture $architecture, /usr/bin/zentravo built for $machine"
  [[ $architecture == "$cross_arch" && $machine == "$cross_machine" ]] ||
    { echo "test-in-debian: the cross build's package is not for $cross_arch ($cross_machine)" >&2; exit 1; }
}

# piuparts installs the .deb in a bare root, removes and purges it, and finds nothing
# left of it. The root holds what the package depends on, from the cache, so that
# piuparts only installs, removes and purges the package itself; no release holds an
# earlier Zentravo to upgrade from.
step_piuparts() {
  local deb
  deb=$(echo "$work"/out/zentravo_*.deb)
  mmdebstrap_root piuparts "$work/piuparts/root.tar.gz" --variant=minbase --include="$(package_depends "$deb")" \
    --customize-hook="sync-out /var/cache/apt/archives $work/piuparts/downloaded"
  # On Debian 13, apt's preconfiguring during piuparts's own installs leaves debconf's
  # temporary folder behind, which is no file of the package's; Debian 12's piuparts
  # does not know it.
  local status=0
  piuparts --basetgz="$work/piuparts/root.tar.gz" --keep-sources-list --distribution="$suite" \
    --tmpdir="$work/piuparts" --no-upgrade-test --no-eatmydata --log-level=info \
    --ignore=/var/cache/debconf/tmp.ci/ \
    "$deb" >"$work/out/piuparts.log" 2>&1 || status=$?
  ((status == 0)) || tail -n 40 "$work/out/piuparts.log"
  grep -E ' (PASS|FAIL|ERROR): ' "$work/out/piuparts.log" || true
  ((status == 0)) || { echo "test-in-debian: piuparts failed (status $status)" >&2; exit 1; }
}

# package_depends DEB [DEPENDS]: the packages that DEB depends on, and DEPENDS, as one
# comma-separated list without versions, alternatives or the package itself.
package_depends() {
  { dpkg-deb --field "$1" Depends && echo "${2:-}"; } |
    tr ',' '\n' | sed 's/[|(].*//; s/[[:space:]]//g' | grep -vx -e '' -e zentravo -e @ | paste -sd,
}

step_autopkgtest() {
  local deb dsc depends
  deb=$(echo "$work"/out/zentravo_*.deb) dsc=$(echo "$work"/out/zentravo_*.dsc)
  # The root holds what the test and the package depend on, from the cache, so that
  # autopkgtest only installs the package itself; it unpacks the .dsc with dpkg-source
  # and serves the .deb from a repository of its own, made with apt-utils.
  depends=$(package_depends "$deb" "$(sed -n 's/^Depends://p' "$source/debian/tests/control")")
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

# hook NAME [ARGUMENT]: the mmdebstrap hook that runs this script's hook_NAME on the
# root, with the argument after the root.
# shellcheck disable=SC2016
hook() { printf '%q --hook %q "$1" %q' "$self" "$1" "${2:-}"; }

# has_word WORD LIST: whether the space-separated LIST holds WORD.
has_word() { [[ " $2 " == *" $1 "* ]]; }

# with_word WORD LIST: LIST with WORD added, unless it holds it already.
with_word() { if has_word "$1" "$2"; then echo "$2"; else echo "${2:+$2 }$1"; fi; }

# told BUILD LIST [profiles]: the build options (or with "profiles", the build
# profiles) LIST as the build BUILD takes them: as they are for "package", the build as
# told; with nocheck for "nocheck" and "cross", and the profile cross for "cross".
told() {
  case $1:${3:-options} in
    package:*) echo "$2" ;;
    nocheck:* | cross:options) with_word nocheck "$2" ;;
    cross:profiles) with_word cross "$(with_word nocheck "$2")" ;;
  esac
}

# host_arch BUILD OPTION: the option of dpkg-buildpackage or apt-get build-dep (OPTION
# is the name it has there) that names the architecture the build BUILD is for, where
# it is not this machine's.
host_arch() { [[ $1 != cross ]] || echo "$2=$cross_arch"; }

# hook_build_deps ROOT BUILD: the sources of the commit in /build/BUILD/zentravo, and
# the Build-Depends that the build's profiles ask for.
hook_build_deps() {
  local root=$1 build=$2
  mkdir -p "$root/build/$build"
  git -C "$source" archive --prefix=zentravo/ "$commit" | tar --extract --directory="$root/build/$build"
  in_root "$root" env DEBIAN_FRONTEND=noninteractive DEB_BUILD_PROFILES="$(told "$build" "$build_profiles" profiles)" \
    sh -c "cd /build/$build/zentravo && apt-get build-dep -y -q $(host_arch "$build" --host-architecture) ./" >"$work/out/$build-build-dep.log" 2>&1 ||
    { tail -n 30 "$work/out/$build-build-dep.log"; echo "test-in-debian: apt-get build-dep failed" >&2; exit 1; }
  [[ $build == cross ]] || return 0
  # A cross build that runs the tests asks for the tests' Build-Depends too, the tools
  # among them (marked :native) for the build machine: apt must find them all.
  in_root "$root" env DEB_BUILD_PROFILES=cross sh -c \
    "cd /build/cross/zentravo && apt-get build-dep --simulate $(host_arch cross --host-architecture) ./" \
    >"$work/out/cross-with-tests-build-dep.log" 2>&1 ||
    { tail -n 30 "$work/out/cross-with-tests-build-dep.log"
      echo "test-in-debian: the Build-Depends of a cross build with its tests cannot be met" >&2; exit 1; }
}

# build_output BUILD: the folder of the build's results, the step's output ($work/out)
# for "package", $work/out/BUILD for the others.
build_output() { if [[ $1 == package ]]; then echo "$work/out"; else echo "$work/out/$1"; fi; }

# hook_build ROOT BUILD: dpkg-buildpackage in /build/BUILD/zentravo, whose results go to
# the build's output folder.
hook_build() {
  local root=$1 build=$2 out
  out=$(build_output "$build")
  chroot "$root" id zentravo-build >/dev/null 2>&1 ||
    chroot "$root" useradd --system --no-create-home --home-dir /nonexistent zentravo-build
  chroot "$root" chown -R zentravo-build: "/build/$build"
  local host
  host=$(host_arch "$build" --host-arch)
  as_build_daemon "$root" "$build" "$build-dpkg-buildpackage.log" dpkg-buildpackage --no-sign ${host:+"$host"}
  mkdir -p "$out"
  cp "$root/build/$build"/zentravo_* "$out/"
}

# hook_rebuild ROOT BUILD: builds /build/BUILD/zentravo a second time, as Debian's
# developers do in their working trees, and checks that this gives the same package and
# that debian/rules clean then leaves the tree as it was unpacked.
hook_rebuild() {
  local root=$1 build=$2 out
  out=$(build_output "$build")
  as_build_daemon "$root" "$build" "$build-second-build.log" dpkg-buildpackage --no-sign
  local deb
  deb=$(basename "$(echo "$out"/zentravo_*.deb)")
  "$source/data/tests/compare_packages.sh" "$out/$deb" "$root/build/$build/$deb" \
    "The first and the second build in one tree" >>"$work/out/checks.log" ||
    { cat "$work/out/checks.log"; exit 1; }
  as_build_daemon "$root" "$build" "$build-clean.log" debian/rules clean
  mkdir -p "$root/build/$build/unpacked"
  git -C "$source" archive --prefix=zentravo/ "$commit" | tar --extract --directory="$root/build/$build/unpacked"
  local changed
  if ! changed=$(diff --recursive --no-dereference --brief "$root/build/$build/unpacked/zentravo" "$root/build/$build/zentravo"); then
    echo "test-in-debian: after a second build, debian/rules clean leaves the tree otherwise than unpacked:"$'\n'"$changed" >&2
    exit 1
  fi
  echo "After the second build, debian/rules clean leaves the tree as it was unpacked" >>"$work/out/checks.log"
}

# as_build_daemon ROOT BUILD LOG COMMAND...: the command in /build/BUILD/zentravo as a
# build daemon runs it: an unprivileged user with no network (a network namespace of
# its own holds only lo) and no home, with the build's options and profiles; its output
# in $work/out/LOG.
as_build_daemon() {
  local root=$1 build=$2 log=$work/out/$3
  shift 3
  # shellcheck disable=SC2016  # the inner shell expands its own arguments
  if ! with_own_shm "$root" unshare --net chroot --userspec=zentravo-build:zentravo-build "$root" \
    /usr/bin/env -i HOME=/nonexistent PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
    DEB_BUILD_OPTIONS="$(told "$build" "$build_options")" DEB_BUILD_PROFILES="$(told "$build" "$build_profiles" profiles)" \
    sh -c 'cd "$0" && exec "$@"' "/build/$build/zentravo" "$@" </dev/null >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "test-in-debian: $* failed; the whole log is in the step's output above" >&2
    exit 1
  fi
}

# hook_checks ROOT: Debian's checks of the package, by the release's own tools,
# installed only now so that the builds had the Build-Depends alone: lintian on the
# .changes (the source and binary packages), with no error or warning, and blhc on the
# build's log (every compiler and linker line given Debian's flags).
hook_checks() {
  local root=$1 status=0
  in_root "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian blhc \
    >"$work/out/checks-install.log" 2>&1 ||
    { tail -n 30 "$work/out/checks-install.log"; echo "test-in-debian: installing lintian and blhc failed" >&2; exit 1; }
  # Run as root, lintian says it would rather not be; that is no finding.
  in_root "$root" sh -c 'lintian --fail-on error,warning --display-info --tag-display-limit 0 \
    /build/package/zentravo_*.changes >/build/lintian.log 2>&1' || status=$?
  grep -v '^running with root privileges' "$root/build/lintian.log" >"$work/out/lintian.log" || true
  if ((status != 0)); then
    cat "$work/out/lintian.log"
    echo "test-in-debian: lintian finds errors or warnings in the source or binary package (status $status)" >&2
    exit 1
  fi
  { echo "lintian on the .changes: no error or warning"; sed 's/^/  /' "$work/out/lintian.log"; } >>"$work/out/checks.log"
  cp "$work/out/package-dpkg-buildpackage.log" "$root/build/package.log"
  # --all: every flag of hardening=+all, which debian/rules asks for; --debian: but no
  # -fPIE or -pie, which the release's compiler and linker give by default.
  in_root "$root" blhc --all --debian /build/package.log >"$work/out/blhc.log" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$work/out/blhc.log"
    echo "test-in-debian: blhc finds flags missing in the build log (status $status)" >&2
    exit 1
  fi
  echo "blhc on the build log: no flag missing" >>"$work/out/checks.log"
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
[[ ${1:-} == 12 || ${1:-} == 13 ]] || usage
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
cd "$source"
scripts/install-packages.sh debian
debian_roots_setup "$release" test-in-debian

commit=$(git rev-parse --verify HEAD)
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "note: the working tree has changes not yet committed; this tests commit $commit without them"
fi

# The package build's options: the caller's, or a job a processor; nocheck is also
# the build profile, so that apt-get build-dep leaves out the <!nocheck> packages.
build_options=${DEB_BUILD_OPTIONS-parallel=$(nproc)} build_profiles=${DEB_BUILD_PROFILES:-}
! has_word nocheck "$build_options" || build_profiles=$(with_word nocheck "$build_profiles")

# Every comparison below is with the physical path, as /proc shows paths.
work_parent=$(realpath "${ZENTRAVO_DEBIAN_WORK:-/var/tmp}")
work=$(realpath "$(mktemp -d "$work_parent/zentravo-debian-$release-XXXXXX")")
mkdir "$work/out"
# The architecture of the cross build, and its ELF machine as readelf names it.
cross_arch=arm64 cross_machine=AArch64
export work cache source commit suite release repeat self mirror security build_options build_profiles \
  cross_arch cross_machine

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
  echo "== Debian $release: a cross build for $cross_arch"
  run_step cross
  echo "== Debian $release: autopkgtest on $deb_name"
  run_step autopkgtest
  echo "== Debian $release: piuparts on $deb_name"
  run_step piuparts
  passed+=("$deb_name built from Build-Depends, built twice in one tree, lintian and blhc clean;"
           "cross-built for $cross_arch; autopkgtest and piuparts passed;")
fi
echo "== Debian $release: the README's test command"
run_step suite
passed+=("the test command passed$( ((repeat == 1)) || echo " $repeat times in a row")")
echo "Debian $release: ${passed[*]} in $SECONDS s"
