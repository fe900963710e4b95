#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tilequill need.
# Only missing packages are installed; nothing is asked. Safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config clang clang-format clang-tidy
  # engine and host: window, input, textures, audio; X11 to ask the display for hardware GL
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libx11-dev
  # property lists (sprite sheets, particles); pictures checked (zlib) and inflated fast
  # (libdeflate) at start-up
  libplist-dev zlib1g-dev libdeflate-dev
  # HTTP client and JSON
  libcurl4-openssl-dev rapidjson-dev
  # links and the support mail open in the desktop's browser and mail program (xdg-open,
  # xdg-email, xdg-mime)
  xdg-utils
  # content generator: drawing, fonts, sound encoding
  libcairo2-dev libfreetype-dev libvorbis-dev libogg-dev
  fonts-comfortaa fonts-dejavu-core fonts-dejavu-extra
  fonts-lato
  fonts-open-sans
  # tests and benchmarks; nginx serves the reference content server (server/) for the maker
  # and in the end-to-end test, openssl makes the https tests' certificates, ca-certificates
  # lets https verify real servers
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev nginx openssl ca-certificates
  # the install test (the desktop's validators) and the Debian packages (dpkg-shlibdeps,
  # dpkg-gencontrol, dpkg-buildflags; lintian checks them; man-db renders the manual page;
  # rsvg-convert draws the scalable icon)
  desktop-file-utils appstream dpkg-dev file lintian man-db librsvg2-bin
  # the real-window test: a virtual display, a small window manager, scripted input; the
  # desktop benchmarks' swap probe drives the board through XTest
  xvfb openbox xdotool x11-utils libxtst-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps.sh: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "deps.sh: need root (or sudo) to install: ${missing[*]}" >&2; exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
# Packages with a service (nginx) must not start it: the game's tests and the maker run
# their own nginx with their own configuration, and a system web server on port 80 is
# nobody's wish. Debian's policy-rc.d hook (exit 101) stops services from starting during
# the install; one that already exists is left as it is.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  trap '$SUDO rm -f "$policy"' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
