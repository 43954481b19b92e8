#!/bin/bash
# Opening a file with things planted in the recovery folder, from outside: under Xvfb, RUNS times
# each (taking turns), the time from starting `quillmere FILE` until the screen has settled
# (bench/time_screen_change.cpp, 300 ms without a change) and the editor's peak memory (VmHWM
# 3 s in), once with an empty recovery folder and once with a FIFO, a 1 GB record (sparse) and a
# link to /dev/zero planted there as records. The planted ones cannot be read: the window says
# so in a box, which is on the screen when it settles. Prints each run and the medians' ratios.
#
#   bench/measure_planted_folder_xvfb.sh build-bench bench/data/10mb.tng
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR FILE" >&2
    exit 2
fi
build=$1 file=$2 runs=${RUNS:-5}
source "$(dirname "$0")/xvfb_session.sh"
build_timer time_screen_change -lX11
cat "$file" >/dev/null  # in the page cache
folder=$XDG_STATE_HOME/quillmere

empty() { rm -rf "$folder"; mkdir -p -m 0700 "$folder"; }
planted() {
    empty
    mkfifo -m 0600 "$folder/1-fifo.record"
    truncate -s 1G "$folder/2-huge.record"
    ln -s /dev/zero "$folder/3-zero.record"
}
# "MILLISECONDS PEAK_KB" of starts with the folder as `$1` leaves it: one timed until the screen
# settled, one whose peak memory (VmHWM) is read 3 s in.
start() {
    local last
    "$1"
    read -r _ last < <("$screen_timer" -q 300 0 0 1024 768 "$build/bin/quillmere" "$file" 2>/dev/null)
    sleep 0.5
    "$1"
    "$build/bin/quillmere" "$file" >/dev/null 2>&1 &
    app=$!
    sleep 3
    peak=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$app/status")
    kill "$app"
    wait "$app" 2>/dev/null || true
    sleep 0.5
    echo "$last $peak"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
start empty >/dev/null  # Qt's and the fonts' files in the cache too
for run in $(seq "$runs"); do
    read -r et em < <(start empty)
    read -r pt pm < <(start planted)
    echo "run $run: empty folder $et ms $em KB, planted $pt ms $pm KB"
    echo "$et $em $pt $pm" >>"$scratch/runs"
done
for column in 1 2 3 4; do awk -v c=$column '{ print $c }' "$scratch/runs" | median; done |
    paste -sd' ' | awk '{ printf "medians: empty %s ms %s KB, planted %s ms %s KB; time %.2fx, memory %.2fx\n", $1, $2, $3, $4, $3 / $1, $4 / $2 }'
