#!/usr/bin/env bash
# Builds the Debian package: an optimised build for /usr (preset "package", build-package/),
# the store page's screenshots taken by the game, then cpack. Prints the package's name.
# Install it with: sudo apt-get install ./build-package/tilequill_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
cmake --build --preset package --target tq_screenshots
rm -f build-package/tilequill_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/tilequill_*.deb)
echo "package.sh: $deb"
echo "package.sh: screenshots for the store page in build-package/screenshots/"
