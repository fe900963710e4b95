#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tilequill need.
# Only missing packages are installed; nothing is asked. Safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config clang clang-format clang-tidy
  # engine and host: window, input, textures, audio
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  # property lists (sprite sheets, particles)
  libplist-dev
  # HTTP client and JSON
  libcurl4-openssl-dev rapidjson-dev
  # content generator: drawing, fonts, sound encoding
  libcairo2-dev libfreetype-dev libvorbis-dev libogg-dev
  fonts-comfortaa fonts-dejavu-core fonts-dejavu-extra
  fonts-lato
  fonts-open-sans
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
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
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
