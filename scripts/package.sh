#!/usr/bin/env bash
# Builds the Debian packages: an optimised build for /usr with Debian's hardened build flags
# (preset "package", build-package/), the store page's screenshots taken by the game, then
# tilequill_<version>_<arch>.deb and tilequill-data_<version>_all.deb in build-package/.
# Install them with: sudo apt-get install ./build-package/tilequill_*.deb ./build-package/tilequill-data_*.deb
#   --arch-only    only the program's package (one build per architecture)
#   --indep-only   only the content's package (built once for every architecture)
#   --check        no screenshots; builds both packages into a scratch folder and checks them
#                  (tests/desktop/package_test.sh: lintian, the desktop validators, Depends)
# TQ_JOBS sets the parallel build jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
parts=both
check=0
for arg in "$@"; do
  case $arg in
    --arch-only) parts=arch ;;
    --indep-only) parts=indep ;;
    --check) check=1 ;;
    *)
      echo "package.sh: unknown argument $arg (--arch-only, --indep-only, --check)" >&2
      exit 64
      ;;
  esac
done
if [ "$check" = 1 ]; then
  parts=both
fi
scripts/deps.sh
jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The content generators read it too.
export TQ_JOBS=$jobs
cmake --preset package >/dev/null
if [ "$parts" = indep ]; then
  cmake --build --preset package -j "$jobs" --target tq_assets
else
  # What the packages hold, no more: the program (and the content it depends on), the icons
  # and the manual page.
  cmake --build --preset package -j "$jobs" --target tilequill tq_icons tq_man
fi

if [ "$check" = 1 ]; then
  scratch=$(mktemp -d /tmp/tilequill-packages-XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  packaging/make_debs.sh build-package "$scratch" "$parts" >/dev/null
  tests/desktop/package_test.sh "$scratch" build-package
  exit 0
fi
if [ "$parts" != indep ]; then
  cmake --build --preset package --target tq_screenshots
fi
# The packages about to be made, never the other part's.
[ "$parts" = indep ] || rm -f build-package/tilequill_*.deb
[ "$parts" = arch ] || rm -f build-package/tilequill-data_*.deb
packaging/make_debs.sh build-package build-package "$parts" | sed 's/^/package.sh: /'
if [ "$parts" != indep ]; then
  echo "package.sh: screenshots for the store page in build-package/screenshots/"
fi
