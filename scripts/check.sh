#!/usr/bin/env bash
# Source checks run before the tests, each failing on its first finding:
#   1. formatting with the committed .clang-format (`scripts/check.sh --fix` formats in place);
#   2. layering: SDL is included only in engine/ and host/, and no layer includes a header of
#      a layer above it (host -> source -> VeRev -> engine), and no screen includes another
#      screen's header;
#   3. clang-tidy with the committed .clang-tidy over our own code (reads the default preset's
#      compile database, configuring it when missing). TQ_JOBS sets its parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

# 1. Formatting.
if ! out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  echo "check.sh: not formatted with .clang-format (run scripts/check.sh --fix):" >&2
  grep -oE '^[^:]+:[0-9]+' <<<"$out" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "check.sh: formatting ok (${#files[@]} files)"

# 2. Layering.
failed=0
# (bench/desktop/ holds stand-alone yardstick programs, no layer of the game.)
if sdl=$(git grep -nE '^\s*#\s*include\s*[<"](SDL2/)?SDL' -- ':!engine/' ':!host/' ':!bench/desktop/'); then
  echo "check.sh: SDL is included outside engine/ and host/:" >&2
  sed 's/^/  /' <<<"$sdl" >&2
  failed=1
fi
# The rank of a layer, from the folder a file lives in or a header resolves to.
rank_of() {
  case "$1" in
    engine/*) echo 1 ;;
    VeRev/*) echo 2 ;;
    source/*) echo 3 ;;
    host/*) echo 4 ;;
    *) echo 0 ;;
  esac
}
# Where a quoted include resolves: beside the file, else on the layers' include paths.
resolve() {
  local dir=$1 header=$2 root
  for root in "$dir" engine/include VeRev/source source host; do
    if [ -f "$root/$header" ]; then
      echo "$root/$header"
      return
    fi
  done
}
# A git grep hit "file:line:#include "header"": sets file, line and header.
split_include() {
  local rest
  file=${1%%:*}
  rest=${1#*:}
  line=${rest%%:*}
  header=${rest#*\"}
  header=${header%%\"*}
}
while IFS= read -r hit; do
  split_include "$hit"
  target=$(resolve "$(dirname "$file")" "$header")
  [ -n "$target" ] || continue # a generated or third-party header
  if [ "$(rank_of "$target")" -gt "$(rank_of "$file")" ]; then
    echo "check.sh: $file:$line includes $target, a layer above it" >&2
    failed=1
  fi
done < <(git grep -nE '^\s*#\s*include\s*"[^"]+"' -- engine VeRev source)
# Screens open one another through the screen table (source/screens/SceneTable.h) by id: a
# screen's files (those whose name starts with its pair's, as SceneGameMenu.cpp of SceneGame)
# include no other screen's header but their base screen's; outside the screens only
# SceneMakers.cpp, which registers every screen with the table, includes one.
declare -A screen_base=()
while IFS= read -r hit; do
  header=${hit%%:*}
  pair=$(basename "$header" .h)
  base=$(sed -nE 's/^class CScene[A-Za-z]+ : public (CScene[A-Za-z]+).*/\1/p' <<<"${hit#*:}")
  screen_base[$pair]=${base#C}
done < <(git grep -E '^class CScene[A-Za-z]+ :' -- 'source/*.h')
screen_of() {
  local name best=""
  name=$(basename "$1")
  name=${name%.*}
  for pair in "${!screen_base[@]}"; do
    if [[ $name == "$pair"* && ${#pair} -gt ${#best} ]]; then best=$pair; fi
  done
  echo "$best"
}
while IFS= read -r hit; do
  split_include "$hit"
  target=$(screen_of "$header")
  [ -n "$target" ] || continue
  owner=$(screen_of "$file")
  [ "$file" = source/SceneMakers.cpp ] && continue
  [ "$owner" = "$target" ] && continue
  [ -n "$owner" ] && [ "${screen_base[$owner]}" = "$target" ] && continue
  echo "check.sh: $file:$line includes $header, another screen's header (open it through screens/SceneTable.h)" >&2
  failed=1
done < <(git grep -nE '^\s*#\s*include\s*"[^"]+"' -- source)
[ "$failed" -eq 0 ] || exit 1
echo "check.sh: layering ok (no screen includes another screen's header)"

# 3. clang-tidy.
if [ ! -f build/compile_commands.json ]; then
  cmake --preset default >/dev/null
fi
jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
start=$SECONDS
if ! out=$(run-clang-tidy -p build -j "$jobs" -quiet \
  "$PWD/(engine|VeRev|source|host|tests|bench|fuzz|tools)/" 2>&1); then
  echo "check.sh: clang-tidy found problems (.clang-tidy says which checks run and why):" >&2
  sed 's/\x1b\[[0-9;]*m//g' <<<"$out" | grep -E '(warning|error): ' | sed "s#$PWD/##" | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "check.sh: clang-tidy ok ($((SECONDS - start)) s)"
