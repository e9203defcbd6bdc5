#!/usr/bin/env bash
# Installs the Debian packages that building, packaging or testing Zentravo needs, and
# only those not yet installed: on a machine that has them all, it asks no registry.
# Every name is one that Debian 12 and Debian 13 both have.
#   scripts/install-packages.sh build     compiler, CMake, Qt 6 and the window's fonts
#   scripts/install-packages.sh package   the above, and what debian/control's Build-Depends name
#   scripts/install-packages.sh test      all of the above, and everything the test suite drives
#   scripts/install-packages.sh debian    only Debian's tools that scripts/test-in-debian.sh runs
#   scripts/install-packages.sh orca      the test group, and the screen reader that scripts/orca-trial.sh tries
# Packages named after the group are installed with it where missing, such as the
# emulator and cross compilers that scripts/test-architectures.sh needs:
#   scripts/install-packages.sh test mmdebstrap crossbuild-essential-armel
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev             # the window, the controls and the event loop
  qt6-base-private-dev     # Qt 6.4's platform interface, the way to its Wayland connection
  qt6-qpa-plugins          # the X11 and offscreen platform plugins
  fonts-dejavu-extra       # DejaVu Sans Condensed, the window's face
  fonts-symbola            # draws the control pictures that stand for codes 0-31 and 127
)
package_packages=(
  dpkg-dev                 # dpkg-buildpackage; then debian/control's Build-Depends
)
test_packages=(
  libgtest-dev               # unit tests
  libbenchmark-dev libxcb1-dev  # benchmarks; the start-up one hears the window map over xcb
  clang libclang-rt-dev      # libFuzzer and the sanitizer runtimes, of the release's clang
  xvfb xdotool xclip x11-utils  # the end-to-end test drives a real window
  x11-xkb-utils              # xkbevd hears the X server's bell, xkbbell rings one: the refused characters
  python3 python3-pil x11-xserver-utils  # pictures of the screen, read with Pillow; xrdb sets Xft.dpi
  python3-pytest             # runs the real-window tests, a pytest package
  openbox                    # a window manager that reports its frame, for the frame test
  weston qt6-wayland wl-clipboard  # the Wayland run: compositor, Qt's plugin, clipboard
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi  # the accessibility bus and its client
  qt6-gtk-platformtheme      # a dark GTK theme handed to Qt, for the colour-scheme test
  xsettingsd                 # a GTK theme name served on X and changed while the program runs
  desktop-file-utils appstream file man-db  # checks of the install tree
  lintian devscripts         # Debian's checks of the package; hardening-check
  git                        # the reproducibility test builds the package from a clone of the commit
  reprotest disorderfs faketime  # the reproducibility test: Debian's tool, its file order and date
  valgrind                   # callgrind counts the start-up's instructions for the start-up guard
  gdb                        # gcore and gdb -p, for debugging the running program as root
  python3-fonttools          # the glyph numbers of the window's faces, for the memory test
)
debian_packages=(
  mmdebstrap autopkgtest     # bare roots of a release; Debian's runner of a package's tests
  uidmap                     # newuidmap and newgidmap, through which autopkgtest's runner maps its root's users
  piuparts                   # installs, removes and purges the package in a bare root
)
orca_packages=(
  orca speech-dispatcher     # scripts/orca-trial.sh: the screen reader and its speech server
)

group=${1:-build}
wanted=("${build_packages[@]}")
case $group in
  build) ;;
  package) wanted+=("${package_packages[@]}") ;;
  test) wanted+=("${package_packages[@]}" "${test_packages[@]}") ;;
  debian) wanted=("${debian_packages[@]}") ;;
  orca) wanted+=("${package_packages[@]}" "${test_packages[@]}" "${orca_packages[@]}") ;;
  *)
    echo "usage: scripts/install-packages.sh build|package|test|debian|orca [PACKAGE...]" >&2
    exit 2
    ;;
esac
wanted+=("${@:2}")

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "install-packages: no apt-get here; Zentravo is built on Debian 12 or 13, with these packages: ${wanted[*]}" >&2
  exit 1
fi

# Through env, since sudo drops the caller's DEBIAN_FRONTEND; and apt waits for a lock
# that another apt holds (two of these at once) rather than failing on it.
apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
if ((EUID != 0)); then apt_get=(sudo "${apt_get[@]}"); fi
updated=false
apt_install() {
  if [[ $updated == false ]]; then
    "${apt_get[@]}" update -q
    updated=true
  fi
  "${apt_get[@]}" "$@" -y -q --no-install-recommends
}

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  apt_install install "${missing[@]}"
fi

# What building the package needs is written once, in debian/control.
if [[ $group == package || $group == test || $group == orca ]] && ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  echo "Installing the Build-Depends of debian/control"
  apt_install build-dep ./
fi
