#!/usr/bin/env bash
# Installs every Debian package KORAVEN needs to build, run and test, and any
# further packages named on the command line (the benchmarks' tools).
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  # the fuzz harnesses (scripts/fuzz.sh): clang with its libFuzzer runtime
  clang libclang-rt-dev
  googletest libgtest-dev libgmock-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev
  libpcsclite-dev libzint-dev libjpeg62-turbo-dev libsimpleini-dev
  libx11-dev libxtst-dev qt6-websockets-dev libfontconfig-dev
  # Fill Form on wlroots compositors: client code of the protocols, keymaps
  libwayland-bin libwayland-dev libxkbcommon-dev
  # services and tools for running and testing
  pcscd vsmartcard-vpcd xvfb xauth icewm xdotool zenity x11-utils strace
  fonts-thai-tlwg fonts-dejavu-core poppler-utils zbar-tools
  # the pictures of a build whose Qt has no Svg module (the Windows build)
  librsvg2-bin
  # Fill Form on Wayland: headless sway and mutter, the desktop portal with
  # its GNOME backend, the accessibility services that answer its dialog,
  # and a native GTK 3 form; the same accessibility services (AT-SPI) read
  # the program's windows as a screen reader does
  sway mutter xwayland dbus-daemon xdg-desktop-portal xdg-desktop-portal-gnome
  at-spi2-core python3-gi gir1.2-gtk-3.0 gir1.2-atspi-2.0
  # the Debian package and its checks
  dpkg-dev file lintian appstream desktop-file-utils
  # the local service's example page in a headless browser
  chromium chromium-driver python3-selenium
  # the Windows program: the mingw-w64 cross compilers of the posix thread
  # model (std::thread), perl for Qt's build (syncqt), nasm for the SIMD
  # code of libjpeg-turbo as in Debian's own build, Debian's 64-bit Wine
  # to run it, and screenshots of its windows (xwd, convert)
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix perl nasm
  wine wine64 x11-apps imagemagick
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
