#!/usr/bin/env bash
# make windows: the Windows programs and their bundle in BUILD_DIR (build-windows), from Qt for
# MinGW built once from Debian's source and kept in the cache (scripts/build-qt-mingw.sh).
# Usage: build-windows.sh [BUILD_DIR] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=${2:-$(nproc)}

bash scripts/install-deps.sh windows
qt=$(QT_MINGW_JOBS=${QT_MINGW_JOBS:-$jobs} bash scripts/build-qt-mingw.sh)
host_cmake=/usr/lib/$(gcc -dumpmachine)/cmake
# The .exe's icon, drawn from the SVG picture by a small host program with the host's Qt SVG.
mkdir -p "$build"
icon=$(cd "$build" && pwd)/quillmere.ico
cmake -S windows/icon -B "$build/host-icon" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/host-icon" -j "$jobs" >/dev/null
"$build/host-icon/make_icon" packaging/quillmere.svg "$icon"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DQUILLMERE_QT_PREFIX="$qt" -DCMAKE_PREFIX_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    -DQUILLMERE_WINDOWS_ICON="$icon"
cmake --build "$build" -j "$jobs"
ls "$build"/quillmere-*-windows-x86_64.zip
