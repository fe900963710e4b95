#!/usr/bin/env bash
# Builds the Debian packages from a built tree: tilequill (the program, menu entry, icons,
# metainfo, manual page; this machine's architecture) and tilequill-data (the content,
# Architecture: all, the same from every machine and compiler). What debhelper would do, with
# Debian's own tools: cmake --install per component into a staging folder, strip, compress
# the manual page and changelogs, dpkg-shlibdeps for the libraries, dpkg-gencontrol for the
# control file, dpkg-deb to pack.
# Usage: make_debs.sh BUILD_DIR OUT_DIR [both|arch|indep]
#   arch: only tilequill (a build per architecture); indep: only tilequill-data (built once).
set -euo pipefail
umask 022
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
parts=${3:-both}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() {
  echo "make_debs: $*" >&2
  exit 1
}
case $parts in both | arch | indep) ;; *) fail "the third argument is both, arch or indep, not $parts" ;; esac
for tool in dpkg-shlibdeps dpkg-gencontrol dpkg-deb dpkg-parsechangelog cmake strip gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done

work=$(mktemp -d /tmp/tilequill-debs-XXXXXX)
trap 'rm -rf "$work"' EXIT
# dpkg's tools read debian/control and debian/changelog below the folder they run in.
mkdir -p "$work/src/debian"
[ -f "$build/packaging/debian/control" ] || fail "$build is not a configured build (no packaging/debian/control)"
cp "$build/packaging/debian/control" "$work/src/debian/control"
cp "$source_dir/packaging/debian/changelog" "$work/src/debian/changelog"
cd "$work/src"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog_version=$(dpkg-parsechangelog -S Version)
[ "$version" = "$changelog_version" ] ||
  fail "the project is version $version, packaging/debian/changelog's last entry $changelog_version: add an entry"
# Files dated no later than the last changelog entry, so the same sources give the same packages.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
export SOURCE_DATE_EPOCH

# stage PACKAGE COMPONENT: installs the component into $work/PACKAGE as Debian lays it out.
stage() {
  local root="$work/$1"
  DESTDIR="$root" cmake --install "$build" --component "$2" --prefix /usr >"$work/install-$1.log" ||
    fail "cmake --install of $2 failed: $(tail -5 "$work/install-$1.log")"
  gzip -9n "$root/usr/share/doc/$1/changelog"
  if [ -d "$root/usr/share/man" ]; then
    find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
  fi
  local overrides="$source_dir/packaging/debian/$1.lintian-overrides"
  if [ -f "$overrides" ]; then
    install -D -m 644 "$overrides" "$root/usr/share/lintian/overrides/$1"
  fi
  find "$root" -type d -exec chmod 755 {} +
  find "$root" -newermt "@$SOURCE_DATE_EPOCH" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# pack PACKAGE: control file, checksums and the .deb.
pack() {
  local root="$work/$1"
  mkdir -p "$root/DEBIAN"
  (cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  chmod 644 "$root/DEBIAN/md5sums"
  touch "$work/$1.substvars"
  dpkg-gencontrol -p"$1" -P"$root" -T"$work/$1.substvars" -f"$work/files"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
}

if [ "$parts" != indep ]; then
  stage tilequill program
  program="$work/tilequill/usr/games/tilequill"
  [ -x "$program" ] || fail "no program in usr/games"
  # As dh_strip does: no symbols, no build comments; the build id stays.
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$program"
  dpkg-shlibdeps -T"$work/tilequill.substvars" -e "$program" 2>"$work/shlibdeps.log" ||
    fail "dpkg-shlibdeps failed: $(cat "$work/shlibdeps.log")"
  # libcurl is loaded by its file name when the first transfer needs it, so no linked symbol
  # names it: the package that ships that file (libcurl.so.4: libcurl4) is named here. And it
  # refuses an option it does not know, so it must be at least as new as the newest option the
  # HTTP client sets.
  table="$source_dir/packaging/debian/libcurl-versions"
  curl_min=0
  for name in $(grep -ohE '\bCURL(OPT|INFO)_[A-Z0-9_]+' "$source_dir"/VeRev/source/net/*.cpp | sort -u); do
    v=$(awk -v n="$name" '$1 == n { print $2 }' "$table")
    [ -n "$v" ] || fail "$name is not in packaging/debian/libcurl-versions: add the libcurl version that brought it"
    curl_min=$(printf '%s\n%s\n' "$curl_min" "$v" | sort -V | tail -1)
  done
  grep -q '"libcurl.so.4"' "$source_dir/VeRev/source/net/KvHttpTransportCurl.cpp" ||
    fail "the HTTP client no longer loads libcurl.so.4: name the package that ships the file it loads"
  curl_package=libcurl4
  echo "curl:Depends=$curl_package (>= $curl_min)" >>"$work/tilequill.substvars"
  pack tilequill
fi
if [ "$parts" != arch ]; then
  stage tilequill-data data
  [ -d "$work/tilequill-data/usr/share/games/tilequill/assets" ] || fail "no content in usr/share/games/tilequill"
  pack tilequill-data
fi
ls "$out"/tilequill*_"$version"_*.deb
