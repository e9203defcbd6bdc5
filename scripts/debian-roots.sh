# shellcheck shell=bash
# Sourced by the scripts that make Debian roots (test-in-debian.sh, test-architectures.sh,
# orca-trial.sh): the registry the roots take their packages from, the copying of the
# packages they downloaded into a cache that the next root is given, and for a bare root
# of a step of its own, the release's root made by mmdebstrap and the running of a
# command in it. debian_roots_setup sets what those functions read: suite, release,
# mirror, security and cache; the caller sets work, the folder of its run, which holds
# the roots and, in $work/out, their logs.
# shellcheck disable=SC2154  # work is the caller's

# debian_registry CALLER: sets mirror and security to the registry this machine's own
# Debian packages come from and to its security archive, or fails, naming CALLER.
debian_registry() {
  # shellcheck disable=SC2016  # apt-get expands $(REPO_URI)
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian' 2>/dev/null | sort -u | head -n 1)
  mirror=${mirror%/}
  [[ -n $mirror ]] || { echo "$1: this machine takes no packages from Debian's registry" >&2; return 1; }
  # shellcheck disable=SC2016
  security=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian-Security' 2>/dev/null | sort -u | head -n 1)
  security=${security%/}
  [[ -n $security ]] || security=${mirror%/debian}/debian-security
}

# copy_packages FROM TO: the .deb files of FROM that TO lacks, as hard links where one
# file system holds both and as copies where not (a work folder elsewhere than the
# cache). Neither side is ever written into: apt and sync-in replace a file whole.
# The caller holds the cache's lock.
copy_packages() {
  local debs=("$1"/*.deb)
  [[ -e ${debs[0]} ]] || return 0
  cp --link --no-clobber -t "$2" "${debs[@]}" 2>/dev/null || cp --no-clobber -t "$2" "${debs[@]}"
}

# debian_roots_setup 12|13 CALLER: the release's suite, the registry this machine's own
# Debian comes from (or a failure naming CALLER), and the cache of packages that every
# root of the release shares, /var/cache/zentravo-test-in-debian/SUITE.
debian_roots_setup() {
  case $1 in
    12) suite=bookworm ;;
    13) suite=trixie ;;
    *) echo "$2: no Debian release $1" >&2; return 2 ;;
  esac
  # shellcheck disable=SC2034  # for the caller
  release=$1
  debian_registry "$2"
  mkdir -p "/var/cache/zentravo-test-in-debian/$suite/archives"
  cache=$(realpath "/var/cache/zentravo-test-in-debian/$suite")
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
    echo "$(basename "$0" .sh): mmdebstrap of the $name root failed (status $status)" >&2
    exit 1
  fi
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

