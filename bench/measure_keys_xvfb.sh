#!/bin/bash
# Typing from outside: under Xvfb, opens FILE, clicks caption ROW, puts the cursor in the middle
# of the entry's view and types RUNS characters; prints for each the time from the key until the
# pane first changes, read about once a millisecond by bench/time_screen_change.cpp, and the
# median.
#
#   bench/measure_keys_xvfb.sh build-bench bench/data/20mb-entry.tng 1
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR FILE ROW" >&2
    exit 2
fi
build=$1 file=$2 row=$3 runs=${RUNS:-15}
source "$(dirname "$0")/xvfb_session.sh"
"$build/bin/quillmere" "$file" >/dev/null 2>&1 &
app=$!
window=$(xdotool search --sync --onlyvisible --name Quillmere | head -1)
sleep 3  # the file is read once the window is up
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y of the window

# The list's rows are 13 pixels high from 24 pixels below the window's top; the pane is right
# of 200 pixels in, 313 x 249 from 16 pixels below the window's top.
xdotool mousemove $((X + 40)) $((Y + 30 + 13 * row)) click 1
sleep 1
xdotool mousemove $((X + 300)) $((Y + 100)) click 1
sleep 1
times=()
for run in $(seq "$runs"); do
    read -r first _ < <("$screen_timer" -q 100 $((X + 200)) $((Y + 24)) 313 249 xdotool key a)
    times+=("$first")
    sleep 0.3
done
echo "type one character: ${times[*]} ms"
echo "median: $(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }') ms"
