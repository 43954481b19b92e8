# Sourced by the outside measurements: a fresh Xvfb screen of 1024 x 768 on a display of its own
# (DISPLAY is exported), a recovery folder of its own (XDG_STATE_HOME), so that no question about
# unsaved work left by a killed run comes up, and bench/time_screen_change.cpp built as
# $screen_timer. All go when the script exits, with the program it started as $app.
for tool in Xvfb xdotool c++; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed" >&2; exit 1; }
done
scratch=$(mktemp -d)
screen_timer=$scratch/time_screen_change
export XDG_STATE_HOME=$scratch/state
c++ -std=c++20 -O2 -o "$screen_timer" "$(dirname "${BASH_SOURCE[0]}")/time_screen_change.cpp" -lX11
export DISPLAY=:$((70 + RANDOM % 100))
Xvfb "$DISPLAY" -screen 0 1024x768x24 >/dev/null 2>&1 &
server=$!
trap 'kill "${app:-}" "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
sleep 1

# open_window BUILD_DIR ARGS...: starts BUILD_DIR's quillmere with ARGS as $app, waits for its
# window ($window) and for the file to be read, and sets X, Y, WIDTH and HEIGHT to its place.
open_window() {
    "$1/bin/quillmere" "${@:2}" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --onlyvisible --name Quillmere | head -1)
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$window")"
}
