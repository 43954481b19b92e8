#!/bin/bash
# A cold start with a file, from outside: under Xvfb, RUNS times each (the programs taking
# turns, so that they share the machine's load), the time from starting `QUILLMERE FILE` until
# the screen last changes (the window drawn with the list filled; bench/time_screen_change.cpp
# reads the screen about once a millisecond), for each QUILLMERE given (a build's bin/quillmere,
# or a copy of an older one), against `TNGTOOL captions FILE` in the same run. Prints each run
# and the medians.
#
#   bench/measure_cold_open_xvfb.sh build-bench/bin/tngtool bench/data/100mb.tng \
#       /tmp/quillmere-before build-bench/bin/quillmere
set -eu
if [ $# -lt 3 ]; then
    echo "usage: $0 TNGTOOL FILE QUILLMERE..." >&2
    exit 2
fi
tngtool=$1 file=$2 runs=${RUNS:-7}
shift 2
source "$(dirname "$0")/xvfb_session.sh"
build_timer time_screen_change -lX11
cat "$file" >/dev/null  # in the page cache

# Milliseconds until the screen last changed, from starting PROGRAM FILE.
shown() {
    local first last
    read -r first last < <("$screen_timer" -q 500 0 0 1024 768 "$1" "$2" 2>/dev/null)
    echo "$last"
    sleep 0.3  # the window gone, the screen black again
}
captions() {
    local start end
    start=$(date +%s%N)
    "$tngtool" captions "$file" >/dev/null
    end=$(date +%s%N)
    awk -v ns="$((end - start))" 'BEGIN { printf "%.1f\n", ns / 1e6 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for program in "$@"; do shown "$program" "$file" >/dev/null; done  # Qt's files in the cache too
declare -A times
for run in $(seq "$runs"); do
    line="run $run:"
    for program in "$@"; do
        ms=$(shown "$program" "$file")
        times[$program]+="$ms "
        line+=" $ms"
    done
    ms=$(captions)
    times[captions]+="$ms "
    echo "$line ms; captions $ms ms"
done
c=$(printf '%s\n' ${times[captions]} | median)
for program in "$@"; do
    m=$(printf '%s\n' ${times[$program]} | median)
    echo "median $program: $m ms, $(awk -v a="$m" -v b="$c" 'BEGIN { printf "%.2f", a / b }')× captions"
done
echo "median tngtool captions: $c ms"
