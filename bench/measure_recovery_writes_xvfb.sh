#!/bin/bash
# What typing costs the disk, from outside: the real window under Xvfb, driven with xdotool.
# Opens FILE, clicks caption ROW, and types KEYS keys (150) SECONDS apart in all (30 s), each
# followed by a pause; then waits for the last write and prints the bytes the editor wrote to
# storage meanwhile (write_bytes of /proc/PID/io, which counts what reached the disk, not the
# display's socket) and what its recovery folder holds.
#
#   bench/measure_recovery_writes_xvfb.sh build-bench bench/data/100mb.tng 1
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR FILE ROW" >&2
    exit 2
fi
build=$1 file=$2 row=$3 keys=${KEYS:-150} seconds=${SECONDS_TYPED:-30}
source "$(dirname "$0")/xvfb_session.sh"
cp "$file" "$scratch/document.tng"
open_window "$build" "$scratch/document.tng"
sleep 2  # a large file: more time to be read
written() { awk '$1 == "write_bytes:" { print $2 }' "/proc/$app/io"; }

xdotool $(caption "$row")
sleep 1
into_pane ctrl+End
sleep 1.5
before=$(written)
pause=$(awk -v s="$seconds" -v k="$keys" 'BEGIN { printf "%.3f", s / k }')
for key in $(seq "$keys"); do
    xdotool key x
    sleep "$pause"
done
sleep 2
after=$(written)
echo "keys: $keys over $seconds s"
echo "written to storage while typing: $((after - before)) bytes"
echo "the recovery folder: $(du -sb "$XDG_STATE_HOME/quillmere" | cut -f1) bytes"
ls -l "$XDG_STATE_HOME/quillmere"
