#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing Zentravo needs,
# and only those not yet installed: on a machine that has them all, it asks no registry.
#   scripts/install-packages.sh build   compiler, CMake, Qt 6 and the window's fonts
#   scripts/install-packages.sh test    the above, and everything the test suite drives
set -euo pipefail

build_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev             # the window, the controls and the event loop
  qt6-qpa-plugins          # the X11 and offscreen platform plugins
  fonts-dejavu-extra       # DejaVu Sans Condensed, the window's face
  fonts-symbola            # draws the control pictures that stand for codes 0-31 and 127
)
test_packages=(
  libgtest-dev libgmock-dev  # unit tests
  libbenchmark-dev libxcb1-dev  # benchmarks; the start-up one hears the window map over xcb
  clang libclang-rt-14-dev   # libFuzzer and the sanitizer runtimes
  xvfb xdotool xclip x11-utils  # the end-to-end test drives a real window
  x11-apps x11-xserver-utils python3  # xwd and a reader of its pictures; xrdb sets Xft.dpi
  openbox                    # a window manager that reports its frame, for the frame test
  weston qt6-wayland wl-clipboard  # the Wayland run: compositor, Qt's plugin, clipboard
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi  # the accessibility bus and its client
  desktop-file-utils appstream dpkg-dev file man-db  # install tree and package checks
  lintian                    # Debian's checks of the package
  git                        # the reproducibility test clones the commit twice
)

wanted=("${build_packages[@]}")
if [[ "${1:-build}" == test ]]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if ((EUID != 0)); then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
