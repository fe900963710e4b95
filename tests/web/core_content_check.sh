#!/usr/bin/env bash
# Checks that the page's first content package is all the game needs from its start to the main
# menu: the desktop game is installed in a scratch folder with only that package's content (as
# the page has it when the game starts) and run there off-screen under strace to the menu, from a
# fresh saved game and from a damaged one (whose notice the menu shows). Every content file it
# tried to open must have been there. (The logo's preload of the game screen's effects looks
# only for what is there, so those files are not asked for.) A file missing from the package
# would leave the page's logo saying the menu cannot be opened until a later package arrived.
# Usage: core_content_check.sh GAME GENERATED_ASSETS HAND_MADE_ASSETS LISTS_FOLDER SCRATCH
set -euo pipefail
game=$1 generated=$2 hand_made=$3 lists=$4 scratch=$5
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v strace >/dev/null || { echo "strace is not installed (scripts/deps.sh --web installs it)" >&2; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch/games"
# The installed layout the game finds its content by: games/tilequill, share/games/tilequill/assets.
cp "$game" "$scratch/games/tilequill"
data="$scratch/share/games/tilequill/assets"
python3 - "$here/host/web" "$lists" "$data" "$generated" "$hand_made" <<'PY'
import os, shutil, sys
sys.path.insert(0, sys.argv[1])
import package_content as pc
lists = pc.read_lists(["core=" + os.path.join(sys.argv[2], "core-content.txt")])
out = sys.argv[3]
for root in sys.argv[4:]:
    for dirpath, _, files in os.walk(root):
        for name in files:
            rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
            if name.startswith(".") or rel.startswith("server/") or pc.package_of(rel, lists) != "core":
                continue
            os.makedirs(os.path.dirname(os.path.join(out, rel)), exist_ok=True)
            shutil.copyfile(os.path.join(dirpath, name), os.path.join(out, rel))
PY
# The desktop's start looks for one picture of the category list too, as the sign of a whole
# installation (only looked for, not opened; the page's start does not).
mkdir -p "$data/images/hi"
cp "$generated/images/hi/game_background_back.png" "$data/images/hi/"
absent="$scratch/absent.txt"
: >"$absent"
failed=0
run() { # DATA-DIR: one start to the menu; the content files it did not find are added to the list
  env -u TILEQUILL_ASSET_ROOT strace -f -qq -e trace=openat -o "$scratch/strace.txt" \
    "$scratch/games/tilequill" --data-dir "$1" --headless --frames 400 --seed 1 >"$scratch/game.log" 2>&1 ||
    { echo "the game did not reach the menu with the first package's content (data folder $1): $(tail -2 "$scratch/game.log")" >&2; exit 1; }
  grep -q '/assets/' "$scratch/strace.txt" || { echo "the game opened no content at all (strace saw nothing)" >&2; exit 1; }
  # Opened and not there, or (the content's paths are resolved before they are opened) named by
  # the game as missing.
  grep ENOENT "$scratch/strace.txt" | grep -o "\"$data/[^\"]*\"" | sed -e 's#^.*/assets/##' -e 's#"$##' >>"$absent" || true
  grep -o "'assets/[^']*': no such file" "$scratch/game.log" | sed -e "s#^'assets/##" -e "s#': no such file##" >>"$absent" || true
  if grep -q "cannot be opened\|cannot be shown" "$scratch/game.log"; then
    echo "the way to the menu failed with the first package's content: $(grep "cannot be opened\|cannot be shown" "$scratch/game.log" | head -3)" >&2
    failed=1
  fi
}
run "$scratch/fresh"
mkdir -p "$scratch/damaged"
"$scratch/games/tilequill" --data-dir "$scratch/damaged" --headless --frames 20 >/dev/null 2>&1 || true
echo "not a saved game at all" >"$scratch/damaged/tquill1.dat"
run "$scratch/damaged"
if [ -s "$absent" ]; then
  echo "the page's first package lacks what the way to the menu opens: $(sort -u "$absent" | tr '\n' ' ')" >&2
  exit 1
fi
exit $failed
