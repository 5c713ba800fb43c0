#!/usr/bin/env bash
# Sets up the browser build: Debian's emscripten and chromium, the npm driver for the browser
# tests, and the libraries the engine links, built for wasm from Debian's source packages
# into a prefix outside the repo. The prefix is keyed by a hash of the recipe, so editing
# it rebuilds the libraries and an unchanged one is reused from the cache.
#
# Prints the prefix as its last line ("web-prefix: DIR"); scripts/web.sh and scripts/test.sh
# read it from there.
#
# Emscripten's own ports download at build time (and its library cache is frozen on Debian),
# so every library here is built from source and linked by its .a path.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

jobs=${VELMORA_JOBS:-$(nproc)}
cache_root=${VELMORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora2-web}
# Only the recipe (from its heading to the end) keys the prefix: the packages and the npm pin
# above it can change without rebuilding the libraries.
key=$(sed -n '/^# --- libraries for wasm/,$p' "$repo/scripts/web-setup.sh" | sha256sum | cut -c1-16)
prefix="$cache_root/prefix-$key"

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# --- Debian packages ---------------------------------------------------------------------
packages=(emscripten chromium dpkg-dev xz-utils bzip2 nlohmann-json3-dev fonts-liberation fonts-lohit-deva)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Each tool is checked for itself: emscripten brings node, but Debian's nodejs has no npm, and a
# node from elsewhere may come with its own npm that Debian's package would clash with.
for tool in node:nodejs npm:npm; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-setup: installing ${missing[*]}"
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- the npm driver of the browser tests (no browser download: Debian's chromium is used) ---
# The pin in web/tests/package-lock.json runs on bookworm's Node 18; the node here must satisfy
# the engines it declares, said plainly rather than left to the end-to-end test's first line.
node_major=$(node -p 'process.versions.node.split(".")[0]')
need_major=$(node -p 'const e = require("./web/tests/package-lock.json").packages["node_modules/playwright-core"].engines.node; e.match(/\d+/)[0]')
if [ "$node_major" -lt "$need_major" ]; then
  echo "web-setup: node $(node --version) is older than the $need_major the browser tests' driver needs" >&2
  exit 1
fi
pinned=$(node -p 'require("./web/tests/package-lock.json").packages["node_modules/playwright-core"].version')
installed=$(node -p 'try { require("./web/tests/node_modules/playwright-core/package.json").version } catch { "" }')
if [ "$installed" != "$pinned" ]; then
  echo "web-setup: installing playwright-core $pinned for the browser tests"
  (cd web/tests && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=warn)
fi

# --- the libraries' sources ---------------------------------------------------------------
# Debian's source packages, fetched once per recipe into the cache through an apt set-up of
# the script's own (its sources list, its package lists and its cache under the cache folder):
# the system's apt sources and lists are left as they are, and nothing here needs root.
# apt checks every file it fetches against the hashes of the archive's signed Release file,
# and the unpack below checks each one again against its .dsc; the maintainer's own signature
# on the .dsc is not checked (that needs Debian's keyring, for no further assurance here).
sources=(zlib libpng1.6 libjpeg-turbo freetype libsdl2 libsdl2-mixer libsdl2-ttf pugixml)
downloads="$cache_root/src-$key"
if [ ! -f "$prefix/.complete" ] && [ ! -f "$downloads/.complete" ]; then
  apt_dir="$cache_root/apt"
  rm -rf "$downloads" "$apt_dir/sources.list.d"
  mkdir -p "$downloads" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  # The suites the binary packages come from, as source suites; the security suite's sources
  # are not mirrored, so only the main suites are listed.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'BEGIN{RS="";ORS="\n\n"} /Types: deb/ { if ($0 !~ /security/) { sub(/Types: deb/, "Types: deb-src"); print } }' \
      /etc/apt/sources.list.d/debian.sources > "$apt_dir/sources.list.d/debian-src.sources"
    : > "$apt_dir/sources.list"
  else
    grep -E '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' > "$apt_dir/sources.list"
  fi
  apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  # As root, apt fetches as the user _apt, who cannot reach a cache in root's home; what it
  # fetches is checked against the signed hashes all the same.
  [ "$(id -u)" -eq 0 ] && apt_private+=(-o "APT::Sandbox::User=root")
  echo "web-setup: fetching the sources of ${sources[*]}"
  apt-get "${apt_private[@]}" update -qq >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
  (cd "$downloads" && apt-get "${apt_private[@]}" source -qq --download-only "${sources[@]}") >"$apt_dir/source.log" 2>&1 ||
    { cat "$apt_dir/source.log" >&2; exit 1; }
  touch "$downloads/.complete"
  rm -rf "$apt_dir"   # its lists are only for this fetch
fi

# --- libraries for wasm ----------------------------------------------------------------------
if [ -f "$prefix/.complete" ]; then
  echo "web-prefix: $prefix"
  exit 0
fi

export NODE_PATH=/usr/share/nodejs   # emscripten's JS optimiser needs Debian's acorn
work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
cd "$work"   # some install scripts resolve relative folders against it
started=$(date +%s)

# Each file is checked against its .dsc's SHA-256 before the unpack, which then skips its own
# check (whose signature half would only say that Debian's keyring is not installed).
for d in "$downloads"/*.dsc; do
  (cd "$downloads" && sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "$d" |
    sha256sum --quiet -c -) || { echo "web-setup: $(basename "$d") does not match its files" >&2; exit 1; }
  (cd "$work/src" && dpkg-source -q --no-check -x "$d" >/dev/null)
done
src() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

CFLAGS_WASM=(-O2)
emulator="/usr/bin/node;--no-experimental-fetch"
cmake_wasm() {   # cmake_wasm SRC BUILD options...
  local s=$1 b=$2
  shift 2
  emcmake cmake -S "$s" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@" >"$b.log" 2>&1 || { tail -30 "$b.log"; return 1; }
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 || { tail -30 "$b.log"; return 1; }
}
archive() {   # archive LIB objects...
  local lib=$1
  shift
  emar rcs "$prefix/lib/$lib" "$@"
}
compile_all() {   # compile_all OUTDIR flags... -- files...
  local out=$1
  shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'emcc "$@" -c "{}" -o "'"$out"'/$(basename "{}").o"' _ "${flags[@]}"
}

# zlib: its CMake script does not cross-build; the sources compile as they are.
z=$(src zlib)
compile_all "$work/zlib" "${CFLAGS_WASM[@]}" -DHAVE_UNISTD_H -DHAVE_STDARG_H -- "$z"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
archive libz.a "$work"/zlib/*.o
cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"

# libpng with its prebuilt configuration (no assembly, no ARM/Intel paths in wasm).
p=$(src libpng1.6)
cp "$p/scripts/pnglibconf.h.prebuilt" "$p/pnglibconf.h"
compile_all "$work/png" "${CFLAGS_WASM[@]}" -DPNG_ARM_NEON_OPT=0 -I"$prefix/include" -- \
  "$p"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
archive libpng16.a "$work"/png/*.o
ln -sf libpng16.a "$prefix/lib/libpng.a"
cp "$p/png.h" "$p/pngconf.h" "$p/pnglibconf.h" "$prefix/include/"

# libjpeg-turbo without SIMD (no wasm kernels).
cmake_wasm "$(src libjpeg-turbo)" "$work/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
  -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"

# FreeType with zlib on (its private copy would clash with ours at link time), the rest off.
cmake_wasm "$(src freetype)" "$work/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

# SDL2: video, events and audio through the browser; no threads (the page is built without
# pthreads, so no SharedArrayBuffer and no cross-origin isolation is needed).
cmake_wasm "$(src libsdl2)" "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF -DSDL_TIMERS=ON

# SDL2_ttf's one source file against our FreeType.
t=$(src libsdl2-ttf)
compile_all "$work/ttf" "${CFLAGS_WASM[@]}" -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" -- "$t/SDL_ttf.c"
archive libSDL2_ttf.a "$work"/ttf/*.o
cp "$t/SDL_ttf.h" "$prefix/include/SDL2/"

# SDL2_mixer with what the game plays: WAV and MP3 (the bundled dr_mp3).
m=$(src libsdl2-mixer)
compile_all "$work/mixer" "${CFLAGS_WASM[@]}" -DMUSIC_WAV -DMUSIC_MP3_DRMP3 -I"$prefix/include/SDL2" \
  -I"$m/include" -I"$m/src" -I"$m/src/codecs" -- \
  "$m"/src/{effect_position,effect_stereoreverse,effects_internal,mixer,music,utils}.c \
  "$m"/src/codecs/{load_aiff,load_voc,mp3utils,music_drmp3,music_wav}.c
archive libSDL2_mixer.a "$work"/mixer/*.o
cp "$m/include/SDL_mixer.h" "$prefix/include/SDL2/"

# pugixml's one source file.
x=$(src pugixml)
em++ "${CFLAGS_WASM[@]}" -std=c++17 -c "$x/src/pugixml.cpp" -o "$work/pugixml.o"
archive libpugixml.a "$work/pugixml.o"
cp "$x/src/pugixml.hpp" "$x/src/pugiconfig.hpp" "$prefix/include/"

# Header-only JSON from Debian's package.
cp -r /usr/include/nlohmann "$prefix/include/"

for lib in libz.a libpng16.a libjpeg.a libfreetype.a libSDL2.a libSDL2_ttf.a libSDL2_mixer.a libpugixml.a; do
  [ -f "$prefix/lib/$lib" ] || { echo "web-setup: $lib was not built" >&2; exit 1; }
done
echo "web-setup: libraries built in $(( $(date +%s) - started )) s"
rm -rf "$work" "$downloads"
# Older prefixes of earlier recipes are no longer used.
find "$cache_root" -maxdepth 1 -name 'prefix-*' ! -name "prefix-$key" -exec rm -rf {} +
touch "$prefix/.complete"
echo "web-prefix: $prefix"
