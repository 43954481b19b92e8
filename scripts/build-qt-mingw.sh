#!/usr/bin/env bash
# Builds Qt 6 (qtbase: Core, Gui, Widgets, Test, the windows platform plugin and the Windows
# style plugin; shared, Release) for 64-bit Windows with MinGW-w64, from Debian's own qt6-base
# source of the host Qt's version, using the host's Qt tools. The result is kept in a cache
# folder outside the work tree, named by the qt6-base version, the MinGW version and the
# configure options, and reused when it is there. Prints the Qt prefix on standard output.
# Usage: build-qt-mingw.sh   (QUILLMERE_CACHE: cache folder; QT_MINGW_JOBS: parallel jobs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${QUILLMERE_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/quillmere}
jobs=${QT_MINGW_JOBS:-8}

qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
mingw_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)-$(dpkg-query -W -f='${Version}' mingw-w64-common)

# What Qt is built with. OpenGL is off, so dynamic OpenGL must be too (qwindowswindow.cpp does not
# compile otherwise); without Direct2D, DirectWrite 3 must be off (qwindows.dll does not link);
# Debian's source has no 3rdparty/wintab, so tablet events are off. FreeType (bundled) is what
# the offscreen platform plugin, which the tests use, needs.
options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON
)
options_hash=$(printf '%s\n' "${options[@]}" | sha256sum | cut -c1-12)
name=qt6-base-${qt_version}_mingw-${mingw_version}_${options_hash}
prefix=$cache/qt-mingw/$name

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache/qt-mingw/$name.work
rm -rf "$work" "$prefix"
mkdir -p "$work"
{
    echo "== qt6-base $qt_version for MinGW $mingw_version into $prefix"
    bash "$here/scripts/qt-mingw-source.sh" "$work" "$qt_version"
    host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6HostInfo/')")")
    [ -d "$host_cmake/Qt6HostInfo" ] || host_cmake=/usr/lib/$(gcc -dumpmachine)/cmake
    cmake -S "$work/src" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
        "${options[@]}"
    cmake --build "$work/build" -j "$jobs"
    cmake --install "$work/build"
    # Qt's licence texts go with its DLLs.
    cp -r "$work/src/LICENSES" "$prefix/LICENSES"
    printf '%s\n' "${options[@]}" >"$prefix/.configure-options"
} >&2
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
