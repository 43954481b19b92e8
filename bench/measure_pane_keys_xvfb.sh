#!/bin/bash
# Keys in the content pane from outside: the real window under Xvfb, keys pressed through the X
# server's test extension by bench/time_pane_keys.cpp. For each case the window opens FILE,
# caption ROW is clicked, then the pane, the cursor goes where the case says, and KEYS keys are
# typed; printed are the first key after the clicks and the medians of the later ones, each as
# the time until the pane's top lines change on screen and the CPU time of the program's main
# thread; for the line cases also the CPU time while idle with the cursor there.
#
#   bench/measure_pane_keys_xvfb.sh build-bench
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$1 keys=${KEYS:-21}
here=$(dirname "$0")
data=$here/data
[ -f "$data/20mb-entry.tng" ] || "$build/bin/bench_pane" --memory entry 20 >/dev/null
[ -f "$data/50mb-line.tng" ] || "$build/bin/bench_pane" --memory line 50 >/dev/null
source "$here/xvfb_session.sh"  # recovery copies of the killed windows go with its folder
build_timer time_pane_keys -lX11 "$(ls /usr/lib/*/libXtst.so.6 | head -1)"
# A 1 KB entry in the 20 MB entry's shape, and a 1 KB line in the 50 MB line's.
{ head -c 1024 "$data/20mb-entry.tng" | sed '$d'; printf 'EndThing;\r\n\r\nXXXSectionEnd;\r\n\r\n'; } \
    >"$scratch/1kb-entry.tng"
head -c 1024 "$data/50mb-line.tng" >"$scratch/1kb-line.tng"

# run NAME FILE ROW WHERE: WHERE is the key that puts the cursor in place after the pane's click.
run() {
    local name=$1 file=$2 row=$3 where=$4
    open_window "$build" "$file"
    xdotool $(caption "$row")
    sleep 1
    into_pane "$where"
    sleep 1
    echo "== $name"
    "$scratch/time_pane_keys" "$app" $((X + 200)) $((Y + 20)) $((WIDTH - 220)) 48 "$keys"
    if [ "$where" = End ]; then
        sleep 1
        "$scratch/time_pane_keys" "$app" idle 5
    fi
    kill "$app"
    wait "$app" 2>/dev/null || true
}

run "1 KB entry, at its top" "$scratch/1kb-entry.tng" 1 ctrl+Home
run "20 MB entry, at its top" "$data/20mb-entry.tng" 1 ctrl+Home
run "1 KB line, at its end" "$scratch/1kb-line.tng" 0 End
run "50 MB line, at its end" "$data/50mb-line.tng" 0 End
