#!/usr/bin/env bash
# Runs the README's test command on a bare Debian of the release named, as CI runs it:
# makes a minimal root with debootstrap from the package registry this machine uses,
# clones the commit checked out into it, and runs `bash .ci/run` there as root, with
# CI=true, no standard input and a clean environment. Then builds the package there
# with scripts/package.sh, installs it with apt-get into a second bare root of the same
# release, and checks that the installed program shows its window.
#   scripts/test-in-debian.sh 12|13
# Needs root and debootstrap. Downloaded packages are kept in
# /var/cache/zentravo-test-in-debian/RELEASE for the next run.
#
# The roots get a /dev of their own (a tmpfs with the few device nodes a build needs,
# and their own devpts), never the machine's. Before anything is deleted every mount
# under a root is undone, /proc/mounts is checked to show none left, and the deletion
# stays on the root's own file system.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  12) suite=bookworm ;;
  13) suite=trixie ;;
  *)
    echo "usage: scripts/test-in-debian.sh 12|13" >&2
    exit 2
    ;;
esac
release=$1
if ((EUID != 0)); then
  echo "test-in-debian: needs root, for debootstrap and chroot" >&2
  exit 1
fi
command -v debootstrap >/dev/null ||
  { echo "test-in-debian: needs debootstrap (apt-get install debootstrap)" >&2; exit 1; }

# The registry this machine's own Debian comes from.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian' 2>/dev/null | sort -u | head -n 1)
mirror=${mirror%/}
[[ -n $mirror ]] || mirror=http://deb.debian.org/debian
security=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian-Security' 2>/dev/null | sort -u | head -n 1)
security=${security%/}
[[ -n $security ]] || security=${mirror%/debian}/debian-security

commit=$(git rev-parse --verify HEAD)
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "note: the working tree has changes not yet committed; this tests commit $commit without them"
fi

cache=/var/cache/zentravo-test-in-debian/$suite
mkdir -p "$cache/debootstrap" "$cache/archives/partial"
work=$(mktemp -d /var/tmp/zentravo-debian-"$release"-XXXXXX)
roots=()

# Every mount at or below $1, deepest first.
mounts_under() {
  awk -v root="$1" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/mounts | sort -r
}

# Ends what still runs inside the root $1 and undoes every mount below it.
release_root() {
  local root=$1 pid link mount
  for pid in /proc/[0-9]*; do
    link=$(readlink "$pid/root" 2>/dev/null) || continue
    if [[ $link == "$root" || $link == "$root"/* ]]; then kill -KILL "${pid#/proc/}" 2>/dev/null || true; fi
  done
  for mount in $(mounts_under "$root"); do
    umount "$mount" 2>/dev/null || umount --lazy "$mount"
  done
}

cleanup() {
  local root left
  for root in "${roots[@]}"; do release_root "$root"; done
  for root in "${roots[@]}"; do
    left=$(mounts_under "$root")
    if [[ -n $left ]]; then
      echo "test-in-debian: still mounted, so $work is left in place:"$'\n'"$left" >&2
      return
    fi
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# make_root NAME: a bare root of the release in $work/NAME, with its /dev, /proc, /sys
# and the package cache mounted, and the release's sources, updates and security
# updates to install from. Nothing that installs a service may start it there.
make_root() {
  local root=$work/$1
  roots+=("$root")
  debootstrap --variant=minbase --include=ca-certificates \
    --cache-dir="$cache/debootstrap" "$suite" "$root" "$mirror" >"$work/$1-debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/$1-debootstrap.log"; echo "test-in-debian: debootstrap $suite failed" >&2; exit 1; }
  cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"

  mount -t tmpfs -o mode=755,nosuid,size=16m zentravo-dev "$root/dev"
  local node name major minor
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    read -r name major minor <<<"$node"
    mknod -m 666 "$root/dev/$name" c "$major" "$minor"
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
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
}

# in_root NAME COMMAND...: runs the command as root in the root NAME, with no standard
# input and nothing of this shell's environment but what CI has.
in_root() {
  local root=$work/$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" </dev/null
}

echo "== Debian $release ($suite) from $mirror: the README's test command on commit $commit"
make_root build
in_root build apt-get update -q >/dev/null
in_root build env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends git >/dev/null
git clone --quiet --no-checkout "$PWD" "$work/build/root/zentravo"
git -C "$work/build/root/zentravo" checkout --quiet --detach "$commit"
in_root build bash -c 'cd /root/zentravo && bash .ci/run'

echo "== Debian $release: the package, built by scripts/package.sh"
deb=$(in_root build bash -c 'cd /root/zentravo && scripts/package.sh' | tail -n 1)
[[ $deb == /*.deb && -f $work/build$deb ]] ||
  { echo "test-in-debian: scripts/package.sh named no package: $deb" >&2; exit 1; }

echo "== Debian $release: $(basename "$deb") installed on a bare system"
make_root install
cp "$work/build$deb" "$work/install/root/"
cp debian/tests/window-shows "$work/install/root/"
in_root install apt-get update -q >/dev/null
in_root install env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  "/root/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log"; echo "test-in-debian: apt-get install of the package failed" >&2; exit 1; }
in_root install env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  xvfb x11-utils >/dev/null
in_root install /root/window-shows

echo "Debian $release: the test command passed, and $(basename "$deb") installs and shows its window"
