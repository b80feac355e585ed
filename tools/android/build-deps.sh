#!/usr/bin/env bash
# Builds the libraries the game links for one Android ABI with the NDK, into
# android/deps/<abi> (headers, static libraries, CMake and pkg-config files), and copies the
# shared ones (SDL2, OpenAL) to android/deps/jniLibs/<abi> for the package.
#
#   ANDROID_NDK_HOME=/path/to/ndk tools/android/build-deps.sh [arm64-v8a]
#
# The sources are the upstream release trees of the versions the desktop build uses (Debian 12's),
# unpacked under android/deps/src (docs/android.md lists them). Not run on the development
# machine, which has no NDK.
set -euo pipefail
cd "$(dirname "$0")/../.."

abi=${1:-arm64-v8a}
api=24
: "${ANDROID_NDK_HOME:?set ANDROID_NDK_HOME to the NDK folder}"
toolchain=$ANDROID_NDK_HOME/build/cmake/android.toolchain.cmake
src=$PWD/android/deps/src
prefix=$PWD/android/deps/$abi
work=$PWD/build/android-deps/$abi
jobs=$(nproc)
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$work" "android/deps/jniLibs/$abi"

need() { [ -d "$src/$1" ] || { echo "build-deps: missing $src/$1 (docs/android.md)" >&2; exit 1; }; }
for d in SDL2-2.26.5 bullet3-3.24 openal-soft-1.19.1 sqlite-amalgamation-3400100 \
         recastnavigation-1.5.1 imgui-1.86 stb glm-0.9.9.8 json-3.11.2 libepoxy-1.5.10; do
  need "$d"
done

ndk_cmake() {  # ndk_cmake NAME SOURCE [cmake args...]
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$work/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DANDROID_ABI="$abi" -DANDROID_PLATFORM="android-$api" -DANDROID_STL=c++_shared \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_FIND_ROOT_PATH="$prefix" "$@"
  cmake --build "$work/$name" -j "$jobs"
  cmake --install "$work/$name"
}

ndk_cmake sdl2 "$src/SDL2-2.26.5" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
ndk_cmake bullet "$src/bullet3-3.24" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF
# OpenAL Soft plays through OpenSL ES on Android.
ndk_cmake openal "$src/openal-soft-1.19.1" -DLIBTYPE=SHARED -DALSOFT_UTILS=OFF \
  -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF -DALSOFT_BACKEND_OPENSL=ON
ndk_cmake recast "$src/recastnavigation-1.5.1" -DRECASTNAVIGATION_DEMO=OFF \
  -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF
ndk_cmake glm "$src/glm-0.9.9.8" -DGLM_TEST_ENABLE=OFF
ndk_cmake json "$src/json-3.11.2" -DJSON_BuildTests=OFF -DJSON_Install=ON

# Small libraries without a CMake build of their own, built the way Debian packs them: SQLite's
# amalgamation, Dear ImGui with its SDL2 and OpenGL 3 backends, and stb's image reader and writer.
cc="$ANDROID_NDK_HOME/toolchains/llvm/prebuilt/linux-x86_64/bin/aarch64-linux-android$api-clang"
ar="$ANDROID_NDK_HOME/toolchains/llvm/prebuilt/linux-x86_64/bin/llvm-ar"
[ "$abi" = arm64-v8a ] || { echo "build-deps: only arm64-v8a is set up" >&2; exit 1; }
mkdir -p "$work/small"
"$cc" -O2 -fPIC -c "$src/sqlite-amalgamation-3400100/sqlite3.c" -o "$work/small/sqlite3.o"
"$ar" rcs "$prefix/lib/libsqlite3.a" "$work/small/sqlite3.o"
cp "$src/sqlite-amalgamation-3400100/sqlite3.h" "$prefix/include/"

mkdir -p "$prefix/include/imgui/backends"
for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl \
         backends/imgui_impl_opengl3; do
  "$cc++" -O2 -fPIC -std=c++17 -I"$src/imgui-1.86" -I"$prefix/include/SDL2" \
    -c "$src/imgui-1.86/$f.cpp" -o "$work/small/$(basename "$f").o"
done
"$ar" rcs "$prefix/lib/libimgui.a" "$work/small"/imgui*.o
cp "$src/imgui-1.86"/*.h "$prefix/include/imgui/"
cp "$src/imgui-1.86/backends"/imgui_impl_{sdl,opengl3,opengl3_loader}.h "$prefix/include/imgui/backends/"
cat >"$prefix/lib/pkgconfig/imgui.pc" <<PC
prefix=$prefix
Name: imgui
Description: Dear ImGui with the SDL2 and OpenGL 3 backends
Version: 1.86
Requires: stb
Cflags: -I\${prefix}/include/imgui
Libs: -L\${prefix}/lib -limgui
PC

mkdir -p "$prefix/include/stb"
cp "$src/stb"/stb_image.h "$src/stb"/stb_image_write.h "$prefix/include/stb/"
printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' \
  >"$work/small/stb.c"
"$cc" -O2 -fPIC -I"$prefix/include/stb" -c "$work/small/stb.c" -o "$work/small/stb.o"
"$ar" rcs "$prefix/lib/libstb.a" "$work/small/stb.o"
cat >"$prefix/lib/pkgconfig/stb.pc" <<PC
prefix=$prefix
Name: stb
Description: stb_image and stb_image_write
Version: 0.0
Cflags: -I\${prefix}/include/stb
Libs: -L\${prefix}/lib -lstb
PC

# libepoxy resolves GL ES through EGL on Android; it builds with Meson and the NDK's cross file.
cat >"$work/android-cross.txt" <<CROSS
[binaries]
c = '$cc'
cpp = '$cc++'
ar = '$ar'
strip = '$ANDROID_NDK_HOME/toolchains/llvm/prebuilt/linux-x86_64/bin/llvm-strip'
[host_machine]
system = 'android'
cpu_family = 'aarch64'
cpu = 'aarch64'
endian = 'little'
CROSS
meson setup "$work/epoxy" "$src/libepoxy-1.5.10" --cross-file "$work/android-cross.txt" \
  --prefix "$prefix" --libdir lib --default-library static -Dglx=no -Dx11=false -Degl=yes \
  -Dtests=false
ninja -C "$work/epoxy" install

cp "$prefix/lib/libSDL2.so" "$prefix/lib/libopenal.so" "android/deps/jniLibs/$abi/"
# SDL's Java sources travel with its release tree; the package compiles them with our activity.
mkdir -p android/app/src/main/java/org/libsdl
rm -rf android/app/src/main/java/org/libsdl/app
cp -r "$src/SDL2-2.26.5/android-project/app/src/main/java/org/libsdl/app" \
  android/app/src/main/java/org/libsdl/
echo "build-deps: $prefix is ready"
