#!/usr/bin/env bash
# measure_windows.sh LINUX_BUILD WINDOWS_BUILD: tngtool.exe under wine against the Linux tngtool
# in the same run, on the generated 100 MB file: normalize (target: within 1.5 times) and a find
# that matches nowhere (target: within 2 times). Best of RUNS (default 3) after a warm-up, with a
# wine server kept running in a wine prefix of its own, so that wine's start is paid once.
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
data=$bench_dir/data
runs=${RUNS:-3}
mkdir -p "$data"
[ -f "$data/100mb.tng" ] || "$linux/bin/generate_tng" 100 "$data/100mb.tng"

scratch=$(mktemp -d "$data/windows.XXXXXX")
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1

# best COMMAND...: the shortest wall-clock seconds of RUNS runs, after one warm-up.
best() {
    "$@" >/dev/null 2>&1 || true
    local shortest="" start end seconds
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        seconds=$(awk "BEGIN { print $end - $start }")
        if [ -z "$shortest" ] || awk "BEGIN { exit !($seconds < $shortest) }"; then
            shortest=$seconds
        fi
    done
    printf '%.3f' "$shortest"
}

# row NAME TARGET ARGS...: both programs on the same call, their times and ratio.
row() {
    local name=$1 target=$2
    shift 2
    local on_linux on_wine
    on_linux=$(best "$linux/bin/tngtool" "$@")
    on_wine=$(best wine "$windows/bin/tngtool.exe" "$@")
    printf '%-28s linux %7.3f s   wine %7.3f s   ratio %5.2f   (target <= %s)\n' \
        "$name" "$on_linux" "$on_wine" "$(awk "BEGIN { print $on_wine / $on_linux }")" "$target"
}

echo "tngtool.exe under wine against tngtool, 100 MB generated file, best of $runs"
row "normalize 100 MB" 1.5 normalize "$data/100mb.tng" "$scratch/out.tng"
row "find (no match) 100 MB" 2 find "$data/100mb.tng" "text found nowhere"
row "captions 100 MB" - captions "$data/100mb.tng"
