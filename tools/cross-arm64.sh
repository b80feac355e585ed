#!/usr/bin/env bash
# Builds the game and its tests for 64-bit ARM Linux with Debian's cross compiler and the arm64
# builds of our libraries, then runs the headless suite under qemu-user.
#
#   tools/cross-arm64.sh                 install what is missing, build, run the whole suite
#   tools/cross-arm64.sh --install-only  only the packages
#   tools/cross-arm64.sh --build-only    install and build, run nothing
#   CD_ARM64_TESTS=REGEX tools/cross-arm64.sh     run only the tests whose names match
#   CD_ARM64_EXCLUDE=REGEX tools/cross-arm64.sh   leave out the tests whose names match
#
# A phone runs the same aarch64 code: this proves the game builds for the architecture and that
# nothing in it leans on x86-64 (alignment, char signedness, long double, SSE-only paths).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=all
case "${1:-}" in
  --install-only) mode=install ;;
  --build-only) mode=build ;;
  "") ;;
  *) echo "cross-arm64: unknown argument '$1' (try --install-only or --build-only)" >&2; exit 2 ;;
esac

# The arm64 builds of every library the game links, the cross compiler and the emulator. The
# header-only ones (glm, nlohmann-json) are architecture-independent and come from tools/setup.sh.
# Mesa's arm64 drivers give the offscreen video driver a software OpenGL under the emulator.
ARM64_PACKAGES=(
  libsdl2-dev:arm64 libbullet-dev:arm64 libopenal-dev:arm64 libsqlite3-dev:arm64
  libimgui-dev:arm64 librecast-dev:arm64 libstb-dev:arm64 libepoxy-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libgl1-mesa-dri:arm64 libegl1:arm64 libegl-mesa0:arm64
)
HOST_PACKAGES=(g++-aarch64-linux-gnu qemu-user-static)

install_packages() {
  tools/setup.sh
  local SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  local updated=0
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "cross-arm64: adding the arm64 architecture to dpkg"
    $SUDO dpkg --add-architecture arm64
    $SUDO apt-get update -qq
    updated=1
  fi
  local missing=() p
  for p in "${HOST_PACKAGES[@]}" "${ARM64_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "cross-arm64: installing ${missing[*]}"
  [ $updated -eq 1 ] || $SUDO apt-get update -qq
  # Both architectures of a multiarch library must share one version, so apt may upgrade a few
  # amd64 packages alongside.
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_packages
[ "$mode" = install ] && exit 0

# The build: warnings as errors as on the desktop; no benchmarks (figures under an emulator say
# nothing about a phone). Test discovery already runs every test program once under qemu.
jobs=${CD_ARM64_JOBS:-$(nproc)}
echo "== cross build for aarch64 (RelWithDebInfo, -Werror)"
cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/cross/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCD_WERROR=ON -DCD_BENCH=OFF >/dev/null
cmake --build build/arm64 -j "$jobs"
# The ELF machine field (offset 18) of an aarch64 program is 0xb7.
[ "$(od -An -tx1 -j18 -N2 build/arm64/app/citydrive | tr -d ' ')" = b700 ] ||
  { echo "cross-arm64: build/arm64/app/citydrive is not an aarch64 program" >&2; exit 1; }
[ "$mode" = build ] && exit 0

echo "== the headless suite under qemu-user"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
filter=()
[ -n "${CD_ARM64_TESTS:-}" ] && filter+=(-R "$CD_ARM64_TESTS")
[ -n "${CD_ARM64_EXCLUDE:-}" ] && filter+=(-E "$CD_ARM64_EXCLUDE")
ctest --test-dir build/arm64 --output-on-failure -j "$jobs" --timeout 900 "${filter[@]}"
