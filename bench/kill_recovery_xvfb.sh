#!/bin/bash
# kill_recovery_xvfb.sh BUILD_DIR: the editor killed with SIGKILL while the user types, KILLS
# times (default 50), and started again on the same file. The real window under Xvfb, driven
# with xdotool: each round opens a copy of tests/fixtures/ui/north.tng, clicks its second thing
# and types "z" about 25 times a second, logging when each key went out, and kills the editor
# at a random moment 1.5 to 4 s in. Then it checks that the recovery journal holds at least every
# key sent up to 1 s before the kill and no more than were sent, starts the editor on the file
# again, and checks that it asks to restore the work and, after Return (Oui), takes the copy
# over. Prints one line per round and a summary; exits 1 when a round failed. MARGIN=MS widens
# the 1 s (the tests use more, for slow sanitizer builds on busy machines).
set -u
if [ $# -ne 1 ] || [ ! -x "$1/bin/quillmere" ]; then
    echo "usage: $0 BUILD_DIR   (a build with bin/quillmere)" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
kills=${KILLS:-50} margin=${MARGIN:-1000}
# The real window on a display of its own, with a recovery folder of its own.
source "$(dirname "$0")/xvfb_session.sh"
fixture=$(cd "$bench/.." && pwd)/tests/fixtures/ui/north.tng
trap 'kill -9 ${typer:-} ${app:-} 2>/dev/null; end_session' EXIT

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# start FILE [TITLE]: the editor on FILE, its process id in $app and, once a window of its own
# named TITLE shows, that window in $window.
start() {
    "$build/bin/quillmere" "$1" >/dev/null 2>&1 &
    app=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app" --name "$2" | tail -1)
}

# The keys the journal JOURNAL holds: each "z" typed is an edit of its own, whose bytes are the
# line "z".
typed_in() { grep -a -c -x z "$1"; }

passed=0
for round in $(seq "$kills"); do
    rm -rf "$XDG_STATE_HOME"
    cp "$fixture" "$scratch/level.tng"
    start "$scratch/level.tng" 'level\.tng'  # the file is read
    if [ -z "$window" ]; then
        echo "round $round: FAILED (no window)"
        kill -9 "$app"
        continue
    fi
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool $(caption 2)  # NewThing Object
    sleep 0.3
    xdotool mousemove $((X + 250)) $((Y + 40)) click 1 key ctrl+End
    sleep 0.3
    # Each key logged before it goes out and once it is out: a key on its way when the typer is
    # ended counts as sent, never as sent early.
    : >"$scratch/started"
    : >"$scratch/sent"
    (while :; do
        milliseconds >>"$scratch/started"
        xdotool key z
        milliseconds >>"$scratch/sent"
        sleep 0.03
    done) &
    typer=$!
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 1.5 + 2.5 * r / 32768 }')"
    kill -9 "$app"
    killed=$(milliseconds)
    kill "$typer"
    { wait "$typer" "$app"; } 2>/dev/null
    early=$(awk -v t=$((killed - margin)) '$1 <= t' "$scratch/sent" | wc -l)
    sent=$(wc -l <"$scratch/started")
    journal=$(ls "$XDG_STATE_HOME"/quillmere/*.journal 2>/dev/null | head -1)
    kept=$([ -n "$journal" ] && typed_in "$journal" || echo 0)
    verdict=ok
    [ "$kept" -ge "$early" ] && [ "$kept" -le "$sent" ] || verdict="FAILED (keys)"

    # Started again: the question, Return for Oui, and the copy is the new process's.
    start "$scratch/level.tng" Confirmation  # the box itself, after the frame Qt gives it
    question=$window
    if [ -z "$question" ]; then
        verdict="FAILED (no question)"
    else
        sleep 0.5  # drawn and ready for keys
        xdotool windowfocus --sync "$question" key Return
        for wait in $(seq 100); do
            grep -q "^pid $app\$" "$XDG_STATE_HOME"/quillmere/*.record 2>/dev/null && break
            sleep 0.1
        done
        grep -q "^pid $app\$" "$XDG_STATE_HOME"/quillmere/*.record 2>/dev/null ||
            verdict="FAILED (not restored)"
    fi
    kill -9 "$app"
    { wait "$app"; } 2>/dev/null
    [ "$verdict" = ok ] && passed=$((passed + 1))
    echo "round $round: sent $sent keys, $early of them $margin ms before the kill;" \
        "the journal holds $kept: $verdict"
done
echo "$passed of $kills rounds offered the work with every key sent up to $margin ms before the kill"
[ "$passed" -eq "$kills" ]
