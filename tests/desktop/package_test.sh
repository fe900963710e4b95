#!/usr/bin/env bash
# Checks the Debian packages as Debian checks its own: lintian (pedantic, info tags shown) must
# report no error and no warning; the menu entry and the AppStream file pass their validators;
# the manual page renders without a warning; the program's needed libraries are all in
# Depends, with libcurl at least the version of the newest option the client sets; the
# program's package depends on exactly its own version of the data package, which is
# Architecture: all.
# Usage: package_test.sh DEBS_DIR BUILD_DIR (scripts/package.sh --check runs it)
set -euo pipefail
debs=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
  echo "package_test: $*" >&2
  exit 1
}
for tool in lintian desktop-file-validate appstreamcli dpkg-deb objdump man rsvg-convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
appid=$(sed -n 's/^TQ_APP_ID:STRING=//p' "$build/CMakeCache.txt")
program_deb=$(ls "$debs"/tilequill_"$version"_*.deb)
data_deb="$debs/tilequill-data_${version}_all.deb"
[ -f "$program_deb" ] && [ -f "$data_deb" ] || fail "missing packages in $debs: $(ls "$debs")"
scratch=$(mktemp -d /tmp/tilequill-package-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# lintian: every tag shown, an E: or W: fails. Overrides live in packaging/debian/, each with its
# reason on the line above.
set +e
lintian -I -E --pedantic --tag-display-limit 0 "$program_deb" "$data_deb" >"$scratch/lintian.txt" 2>&1
code=$?
set -e
cat "$scratch/lintian.txt"
# Exit code 1 is an error tag, found below; more is lintian itself failing.
[ "$code" -le 1 ] || fail "lintian could not check the packages (exit $code)"
if grep -qE '^(E|W): ' "$scratch/lintian.txt"; then
  fail "lintian reports errors or warnings (above)"
fi

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$data_deb" Architecture)" = all ] || fail "tilequill-data is not Architecture: all"
depends=$(field "$program_deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(field "$program_deb" Recommends)"
grep -qE "(^|, )tilequill-data \(= $version\)(,|$)" <<<"$depends" || fail "no exact-version tilequill-data in Depends"
grep -qE "(^|, )xdg-utils(,|$)" <<<"$(field "$program_deb" Recommends)" || fail "xdg-utils is not recommended"

dpkg-deb -x "$program_deb" "$scratch/root"
dpkg-deb -x "$data_deb" "$scratch/root"
usr="$scratch/root/usr"
program="$usr/games/tilequill"
[ -x "$program" ] || fail "no program in /usr/games"

# Every library the program needs comes from a package in Depends.
depend_names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ :].*//')
for lib in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  # (awk reads to the end: a reader that stops early would kill ldconfig with SIGPIPE.)
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !found { print $NF; found = 1 }')
  [ -n "$path" ] || fail "$lib is not on this machine"
  # dpkg knows a library by the path its package installed, with or without /usr (merged /usr).
  owner=""
  for candidate in "$path" "$(readlink -f "$path")"; do
    for p in "$candidate" "${candidate#/usr}" "/usr$candidate"; do
      [ -n "$owner" ] || owner=$(dpkg-query -S "$p" 2>/dev/null | head -1 | cut -d: -f1 || true)
    done
  done
  [ -n "$owner" ] || fail "no package owns $path ($lib)"
  grep -qFx "$owner" <<<"$depend_names" || fail "$lib comes from $owner, which Depends lacks"
  echo "needed $lib: $owner"
done
# libcurl at least as new as the newest option the client sets (packaging/debian/libcurl-versions).
curl_min=$(awk '!/^#/ { print $2 }' "$source_dir/packaging/debian/libcurl-versions" | sort -V | tail -1)
grep -qE "libcurl[0-9a-z-]* \(>= $curl_min\)" <<<"$depends" || fail "Depends asks for no libcurl >= $curl_min"

desktop-file-validate "$usr/share/applications/$appid.desktop" || fail "desktop-file-validate rejects the menu entry"
appstreamcli validate --pedantic --no-net "$usr/share/metainfo/$appid.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"

# The manual page renders cleanly (lintian runs the same check; its warnings name the line).
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$usr/share/man/man6/tilequill.6.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page does not render cleanly: $man_warnings"

# The scalable icon draws, and is the tile (blue) rather than a blank.
rsvg-convert -w 64 -h 64 "$usr/share/icons/hicolor/scalable/apps/$appid.svg" -o "$scratch/icon.png" ||
  fail "the scalable icon does not render"
[ "$(stat -c %s "$scratch/icon.png")" -gt 2000 ] || fail "the scalable icon renders empty"

# The content package holds every file of the manifest's game folders.
expected=$(grep -Ec '^(images|sheets|fonts|sounds)/' "$source_dir/tools/assetgen/manifest.tsv")
installed=$(cd "$usr/share/games/tilequill/assets" && find images sheets fonts sounds -type f | wc -l)
[ "$installed" -eq "$expected" ] || fail "tilequill-data holds $installed generated files, the manifest lists $expected"

# The installed program runs from its unpacked tree, headless, from another folder.
mkdir -p "$scratch/elsewhere"
out=$(cd "$scratch/elsewhere" && "$program" --version) || fail "--version failed: $out"
[ "$out" = "tilequill $version (build $(sed -n 's/^#define KV_CFG_BUILD "\(.*\)"/\1/p' \
  "$build/VeRev/generated/KvBuildConfig.h"))" ] || fail "--version says: $out"
(cd "$scratch/elsewhere" && "$program" --headless --frames 20 --screenshot shot.png --data-dir "$scratch/data" \
  >"$scratch/run.log" 2>&1) || fail "the packaged program failed: $(cat "$scratch/run.log")"
[ -s "$scratch/elsewhere/shot.png" ] || fail "the packaged program saved no screenshot"
echo "package_test: ok ($(basename "$program_deb") $(stat -c %s "$program_deb") bytes," \
  "$(basename "$data_deb") $(stat -c %s "$data_deb") bytes)"
