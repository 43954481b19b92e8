#!/bin/bash
# Typing while the recovery journal is written, from outside: the real window under Xvfb, driven
# with xdotool. Opens FILE, clicks caption ROW, and RUNS times types one key and, DELAY seconds
# later (0.8: when the edit is handed to the writer), a second one that is timed: the time until
# the window first shows it, read about once a millisecond by bench/time_screen_change.cpp.
# Prints each time; then, three times, how long after a key its edit is on disk in the journal.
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
    sleep "${DELAY:-0.8}"
    read -r first _ < <(timed xdotool key b)
    echo "key at the hand-over to the writer ($run): $first ms"
done
# How long after a key its edit is in the journal: the journal grows once the edit is appended.
journal() { stat -c %s "$XDG_STATE_HOME"/quillmere/*.journal | tail -1; }
for run in 1 2 3; do
    sleep 2
    before=$(journal)
    start=$(date +%s%N)
    xdotool key c
    while [ "$(journal)" = "$before" ]; do
        sleep 0.005
    done
    echo "edit in the journal after a key ($run): $((($(date +%s%N) - start) / 1000000)) ms"
done
echo "the recovery journal: $(journal) bytes"
