#!/bin/bash
# Typing while the recovery copy is taken and written, from outside: the real window under Xvfb,
# driven with xdotool. Opens FILE, clicks caption ROW, and RUNS times types one key and, DELAY
# seconds later (when the copy of the change is taken), a second one that is timed: the time
# until the window first shows it, read about once a millisecond by bench/time_screen_change.cpp.
# Prints each time; then, three times, how long after a key its copy is complete.
#
#   bench/measure_recovery_xvfb.sh build-bench bench/data/100mb.tng 1
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR FILE ROW" >&2
    exit 2
fi
build=$1 file=$2 row=$3 runs=${RUNS:-10}
source "$(dirname "$0")/xvfb_session.sh"
build_timer time_screen_change -lX11
cp "$file" "$scratch/document.tng"
open_window "$build" "$scratch/document.tng"
sleep 2  # a large file: more time to be read
timed() { FIRST_ONLY=1 "$screen_timer" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@"; }

xdotool $(caption "$row")
sleep 1
into_pane ctrl+End
sleep 1.5
for run in $(seq "$runs"); do
    xdotool key a
    sleep "${DELAY:-0.2}"
    read -r first _ < <(timed xdotool key b)
    echo "key while the copy is taken ($run): $first ms"
done
# How long after a key its copy is complete: the copy's new name appears once it is whole.
for run in 1 2 3; do
    sleep 2
    before=$(stat -c %.9Y "$XDG_STATE_HOME"/quillmere/*.tng | tail -1)
    start=$(date +%s%N)
    xdotool key c
    while [ "$(stat -c %.9Y "$XDG_STATE_HOME"/quillmere/*.tng | tail -1)" = "$before" ]; do
        sleep 0.005
    done
    echo "copy complete after a key ($run): $((($(date +%s%N) - start) / 1000000)) ms"
done
size=$(stat -c %s "$XDG_STATE_HOME"/quillmere/*.tng 2>/dev/null | tail -1 || echo 0)
echo "the recovery copy: $size bytes"
