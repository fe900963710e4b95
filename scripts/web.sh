#!/usr/bin/env bash
# Builds Tilequill for the browser: installs what is missing (scripts/deps.sh --web), builds
# the libraries from Debian's source packages once into a cache outside the checkout, draws
# the content with the native content generator, compiles the game to WebAssembly and puts
# the page together in build-web/page/. --serve then serves it on 127.0.0.1 (a free port, or
# TQ_WEB_PORT) and prints its address; extra arguments after --serve are ignored.
#
# The library cache is ${XDG_CACHE_HOME:-$HOME/.cache}/tilequill-web/ (TQ_WEB_CACHE to move it):
# one folder per set of library versions, compiler and flags, reused by every later build.
# TQ_JOBS sets the parallel jobs (default: all cores); TQ_WEB_BUILD the build folder (default
# build-web/ in the checkout).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
serve=0
for a in "$@"; do
  case "$a" in
    --serve) serve=1 ;;
    -h | --help)
      sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *) echo "web.sh: unknown option $a" >&2; exit 64 ;;
  esac
done

scripts/deps.sh --web
jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
export TQ_JOBS=$jobs

# --- the compiler ------------------------------------------------------------------------------
# Debian's emscripten ships its system libraries prebuilt in a frozen cache; a writable copy lets
# emcc build the few variants it lacks (offline, from the sources it ships).
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${TQ_WEB_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/tilequill-web}
mkdir -p "$cache"
emver=$(dpkg-query -W -f='${Version}' emscripten)
export EM_CACHE="$cache/emcache-$emver"
export EM_FROZEN_CACHE=
if [ ! -f "$EM_CACHE/.tq-ready" ]; then
  echo "web.sh: copying emscripten's system libraries to $EM_CACHE"
  rm -rf "$EM_CACHE"
  cp -a /usr/share/emscripten/cache "$EM_CACHE"
  touch "$EM_CACHE/.tq-ready"
fi
# Debian's Node does not search its own module folder; emcc's optimiser needs acorn from it.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# emcmake's emulator flag is one that newer Node refuses, which fails configure checks.
emulator="/usr/bin/node;--no-experimental-fetch"

# --- the libraries -----------------------------------------------------------------------------
libs=(libsdl2 zlib libpng1.6 libogg libvorbis libsdl2-image libsdl2-mixer libdeflate libplist)
lib_cflags="-O2"
# The key: every source version, the compiler, the flags and this script's build recipes.
key_text="emscripten $emver; cflags $lib_cflags"
for l in "${libs[@]}"; do
  v=$(apt-cache showsrc "$l" | awk '/^Version:/ {print $2; exit}')
  [ -n "$v" ] || { echo "web.sh: no Debian source package $l (deps.sh adds the deb-src entry)" >&2; exit 1; }
  key_text+="; $l $v"
done
key_text+="; $(sed -n '/^# --- the libraries/,/^# --- end of the libraries/p' "$0" | sha256sum | cut -c1-16)"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache/libs-$key"

build_libs() {
  local work="$cache/work-$key"
  rm -rf "$cache"/work-* "$cache"/libs-*.tmp
  mkdir -p "$work" "$prefix.tmp/lib" "$prefix.tmp/include"
  local p="$prefix.tmp"
  (cd "$work" && for l in "${libs[@]}"; do apt-get source -qq --download-only "$l" >/dev/null 2>&1; done &&
    for d in *.dsc; do dpkg-source -x --no-check "$d" >/dev/null 2>&1; done)
  src() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }
  local cm=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$p"
    -DCMAKE_PREFIX_PATH="$p" -DCMAKE_FIND_ROOT_PATH="$p" -DCMAKE_C_FLAGS="$lib_cflags"
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$emulator")
  cmake_lib() { # name source-dir extra-args...
    local name=$1 dir=$2
    shift 2
    echo "web.sh: building $name"
    emcmake cmake -S "$dir" -B "$work/build-$name" "${cm[@]}" "$@" >"$work/$name.log" 2>&1 &&
      cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
      cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
      { echo "web.sh: $name failed; its log: $work/$name.log" >&2; tail -n 30 "$work/$name.log" >&2; return 1; }
  }
  # zlib: its CMake build wants a Windows resource file that Debian's source leaves out.
  echo "web.sh: building zlib"
  (cd "$(src zlib)" && CFLAGS="$lib_cflags" emconfigure ./configure --static --prefix="$p" &&
    emmake make -j "$jobs" libz.a && emmake make install-libLTLIBRARIES install-static install-headers 2>/dev/null ||
    { cp libz.a "$p/lib/" && cp zlib.h zconf.h "$p/include/"; }) >"$work/zlib.log" 2>&1 ||
    { echo "web.sh: zlib failed; its log: $work/zlib.log" >&2; return 1; }
  [ -f "$p/lib/libz.a" ] || cp "$(src zlib)/libz.a" "$p/lib/"
  [ -f "$p/include/zlib.h" ] || cp "$(src zlib)"/{zlib.h,zconf.h} "$p/include/"
  cmake_lib SDL2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF
  cmake_lib libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$p/lib/libz.a" -DZLIB_INCLUDE_DIR="$p/include"
  cmake_lib libogg "$(src libogg)" -DINSTALL_DOCS=OFF
  cmake_lib libvorbis "$(src libvorbis)" -DOGG_LIBRARY="$p/lib/libogg.a" -DOGG_INCLUDE_DIR="$p/include"
  cmake_lib SDL2_image "$(src libsdl2-image)" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  cmake_lib SDL2_mixer "$(src libsdl2-mixer)" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF
  echo "web.sh: building libdeflate"
  (cd "$(src libdeflate)" && emmake make -j "$jobs" CC=emcc AR=emar CFLAGS="$lib_cflags" libdeflate.a &&
    cp libdeflate.a "$p/lib/" && cp libdeflate.h "$p/include/") >"$work/libdeflate.log" 2>&1 ||
    { echo "web.sh: libdeflate failed; its log: $work/libdeflate.log" >&2; return 1; }
  # libplist: no configure script without the autotools; its sources compile as they are.
  echo "web.sh: building libplist"
  (cd "$(src libplist)" && mkdir -p tq-obj &&
    for f in src/*.c libcnary/node.c libcnary/node_list.c; do
      emcc $lib_cflags -D_GNU_SOURCE -Iinclude -Isrc -Ilibcnary/include \
        -c "$f" -o "tq-obj/$(basename "$f" .c).o" || exit 1
    done && emar rcs "$p/lib/libplist-2.0.a" tq-obj/*.o && cp -r include/plist "$p/include/") \
    >"$work/libplist.log" 2>&1 || { echo "web.sh: libplist failed; its log: $work/libplist.log" >&2; return 1; }
  printf '%s\n' "$key_text" >"$p/KEY"
  mv "$p" "$prefix"
  rm -rf "$work"
}
# --- end of the libraries ----------------------------------------------------------------------

if [ ! -f "$prefix/KEY" ]; then
  echo "web.sh: building the libraries into $prefix (once)"
  build_libs
else
  echo "web.sh: libraries from $prefix"
fi

# --- the content (native) ----------------------------------------------------------------------
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target tq_assets tq_server_tree tq_icons

# --- the game ----------------------------------------------------------------------------------
build="${TQ_WEB_BUILD:-$root/build-web}"
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_WEB_PREFIX="$prefix" \
  -DTQ_WEB_ASSETS="$root/build/assets" -DTQ_WEB_ICONS="$root/build/icons/hicolor" "-DCMAKE_CROSSCOMPILING_EMULATOR=$emulator" \
  -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
page="$build/page"
rm -f "$page"/*-content.txt
# The content packages (names, sizes), for the page's loader and the offline copy.
python3 - "$page" <<'PY'
import re, sys
page = sys.argv[1]
packages = open(page + "/content-packages.json").read().strip()
for name in ("page.js", "sw.js"):
    path = page + "/" + name
    text = open(path).read()
    text = re.sub(r"var PACKAGES = \[.*?\];", lambda m: "var PACKAGES = " + packages + ";", text, count=1, flags=re.S)
    open(path, "w").write(text)
PY
# The loading bar's count of the module (a compressed answer's length is not what it counts).
sed -i -E "s/var WASM_BYTES = [0-9]+;/var WASM_BYTES = $(stat -c %s "$page/tilequill.wasm");/" "$page/page.js"
# The offline copy's name follows what the page is made of, so that a new build replaces the
# cached one whole on the next visit instead of mixing old and new files.
version=$(cat "$page"/tilequill.wasm "$page"/tilequill.js "$page"/content-*.js "$page"/page.js | sha256sum | cut -c1-12)
sed -i -E "s/'tilequill-page-[0-9a-z]+'/'tilequill-page-$version'/" "$page/sw.js"
echo "web.sh: the page is in $page"

if [ $serve -eq 1 ]; then
  port=${TQ_WEB_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')}
  echo "web.sh: serving http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port"
fi
