#!/bin/bash
# Find Next from outside: the real window under Xvfb, driven with xdotool. Opens FILE, opens the
# find dialog, types TEXT, and RUNS times clicks caption 0 and then presses Enter in the dialog;
# prints, for each press, the time until the main window first changes and until its last change
# (the found entry shown, its caption selected, the found text selected and scrolled into view),
# read about once a millisecond by bench/time_screen_change.cpp. A caption click on caption 1 is
# timed the same way for comparison. SHOT=FILE.png keeps a picture of the window after the last
# press.
#
#   bench/measure_find_xvfb.sh build-bench bench/data/20mb-entry.tng EndThing
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR FILE TEXT" >&2
    exit 2
fi
build=$1 file=$2 text=$3 runs=${RUNS:-5}
source "$(dirname "$0")/xvfb_session.sh"
build_timer time_screen_change -lX11
open_window "$build" "$file"
timed() { "$screen_timer" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@"; }

# Search is at the lower right.
read -r first last < <(timed xdotool $(caption 1))
echo "click caption 1: first change $first ms, last $last ms"
sleep 1
xdotool mousemove $((X + 476)) $((Y + 296)) click 1
dialog=$(xdotool search --sync --onlyvisible --name Rechercher | head -1)
xdotool windowmove "$dialog" 0 $((Y + HEIGHT + 20))  # out of the timed rectangle
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$text"
sleep 1
for run in $(seq "$runs"); do
    xdotool $(caption 0)
    sleep 1
    xdotool windowfocus --sync "$dialog"
    sleep 1
    read -r first last < <(timed xdotool key Return)
    echo "find next ($run): first change $first ms, last $last ms"
done
if [ -n "${SHOT:-}" ]; then
    xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOT"
fi
