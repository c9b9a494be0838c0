#!/usr/bin/env bash
# Builds the game for web browsers (WebGL 2, wasm) with Debian's Emscripten; see usage below.
# The libraries the engine uses (SDL2, SDL2_ttf with FreeType, Box2D, libspng with zlib,
# SQLite) are built for the web from Debian's own source packages, once, into
# build-web/deps/; later runs reuse that cache. Nothing is downloaded but Debian packages.
usage() {
  cat <<'USAGE'
Usage: tools/web.sh [--deps | --test | --measure] [--preset P] [-h | --help]
Builds the game's page into build-web/page/ (index.html with its .js, .wasm and .data, the
web app manifest and icons, the service worker, the privacy page, and a .gz and a .br copy
beside every file). Serve it with tools/serve_web.py.
  (no option)  build the page (default)
  --deps       build only the web libraries, into the cache build-web/deps/
  --test       build the page, then play it in headless chromium (tools/web_test.mjs)
  --measure    build the page, then measure the phone path in headless chromium
               (tools/web_test.mjs --measure: throttled load, 390x844 @3x volley)
  --preset P   configure the game with the CMake preset P (default web; CI's, web-ci,
               makes warnings errors)
  -h, --help   print this and exit
Environment: JOBS=N  compile with N jobs (default: every core)
USAGE
}
mode=build
preset=web
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --deps | --test | --measure) mode=${1#--} ;;
    --preset) [ $# -ge 2 ] || { usage >&2; exit 2; }; preset=$2; shift ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
src=$deps/src
prefix=$deps/prefix
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}  # JOBS: fewer on a shared machine

say() { echo "web: $*"; }
# No pipes into early-exiting readers (grep -q, head) here: under pipefail the writer's SIGPIPE
# would fail the whole script at random, depending on how the writer's output was chunked.
installed() { [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]; }

# --- Host packages --------------------------------------------------------------------
need=(emscripten node-acorn dpkg-dev build-essential cmake tcl nlohmann-json3-dev libglm-dev fonts-dejavu-core
      fonttools brotli)
missing=()
for p in "${need[@]}"; do
  installed "$p" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# Emscripten's JavaScript passes need acorn, which Debian keeps outside node's default path.
acorn=$(dpkg -L node-acorn | grep '/acorn/package.json$')
acorn=${acorn%%$'\n'*}
export NODE_PATH=$(dirname "$(dirname "$acorn")")

# --- Debian sources -------------------------------------------------------------------
# apt-get source needs deb-src entries; they mirror the machine's own Debian deb entries.
add_deb_src() {
  [[ $'\n'"$(apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null)"$'\n' == *$'\nSources\n'* ]] && return 0
  local list=/etc/apt/sources.list.d/brickvolley-deb-src.sources
  say "adding deb-src entries ($list)"
  local tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [ -f "$f" ] || continue
    case "$f" in *.sources)
      # deb822: copy the stanzas whose URIs are Debian's, as deb-src.
      awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ && /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp" ;;
    *)
      grep -E '^deb +[^ ]*debian' "$f" | sed 's/^deb /deb-src /' >>"${tmp}.list" || true ;;
    esac
  done
  [ -s "$tmp" ] && $sudo cp "$tmp" "$list"
  [ -s "${tmp}.list" ] && $sudo cp "${tmp}.list" /etc/apt/sources.list.d/brickvolley-deb-src.list
  rm -f "$tmp" "${tmp}.list"
  $sudo apt-get update -qq
}

# fetch PACKAGE: unpacks Debian's source of PACKAGE once under $src/PACKAGE; echoes the folder.
fetch() {
  local pkg=$1 dir=$src/$1
  if [ ! -f "$dir/.fetched" ]; then
    add_deb_src >&2
    rm -rf "$dir" && mkdir -p "$dir"
    # Unpacked with Debian's own patches applied, as Debian builds it.
    # The security suite's newest source is not always on the mirror: then the release's.
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    (cd "$dir" && { apt-get source -qq "$pkg" >/dev/null 2>&1 || apt-get source -qq "$pkg/$codename" >/dev/null 2>&1; }) ||
      { echo "web: apt-get source $pkg failed" >&2; return 1; }
    mv "$(find "$dir" -mindepth 1 -maxdepth 1 -type d -print -quit)" "$dir/tree"
    touch "$dir/.fetched"
  fi
  echo "$dir/tree"
}

# Every library is a static wasm build, installed into $prefix, optimised for size: the
# page's download is what a phone waits for (SQLite alone is a third smaller at -Os). The
# flavour is in the cache's marks, so a cache built otherwise is built again.
flavour=Os
# cmake_lib NAME PACKAGE CMAKE-ARGS...: Debian source PACKAGE built and installed as NAME.
cmake_lib() {
  local name=$1 tree
  local pkg=$2
  shift 2
  [ -f "$deps/.built-$name.$flavour" ] && return 0
  tree=$(fetch "$pkg") || exit 1
  say "building $name"
  rm -rf "$deps/obj/$name"
  emcmake cmake -S "$tree" -B "$deps/obj/$name" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/$name.log" 2>&1 || { tail -30 "$deps/$name.log"; exit 1; }
  cmake --build "$deps/obj/$name" -j"$jobs" >>"$deps/$name.log" 2>&1 || { tail -30 "$deps/$name.log"; exit 1; }
  cmake --install "$deps/obj/$name" >>"$deps/$name.log" 2>&1
  touch "$deps/.built-$name.$flavour"
}

build_deps() {
  mkdir -p "$src" "$prefix"
  build_zlib
  build_spng

  cmake_lib box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

  # Only what the game uses of SDL: video with its events, the WAV loader (audio), timers,
  # and the URL opener. Joysticks, haptics, sensors and the rest stay out. Its ~300
  # configure checks compile but do not link: each Emscripten link runs the whole JavaScript
  # back end, seconds apiece. (Symbols thus all look present; a missing one would fail the
  # game's link, not go unnoticed.)
  cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_RENDER=OFF -DSDL_THREADS=OFF -DSDL_LOADSO=OFF -DSDL_CPUINFO=OFF \
    -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY

  cmake_lib freetype freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

  cmake_lib sdl2_ttf libsdl2-ttf -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

  build_sqlite
}

# zlib is a handful of C files; Debian's source drops the Windows files its CMake wants.
build_zlib() {
  [ -f "$deps/.built-zlib.$flavour" ] && return 0
  local tree obj=$deps/obj/zlib
  tree=$(fetch zlib) || exit 1
  say "building zlib"
  rm -rf "$obj" && mkdir -p "$obj" "$prefix/lib" "$prefix/include"
  local f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -Os -DHAVE_UNISTD_H -c "$tree/$f.c" -o "$obj/$f.o" &
  done
  wait
  emar rcs "$prefix/lib/libz.a" "$obj"/*.o
  cp "$tree/zlib.h" "$tree/zconf.h" "$prefix/include/"
  touch "$deps/.built-zlib.$flavour"
}

# libspng is one C file; its CMake cannot be told to build the static library alone.
build_spng() {
  [ -f "$deps/.built-spng.$flavour" ] && return 0
  local tree obj=$deps/obj/spng
  tree=$(fetch libspng) || exit 1
  say "building spng"
  rm -rf "$obj" && mkdir -p "$obj"
  emcc -Os -DSPNG_STATIC -Wno-#pragma-messages -I"$prefix/include" -c "$tree/spng/spng.c" -o "$obj/spng.o"
  emar rcs "$prefix/lib/libspng.a" "$obj/spng.o"
  cp "$tree/spng/spng.h" "$prefix/include/"
  touch "$deps/.built-spng.$flavour"
}

# SQLite's source tree makes its one-file amalgamation with host tools (tclsh, lemon); that
# one file then compiles for the web by itself, with no configure step under Emscripten.
build_sqlite() {
  [ -f "$deps/.built-sqlite.$flavour" ] && return 0
  say "building sqlite"
  local tree amal=$deps/obj/sqlite
  tree=$(fetch sqlite3) || exit 1
  rm -rf "$amal" && mkdir -p "$amal"
  (cd "$amal" && "$tree/configure" --disable-tcl >"$deps/sqlite.log" 2>&1 && make sqlite3.c >>"$deps/sqlite.log" 2>&1) ||
    { tail -30 "$deps/sqlite.log"; exit 1; }
  # No threads and no shared-memory locks in a page: one connection owns the file.
  emcc -Os -c "$amal/sqlite3.c" -o "$amal/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_LOCKING_MODE=1 >>"$deps/sqlite.log" 2>&1
  emar rcs "$prefix/lib/libsqlite3.a" "$amal/sqlite3.o"
  cp "$amal/sqlite3.h" "$tree/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$amal/sqlite3.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: sqlite3\nDescription: SQLite\nVersion: 3\nLibs: -L${prefix}/lib -lsqlite3\nCflags: -I${prefix}/include\n' \
    "$prefix" >"$prefix/lib/pkgconfig/sqlite3.pc"
  touch "$deps/.built-sqlite.$flavour"
}

build_deps
# The header-only libraries are Debian's own headers, put beside the others.
mkdir -p "$prefix/include"
cp -rp /usr/include/nlohmann /usr/include/glm "$prefix/include/"  # -p: unchanged headers rebuild nothing
[ "$mode" = deps ] && exit 0

# --- The fonts ------------------------------------------------------------------------
# The page carries only the glyphs the game can draw: printable ASCII, and whatever other
# character the game's code or content holds (none today). Whole, the two fonts would be
# four fifths of the page's data.
fonts=$out/fonts
mkdir -p "$fonts"
chars=$(cat engine/*/*.cpp engine/*/*.h engine/*/*/*.cpp game/*/*.cpp game/*/*.h assets/*.json |
  python3 -c 'import sys; t = sys.stdin.read(); print(",".join(sorted({"U+%04X" % ord(c) for c in t if ord(c) > 0x7e})))')
unicodes="U+0020-007E${chars:+,$chars}"
for f in DejaVuSans DejaVuSans-Bold; do
  src_font=/usr/share/fonts/truetype/dejavu/$f.ttf
  # Only when the font or the character list changed: an unchanged file relinks nothing.
  if [ ! -f "$fonts/$f.ttf" ] || [ "$src_font" -nt "$fonts/$f.ttf" ] || [ "$(cat "$fonts/$f.chars" 2>/dev/null)" != "$unicodes" ]; then
    pyftsubset "$src_font" --unicodes="$unicodes" --layout-features='*' --drop-tables+=FFTM \
      --output-file="$fonts/$f.ttf.new" && mv "$fonts/$f.ttf.new" "$fonts/$f.ttf"
    echo "$unicodes" >"$fonts/$f.chars"
  fi
done

# --- The game -------------------------------------------------------------------------
say "building the game"
# The preset builds the smallest code (MinSizeRel: the page's download is what a phone waits
# for; a frame takes well under a millisecond either way, docs/performance.md) into
# build-web/game, against the libraries in $prefix and the fonts in $fonts.
emcmake cmake --preset "$preset" >"$out/game.log" 2>&1 || { tail -30 "$out/game.log"; exit 1; }
cmake --build --preset "$preset" -j"$jobs" >>"$out/game.log" 2>&1 ||
  { grep -E -A5 'error' "$out/game.log" | sed -n 1,60p; exit 1; }

# --- The page -------------------------------------------------------------------------
# The game's three files, the page around them with the build's name (a hash of what it
# serves) and sizes filled in, the service worker that caches exactly these files, the
# manifest with its icons, the privacy page, and a brotli and a gzip copy of every file.
page=$out/page
rm -rf "$page" && mkdir -p "$page"
cp "$out/game/app/index."{js,wasm,data} "$page/"
cp app/web/manifest.webmanifest assets/privacy.html "$page/"
python3 tools/web_icons.py assets/icon/brickvolley.png "$page"
build=$(cat "$page"/* app/web/shell.html app/web/sw.js | sha256sum | cut -c1-12)
size() { stat -c %s "$page/$1"; }
sed -e "s/@BUILD@/$build/" -e "s/@SIZE_JS@/$(size index.js)/" -e "s/@SIZE_WASM@/$(size index.wasm)/" \
  -e "s/@SIZE_DATA@/$(size index.data)/" app/web/shell.html >"$page/index.html"
files="'./', 'index.html'"
for f in index.js index.wasm index.data; do files+=", '$f?v=$build'"; done
for f in manifest.webmanifest privacy.html icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png favicon-32.png; do
  files+=", '$f'"
done
sed -e "s/@BUILD@/$build/" -e "s|@FILES@|$files|" app/web/sw.js >"$page/sw.js"
for f in "$page"/*; do
  gzip -9 -n -k "$f" &
  brotli -q 11 -k "$f" &
done
wait
total() { du -cb "$@" | tail -1 | cut -f1; }
say "page $build in $page: $(total "$page"/index.{js,wasm,data}) bytes of game files, $(total "$page"/index.{js,wasm,data}.br) as brotli"
[ "$mode" = build ] && exit 0

# --- The browser test -----------------------------------------------------------------
# Debian's chromium, driven by playwright-core from npm (which downloads no browser of its own).
missing=()
installed chromium || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
node_dir=$out/node
if [ ! -d "$node_dir/node_modules/playwright-core" ]; then
  say "installing playwright-core"
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-save --no-audit --no-fund --loglevel=error playwright-core@1.59.0 >/dev/null)
fi
NODE_PATH=$node_dir/node_modules node tools/web_test.mjs "$out/page" "$out/web-screenshot.png" $([ "$mode" = measure ] && echo --measure)
