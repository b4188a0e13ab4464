#!/usr/bin/env bash
# Installs the Debian packages of the named groups; with no group, all of them:
#   player  what the player is built on and opens at run time (libraries, Mesa, the JDK, fonts)
#   build   the toolchain that compiles it
#   tests   the test and benchmark frameworks, the fuzzing compiler, the reference tools the
#           benchmarks compare with, and the window test's virtual screen
# `make run` installs player and build; `make test`, `make bench` and CI install everything.
# This file is the only list: add a package to its group below, and to docs/dependencies.md.
# Idempotent: a second run finds everything installed and does nothing.
set -euo pipefail

# ---- player ----
PLAYER=(
  # Lua and the script modules
  libluajit-5.1-dev luajit lua-cjson-dev lua-lpeg-dev lua-socket-dev libprotobuf-dev
  # content, archives, hashes, network
  libzip-dev zlib1g-dev libssl-dev libcurl4-openssl-dev libsodium-dev
  # data and math
  nlohmann-json3-dev libglm-dev libstb-dev
  # PNG writing (snapshots, the contact sheet)
  libpng-dev
  # models: glTF 2.0 read by the packer
  libtinygltf-dev
  # text: rasterizing, shaping, bidirectional order, line breaking
  libfreetype-dev libharfbuzz-dev libfribidi-dev libunibreak-dev
  # the web view's pages: litehtml lays them out, on gumbo's HTML parser
  liblitehtml-dev libgumbo-dev
  # the UI's default fonts (Latin, Chinese, then the Noto faces of other scripts and colour emoji)
  fonts-dejavu-core fonts-wqy-microhei fonts-noto-core fonts-noto-color-emoji
  # sound: OpenAL Soft mixes, libsndfile decodes
  libopenal-dev libsndfile1-dev
  # path finding and collision
  librecast-dev libbullet-dev
  # easing, command line, formatting
  libtweeny-dev libcli11-dev libfmt-dev
  # the renderer: OpenGL ES 3.0 through EGL on Mesa (llvmpipe headless), the desktop window
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  # the Java interface (javac builds the engine's class and the SDK stand-in; libjvm at run time)
  openjdk-17-jdk-headless
)

# ---- build ----
BUILD=(
  build-essential cmake ninja-build pkg-config
)

# ---- tests ----
TESTS=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # the pb tests' descriptors and reference encodings
  protobuf-compiler
  # the fuzz targets (libFuzzer); clang-format for the format check
  clang-14 libclang-rt-14-dev clang-format
  # the window test: a virtual X screen and its screenshot
  xvfb xauth imagemagick xdotool
  # sox synthesises the demo's sounds (scripts/make-demo-sounds.sh) and checks captures;
  # sndfile-convert is the audio benchmark's reference decoder
  sox sndfile-programs
  # hb-shape, which the shaping tests compare with; hb-subset makes the font fuzz seeds
  libharfbuzz-bin
  # reference tools the benchmarks compare with; python3 runs the layer check
  coreutils unzip zip python3 nginx curl
  # addr2line names the program's frames in a crash report; tmux and socat drive the console tests
  binutils tmux socat
)

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then groups=(player build tests); fi
PACKAGES=()
for g in "${groups[@]}"; do
  case "$g" in
    player) PACKAGES+=("${PLAYER[@]}") ;;
    build) PACKAGES+=("${BUILD[@]}") ;;
    tests) PACKAGES+=("${TESTS[@]}") ;;
    *) echo "install-deps.sh: unknown group '$g' (player, build, tests)" >&2; exit 2 ;;
  esac
done

# The Khronos glTF validator (npm), which the model tests run on the committed characters: the
# version pinned by tools/gltf-validator/package-lock.json, installed into that folder. Node and npm
# come from Debian when the machine has no npm of its own.
want_validator=false
for g in "${groups[@]}"; do [ "$g" = tests ] && want_validator=true; done
if $want_validator && ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

install_validator() {
  if $want_validator && [ ! -f "$ROOT/tools/gltf-validator/node_modules/gltf-validator/package.json" ]; then
    (cd "$ROOT/tools/gltf-validator" && npm ci --no-audit --no-fund --silent)
  fi
}
ROOT=$(cd "$(dirname "$0")/.." && pwd)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  install_validator
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_validator
