#!/bin/bash
# Opening at a line, from outside: under Xvfb, RUNS times each (taking turns), the time from
# starting `quillmere FILE` until the screen has settled with the list shown, and from starting
# `quillmere FILE:LINE` until it has settled with that line shown; the screen is read about once
# a millisecond by bench/time_screen_change.cpp, and "settled" is 300 ms without a change (less
# than half a blink of the cursor the pane then shows). Prints each run, the medians and their
# ratio. SHOT=FILE.png keeps a picture of the window at LINE.
#
#   bench/measure_start_xvfb.sh build-bench bench/data/20mb-entry.tng 600000
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR FILE LINE" >&2
    exit 2
fi
build=$1 file=$2 line=$3 runs=${RUNS:-5}
source "$(dirname "$0")/xvfb_session.sh"
build_timer time_screen_change -lX11
cat "$file" >/dev/null  # in the page cache, as for a file just saved or checked

# Milliseconds until the screen settled, from starting quillmere with these arguments.
settled() {
    local first last
    read -r first last < <("$screen_timer" -q 300 0 0 1024 768 "$build/bin/quillmere" "$@" 2>/dev/null)
    echo "$last"
    sleep 0.5  # the window gone, the screen black again
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
settled "$file" >/dev/null  # Qt's and the fonts' files in the cache too
whole=() at_line=()
for run in $(seq "$runs"); do
    whole+=("$(settled "$file")")
    at_line+=("$(settled "$file:$line")")
    echo "run $run: quillmere FILE ${whole[-1]} ms, quillmere FILE:$line ${at_line[-1]} ms"
done
a=$(printf '%s\n' "${whole[@]}" | median)
b=$(printf '%s\n' "${at_line[@]}" | median)
echo "medians: FILE $a ms, FILE:$line $b ms, ratio $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }')"
if [ -n "${SHOT:-}" ]; then
    open_window "$build" "$file:$line"
    xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOT"
fi
