#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: a second run finds everything installed and does nothing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # Lua and the script modules
  libluajit-5.1-dev luajit lua-cjson-dev lua-lpeg-dev lua-socket-dev libprotobuf-dev protobuf-compiler
  # content, archives, hashes, network
  libzip-dev zlib1g-dev libssl-dev libcurl4-openssl-dev libsodium-dev
  # data and math
  nlohmann-json3-dev libglm-dev libstb-dev
  # models: glTF 2.0 read by the packer
  libtinygltf-dev
  # the UI's default fonts (Latin, then Chinese)
  fonts-dejavu-core fonts-wqy-microhei
  # path finding and collision
  librecast-dev libbullet-dev
  # easing, command line, formatting
  libtweeny-dev libcli11-dev libfmt-dev
  # the renderer: OpenGL ES 3.0 through EGL on Mesa (llvmpipe headless), the desktop window
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  # the window test: a virtual X screen and its screenshot
  xvfb xauth imagemagick xdotool
  # the Java interface (javac builds the engine's class and the SDK stand-in; libjvm at run time)
  openjdk-17-jdk-headless
  # reference tools the benchmarks compare with
  coreutils unzip zip python3 nginx curl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
