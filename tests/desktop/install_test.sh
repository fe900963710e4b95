#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR as a package does, checks the menu entry and the
# AppStream file with the desktop's own validators and the icons, then runs the installed
# program headless from another folder, and from a moved copy of the install, to a screenshot.
# A copy without its phrase lists must say so: an installed program reads only its own files.
# Usage: install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
appid=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in desktop-file-validate appstreamcli cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "install_test: $tool is missing (scripts/deps.sh installs it)" >&2
    exit 1
  fi
done
unset TILEQUILL_ASSET_ROOT TILEQUILL_DATA_DIR
scratch=$(mktemp -d /tmp/tilequill-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install_test: $*" >&2
  exit 1
}

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
  fail "cmake --install failed: $(tail -5 "$scratch/install.log")"
usr="$scratch/root/usr"
[ -x "$usr/games/tilequill" ] || fail "no program in games/"
[ -f "$usr/share/man/man6/tilequill.6" ] || fail "no manual page in share/man/man6/"

desktop_file="$usr/share/applications/$appid.desktop"
metainfo="$usr/share/metainfo/$appid.metainfo.xml"
desktop-file-validate "$desktop_file" || fail "desktop-file-validate rejects $desktop_file"
grep -qx 'Categories=Game;LogicGame;' "$desktop_file" || fail "the menu entry is not in Game;LogicGame;"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<release version=\"[0-9.]*\" date=\"[0-9-]*\"" "$metainfo" || fail "the metainfo names no release"

# The icon at every hicolor size, each a PNG of its size (width and height at bytes 16 to 23).
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/$appid.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
  [ "$dims" = "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
    fail "$icon is not ${size}x${size} ($dims)"
done

svg="$usr/share/icons/hicolor/scalable/apps/$appid.svg"
grep -q '<svg' "$svg" || fail "no scalable icon $svg"
! grep -q '<image' "$svg" || fail "the scalable icon holds pixels: $svg"

# Every file of the content manifest's game folders, the phrase lists and the layouts; nothing
# of the reference server.
expected=$(grep -Ec '^(images|sheets|fonts|sounds)/' "$source_dir/tools/assetgen/manifest.tsv")
installed=$(cd "$usr/share/games/tilequill/assets" && find images sheets fonts sounds -type f | wc -l)
[ "$installed" -eq "$expected" ] || fail "$installed generated files installed, the manifest lists $expected"
[ -f "$usr/share/games/tilequill/assets/data/categories.txt" ] || fail "no phrase lists"
[ -f "$usr/share/games/tilequill/assets/levels/level_001.txt" ] || fail "no level layouts"
[ -f "$usr/share/doc/tilequill/copyright" ] || fail "no copyright file"
[ ! -e "$usr/share/games/tilequill/assets/server" ] || fail "the reference server's files are installed"

run() { # program folder: runs it headless from folder, the screenshot lands there
  (cd "$2" && "$1" --headless --frames 30 --screenshot shot.png --data-dir "$scratch/data")
}
mkdir -p "$scratch/elsewhere"
out=$(run "$usr/games/tilequill" "$scratch/elsewhere") || fail "the installed program failed: $out"
[ "$(stat -c %s "$scratch/elsewhere/shot.png")" -gt 20000 ] || fail "the screenshot is missing or empty"
echo "installed program: $out"

# Moved elsewhere, it finds its content beside itself.
mv "$scratch/root/usr" "$scratch/moved"
rm "$scratch/elsewhere/shot.png"
out=$(run "$scratch/moved/games/tilequill" "$scratch/elsewhere") || fail "the moved program failed: $out"
[ -f "$scratch/elsewhere/shot.png" ] || fail "the moved program saved no screenshot"

# Without its phrase lists it stops and says where it looked, rather than reading the build.
rm "$scratch/moved/share/games/tilequill/assets/data/categories.txt"
set +e
out=$(run "$scratch/moved/games/tilequill" "$scratch/elsewhere" 2>&1)
code=$?
set -e
[ "$code" -eq 1 ] || fail "a broken install exited with $code: $out"
grep -q "content is missing" <<<"$out" || fail "a broken install said: $out"
grep -q "$scratch/moved/share/games/tilequill/" <<<"$out" || fail "the message names no folder: $out"
grep -q "$build" <<<"$out" && fail "the installed program looked into the build tree: $out"
echo "install_test: ok"
