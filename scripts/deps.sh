#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tilequill need.
# Only missing packages are installed; nothing is asked. Safe to run again.
# --web adds what the browser build and its tests need (scripts/web.sh): the WebAssembly
# compiler, Debian's Chromium, Node with npm, and a deb-src entry so that the libraries can be
# built from Debian's own source packages.
set -euo pipefail
web=0
[ "${1:-}" = "--web" ] && web=1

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

if [ $web -eq 1 ]; then
  PACKAGES+=(
    # the browser build: emcc, and the libraries' source packages (apt-get source, dpkg-source)
    emscripten dpkg-dev
    # the browser tests: Chromium headless, driven from Node
    chromium nodejs
    # the check that the page's first package holds what the way to the menu opens
    strace
  )
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with some Node builds; Debian's own npm only when there is none.
if [ $web -eq 1 ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
# apt-get source needs a deb-src entry: the machine's own Debian sources, as source.
need_src=0
if [ $web -eq 1 ] && ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
  need_src=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "deps.sh: need root (or sudo) to install: ${missing[*]}" >&2; exit 1
  fi
fi
if [ $need_src -eq 1 ]; then
  src=/etc/apt/sources.list.d/tilequill-deb-src.sources
  base=/etc/apt/sources.list.d/debian.sources
  echo "deps.sh: adding Debian's source packages ($src)"
  if [ -f "$base" ]; then
    sed -e 's/^Types:.*/Types: deb-src/' "$base" | $SUDO tee "$src" >/dev/null
  else
    # A one-line sources.list: its deb lines as deb-src.
    grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/tilequill-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
  if [ ${#missing[@]} -eq 0 ]; then
    exit 0
  fi
fi

echo "deps.sh: installing ${missing[*]}"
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
