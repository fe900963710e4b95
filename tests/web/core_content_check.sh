#!/usr/bin/env bash
# Checks that the page's first content package holds every file the game opens from its start
# to the main menu: the desktop game is run there off-screen under strace, from a fresh saved
# game and from a damaged one (whose notice the menu shows), and each content file it opened
# must match a pattern of host/web/page/core-content.txt. A file missing there would leave the
# page's logo saying the menu cannot be opened until the second package arrived.
# Usage: core_content_check.sh GAME CORE_LIST SCRATCH
set -euo pipefail
game=$1 list=$2 scratch=$3
command -v strace >/dev/null || { echo "strace is not installed (scripts/deps.sh --web installs it)" >&2; exit 1; }
mkdir -p "$scratch"
opened="$scratch/opened.txt"
: >"$opened"
run() { # DATA-DIR: one start to the menu, its opened content files added to the list
  strace -f -qq -e trace=openat -o "$scratch/strace.txt" \
    "$game" --data-dir "$1" --headless --frames 400 --seed 1 >/dev/null 2>&1 ||
    { echo "the game did not reach the menu (data folder $1)" >&2; exit 1; }
  grep -o '/assets/[^"]*' "$scratch/strace.txt" | sed 's#^.*/assets/##' >>"$opened" || true
}
run "$scratch/fresh"
mkdir -p "$scratch/damaged"
"$game" --data-dir "$scratch/damaged" --headless --frames 20 >/dev/null 2>&1 || true
echo "not a saved game at all" >"$scratch/damaged/tquill1.dat"
run "$scratch/damaged"
python3 - "$list" "$opened" <<'PY'
import fnmatch, sys
patterns = [l.strip() for l in open(sys.argv[1]) if l.strip() and not l.lstrip().startswith('#')]
missing = sorted({f.strip() for f in open(sys.argv[2]) if f.strip()} -
                 {f.strip() for f in open(sys.argv[2]) if any(fnmatch.fnmatch(f.strip(), p) for p in patterns)})
if missing:
    print("the page's first package lacks what the way to the menu opens: " + ", ".join(missing), file=sys.stderr)
    sys.exit(1)
PY
