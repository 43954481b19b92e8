#!/bin/bash
# redo_keys_xvfb_test.sh BUILD_DIR: Ctrl+Shift+Z and Ctrl+Y both redo in the content pane of
# the real window under Xvfb, where Qt's plain X11 key scheme knows only the first. Each round
# types "q" at the end of the second thing, undoes it with Ctrl+Z, presses the redo key and
# reads the recovery journal, which follows the document within a second: its last edit must
# put the "q" back (a line "replace 2 FROM 0 1 HASH", then the line "q").
set -u
build=$(cd "$1" && pwd)
source "$(dirname "$0")/../../bench/xvfb_session.sh"
fixture=$bench/../tests/fixtures/ui/north.tng
failures=0
for redo in ctrl+shift+z ctrl+y; do
    rm -rf "$XDG_STATE_HOME"
    cp "$fixture" "$scratch/level.tng"
    open_window "$build" "$scratch/level.tng"
    xdotool $(caption 2)  # NewThing Object
    sleep 0.3
    xdotool mousemove $((X + 250)) $((Y + 40)) click 1 key ctrl+End
    sleep 0.3
    for key in q ctrl+z "$redo"; do
        xdotool key "$key"
        sleep 0.3
    done
    sleep 2
    journal=$(ls "$XDG_STATE_HOME"/quillmere/*.journal 2>/dev/null | head -1)
    last=$(tail -n 2 "${journal:-/dev/null}" | tr '\n' ' ')
    if [[ "$last" =~ ^replace\ 2\ [0-9]+\ 0\ 1\ [0-9a-f]+\ q\ $ ]]; then
        echo "$redo: redone"
    else
        echo "$redo: FAILED (the journal ends with: $last)"
        failures=$((failures + 1))
    fi
    kill "$app"
    wait "$app" 2>/dev/null
done
[ "$failures" -eq 0 ]
