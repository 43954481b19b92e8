#!/bin/bash
# The content pane from outside: the real window under Xvfb, driven with xdotool. Opens FILE,
# clicks caption ROW of the list, puts the cursor at the end of the entry and types three
# characters; for each step prints the time until the screen first changes, found by taking a
# screenshot again and again (each takes about 50 ms, so that is the resolution).
#
#   bench/measure_pane_xvfb.sh build-bench bench/data/20mb-entry.tng 1
#   bench/measure_pane_xvfb.sh build-bench bench/data/50mb-line.tng 0
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR FILE ROW" >&2
    exit 2
fi
build=$1 file=$2 row=$3
# The edited window is killed at the end; its recovery copy goes with the session's folder.
needs="xwd md5sum"
source "$(dirname "$0")/xvfb_session.sh"
open_window "$build" "$file"

screen() { xwd -root -silent | md5sum; }
# Milliseconds from now until the screen differs from $1.
until_changed() {
    local start
    start=$(date +%s%N)
    while [ "$(screen)" = "$1" ]; do :; done
    echo $((($(date +%s%N) - start) / 1000000))
}

before=$(screen)
xdotool $(caption "$row")
echo "click caption $row: $(until_changed "$before") ms"
sleep 1
into_pane ctrl+End
sleep 1.5
for typed in 1 2 3; do
    before=$(screen)
    xdotool key a
    echo "type one character ($typed): $(until_changed "$before") ms"
    sleep 1.2  # past the cursor's blink
done
