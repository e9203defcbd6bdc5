# shellcheck shell=bash
# Sourced by the scripts that make Debian roots: sets mirror and security to the
# registry this machine's own Debian packages come from and to its security archive,
# or fails, naming the caller $1.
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
