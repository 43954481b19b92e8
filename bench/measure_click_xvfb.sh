#!/bin/bash
# A caption click from outside, a small entry against a large one: the real window under Xvfb,
# driven with xdotool. For each FILE in turn, opens it and RUNS times clicks caption 0 (the
# section start) and then caption 1 (the thing), timing the second click until the window first
# changes and until its last change (the entry painted in the pane), read about once a
# millisecond by bench/time_screen_change.cpp. Prints each run, the medians and, for two files,
# the ratio of the second's median last change to the first's.
#
#   bench/measure_click_xvfb.sh build-bench bench/data/1kb-entry.tng bench/data/20mb-entry.tng
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR FILE..." >&2
    exit 2
fi
build=$1 runs=${RUNS:-9}
source "$(dirname "$0")/xvfb_session.sh"
build_timer time_screen_change -lX11
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
medians=()
for file in "${@:2}"; do
    open_window "$build" "$file"
    lasts=()
    for run in $(seq "$runs"); do
        xdotool $(caption 0)
        sleep 0.6
        read -r first last < <("$screen_timer" "$X" "$Y" "$WIDTH" "$HEIGHT" xdotool $(caption 1))
        lasts+=("$last")
        echo "$(basename "$file") run $run: first change $first ms, last $last ms"
        sleep 0.6
    done
    medians+=("$(printf '%s\n' "${lasts[@]}" | median)")
    echo "$(basename "$file"): median last change ${medians[-1]} ms"
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    sleep 0.5
done
if [ ${#medians[@]} -eq 2 ]; then
    echo "ratio $(awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { printf "%.2f", b / a }')"
fi
