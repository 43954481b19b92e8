# Sourced by the outside measurements and the kill test: a fresh Xvfb screen of 1024 x 768 on a
# display no other server has (DISPLAY is exported), a scratch folder $scratch, and in it a
# recovery folder of its own (XDG_STATE_HOME), so that no question about unsaved work left by a
# killed run comes up. QT_QPA_PLATFORM is unset: the program opens its real window there, also
# when the tests run offscreen. All go when the script exits (end_session), with the program it
# started as $app. Needs Xvfb, xdotool and the tools named in $needs; without them it exits 77,
# which ctest takes for a skip.
for tool in Xvfb xdotool ${needs:-}; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed" >&2; exit 77; }
done
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
export XDG_STATE_HOME=$scratch/state
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# The display number is chosen by Xvfb itself and written to fd 3 once the server is ready.
# Without auto-repeat (-r): on a busy machine xdotool's release can come late, and a key held
# past the repeat delay would type itself again.
Xvfb -r -displayfd 3 -screen 0 1024x768x24 3>"$scratch/display" >/dev/null 2>&1 &
server=$!
end_session() {
    kill "${app:-}" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap end_session EXIT
for wait in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(cat "$scratch/display")

# build_timer NAME LIBS...: bench/NAME.cpp built on the spot as $scratch/NAME.
build_timer() {
    command -v c++ >/dev/null || { echo "$0: c++ is needed" >&2; exit 77; }
    c++ -std=c++20 -O2 -o "$scratch/$1" "$bench/$1.cpp" "${@:2}"
}
screen_timer=$scratch/time_screen_change

# open_window BUILD_DIR ARGS...: starts BUILD_DIR's quillmere with ARGS as $app, waits for its
# window ($window) and for the file to be read, and sets X, Y, WIDTH and HEIGHT to its place.
open_window() {
    "$1/bin/quillmere" "${@:2}" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --onlyvisible --name Quillmere | head -1)
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

# The list's rows are 13 pixels high from 24 pixels below the window's top; the content pane is
# right of 200 pixels in.
# caption ROW: the xdotool arguments that click caption ROW of the list.
caption() { echo "mousemove $((X + 40)) $((Y + 30 + 13 * $1)) click 1"; }
# into_pane KEY: clicks the content pane and presses KEY there (none: no key).
into_pane() {
    xdotool mousemove $((X + 250)) $((Y + 40)) click 1
    sleep 0.5
    [ "$1" = none ] || xdotool key "$1"
}
