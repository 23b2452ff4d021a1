#!/usr/bin/env bash
# The browser build's libraries: SDL2, SDL2_image and SDL2_mixer built for Emscripten as static
# libraries from Debian's own source packages, and pugixml's source beside them. Sourced by
# ./kitchen; everything lands under build/web-deps/ and is kept between runs.
#   web_deps DEPS_DIR   fetch the sources (once) and build and install what is missing
set -euo pipefail

WEB_DEPS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A deb-src entry beside every Debian entry of the machine's own sources, when there is none.
web_deb_src() {
  local list=/etc/apt/sources.list.d/tinker-kitchen-src.sources
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
       /etc/apt/sources.list.d/*.sources; then
    return 0
  fi
  local codename; codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local text
  text=$(python3 "$WEB_DEPS_HERE/deb_src.py" "$codename" /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
           /etc/apt/sources.list.d/*.sources)
  [ -n "$text" ] || { echo "no Debian entry in the machine's apt sources to read the sources from" >&2; return 1; }
  say "adding deb-src entries beside the machine's sources ($list)"
  printf '%s\n' "$text" >"$list"
  env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# The installed binary package's version: its source package has the same one.
web_version() { dpkg-query -W -f='${Version}' "$1"; }

# DEPS_DIR/src/<name>-<version>/ unpacked by apt-get source, once per version.
web_source() {  # web_source DEPS_DIR SOURCE_PACKAGE BINARY_PACKAGE -> prints the folder
  local deps=$1 pkg=$2 bin=$3
  local version; version=$(web_version "$bin")
  local folder=$deps/src/$pkg-$version
  if [ ! -f "$folder/.unpacked" ]; then
    web_deb_src >&2
    rm -rf "$folder"; mkdir -p "$folder.tmp"
    (cd "$folder.tmp" && apt-get source -qq "$pkg=$version" >&2) || {
      env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
      (cd "$folder.tmp" && apt-get source -qq "$pkg=$version" >&2)
    }
    local tree; tree=$(find "$folder.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$tree" "$folder"; rm -rf "$folder.tmp"
    touch "$folder/.unpacked"
  fi
  echo "$folder"
}

WEB_TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# Where the machine's node is not Debian's own, emcc finds acorn only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

# The versions a check cache is valid for: SDL2's source and the compiler that ran the checks.
web_sdl_versions() {
  printf 'libsdl2-dev=%s emscripten=%s' "$(web_version libsdl2-dev)" "$(web_version emscripten)"
}

# configure and build one CMake project for Emscripten into DEPS_DIR/build/NAME, install into
# DEPS_DIR/prefix; skipped when the stamp of that version is there.
web_cmake() {  # web_cmake DEPS_DIR NAME SOURCE STAMP_TEXT [cmake args...]
  local deps=$1 name=$2 source=$3 stamp=$4; shift 4
  local build=$deps/build/$name prefix=$deps/prefix
  if [ -f "$build/.installed" ] && [ "$(cat "$build/.installed")" = "$stamp" ]; then return 0; fi
  rm -rf "$build"; mkdir -p "$build"
  say "building $name for the browser ($stamp)"
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$WEB_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build/configure.log" 2>&1 \
    || { tail -30 "$build/configure.log" >&2; return 1; }
  cmake --build "$build" >"$build/build.log" 2>&1 || { tail -30 "$build/build.log" >&2; return 1; }
  cmake --install "$build" >"$build/install.log" 2>&1 || { tail -30 "$build/install.log" >&2; return 1; }
  echo "$stamp" >"$build/.installed"
}

# SDL2's configure runs some 300 try-compiles (about 5 minutes with emcc). Their results are kept
# in tools/web/sdl2-checks.cmake, which is only used for the exact versions written on its first
# line; for any other versions the full configure runs and writes a new one into DEPS_DIR.
web_sdl_checks() {  # web_sdl_checks BUILD_DIR OUT_FILE
  {
    echo "# versions: $(web_sdl_versions)"
    echo "# The results of SDL2's configure checks for Emscripten (written by tools/web/deps.sh)."
    grep -E '^[A-Za-z0-9_]+:INTERNAL=' "$1/CMakeCache.txt" \
      | grep -E '^(HAVE_|HAS_|LIBC_|STDC_|COMPILER_SUPPORTS_|SDL_|ICONV_|LIBICONV_|CMAKE_HAVE_|CMAKE_SIZEOF_|SIZEOF_)' \
      | grep -vE '^(SDL_CMAKE|SDL_VERSION|SDL_SOURCE|SDL_BINARY)' \
      | sed -E 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } >"$2"
}

web_deps() {  # web_deps DEPS_DIR
  local deps=$1
  local sdl image mixer
  sdl=$(web_source "$deps" libsdl2 libsdl2-dev)
  image=$(web_source "$deps" libsdl2-image libsdl2-image-dev)
  mixer=$(web_source "$deps" libsdl2-mixer libsdl2-mixer-dev)
  web_source "$deps" pugixml libpugixml-dev >/dev/null

  local checks=$WEB_DEPS_HERE/sdl2-checks.cmake cache=()
  if [ -f "$checks" ] && [ "$(head -1 "$checks")" = "# versions: $(web_sdl_versions)" ]; then
    cache=(-C "$checks")
  else
    say "no configure-check cache for $(web_sdl_versions): SDL2's full configure runs (about 5 minutes)"
  fi
  web_cmake "$deps" sdl2 "$sdl" "$(web_sdl_versions)" "${cache[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
  if [ ${#cache[@]} -eq 0 ]; then
    web_sdl_checks "$deps/build/sdl2" "$deps/sdl2-checks.cmake"
    say "SDL2's check results for these versions: $deps/sdl2-checks.cmake (copy it over $checks to keep them)"
  fi
  local sdl_stamp; sdl_stamp=$(cat "$deps/build/sdl2/.installed")
  web_cmake "$deps" sdl2-image "$image" "$(web_version libsdl2-image-dev) sdl2:$sdl_stamp" \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG_SAVE=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  web_cmake "$deps" sdl2-mixer "$mixer" "$(web_version libsdl2-mixer-dev) sdl2:$sdl_stamp" \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
}
