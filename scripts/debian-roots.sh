# shellcheck shell=bash
# Sourced by the scripts that make Debian roots (test-in-debian.sh, test-architectures.sh):
# the registry the roots take their packages from, and the copying of the packages they
# downloaded into a cache that the next root is given.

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
