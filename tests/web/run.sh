#!/usr/bin/env bash
# The browser tests: the page (build-web/page, made by scripts/web.sh) served by nginx with its
# own configuration and prefix in a scratch folder on a free loopback port, the reference content
# server (server/nginx.conf, with its CORS headers) on another, and Debian's Chromium, headless,
# driven by puppeteer-core (installed here with npm ci). A browser that cannot start fails the
# tests with its reason. Prints "N passed, N failed"; the exit code is 1 when any failed.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
page="$root/build-web/page"
fail() { echo "web tests: $*" >&2; echo "0 passed, 1 failed"; exit 1; }
[ -f "$page/tilequill.wasm" ] || fail "no page in $page: build it with scripts/web.sh"
# The desktop game takes the reference pictures and, under strace, shows what each screen opens:
# a build older than the page would check the page against another game.
[ -f build/CMakeCache.txt ] || fail "no desktop build in build/ (cmake --preset default) to take the reference pictures with"
cmake --build build --target tilequill tq_assets tq_server_tree >/dev/null ||
  fail "the desktop build in build/ could not be brought up to date"
[ -x build/host/tilequill ] || fail "no desktop build (build/host/tilequill) to take the reference pictures with"
[ -d build/server/www ] || fail "no reference server tree in build/server"
command -v chromium >/dev/null || fail "chromium is not installed (scripts/deps.sh --web installs it)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tilequill-web-test.XXXXXX")
# nginx's workers run as another user when the tests run as root: they must read the trees.
chmod 755 "$scratch"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${TQ_WEB_KEEP:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
wait_port() { # PORT: until something listens, at most 10 s
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# What the first screens open is in the first package.
tests/web/core_content_check.sh build/host/tilequill build/assets assets host/web/page "$scratch/core" \
  2>"$scratch/core.log" || fail "$(cat "$scratch/core.log")"
# What the other screens open is in the packages a press on the way to them waits for.
tests/web/package_content_check.sh build/host/tilequill host/web/page "$scratch/packages" \
  2>"$scratch/packages.log" || fail "$(cat "$scratch/packages.log")"

# The page.
page_port=$(free_port)
mkdir -p "$scratch/page-server/run"
sed -e "s|@PORT@|$page_port|" -e "s|@PAGE@|$page|" tests/web/page-nginx.conf >"$scratch/page-server/nginx.conf"
nginx -p "$scratch/page-server/" -c nginx.conf -e stderr 2>"$scratch/page-server/stderr.log" &
pids+=($!)
wait_port "$page_port" || fail "nginx for the page did not start: $(tail -3 "$scratch/page-server/stderr.log")"

# The content server, as the maker runs it.
server_port=$(free_port)
mkdir -p "$scratch/content-server/run"
cp -r build/server/www "$scratch/content-server/www"
sed -e "s|listen 127.0.0.1:8080;|listen 127.0.0.1:$server_port;|" server/nginx.conf >"$scratch/content-server/nginx.conf"
nginx -p "$scratch/content-server/" -c nginx.conf -e stderr 2>"$scratch/content-server/stderr.log" &
pids+=($!)
wait_port "$server_port" || fail "the content server did not start: $(tail -3 "$scratch/content-server/stderr.log")"

# The pictures the page must show, drawn by the desktop game at the same size.
mkdir -p "$scratch/reference"
build/host/tilequill --headless --screen menu --window 480x640 --frames 150 --seed 1 \
  --screenshot "$scratch/reference/menu.png" --data-dir "$scratch/reference/data" >/dev/null ||
  fail "the desktop game did not draw the reference menu"

(cd tests/web && npm ci --no-audit --no-fund --silent >/dev/null 2>"$scratch/npm.log") ||
  fail "npm ci failed: $(tail -5 "$scratch/npm.log")"

node "tests/web/${TQ_WEB_SCRIPT:-browser_test.mjs}" --page "http://127.0.0.1:$page_port/" \
  --server "http://127.0.0.1:$server_port/" --server-log "$scratch/content-server/run/access.log" \
  --reference "$scratch/reference" --scratch "$scratch" "$@"
