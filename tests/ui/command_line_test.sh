#!/usr/bin/env bash
# The editor's command line before any window shows (a window would keep the program running
# until the timeout): wrong calls print the usage on standard error and exit 2; --help and
# --version answer on standard output and exit 0 without a display; without a display, a call
# that would show the window says so in one line and exits 1, and so does one whose display does
# not open.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run EXPECTED_STATUS STDOUT_PATTERN STDERR_PATTERN [ENV...] -- ARGS...: an empty pattern asks
# for no output at all on that stream.
run() {
    local want=$1 out_pattern=$2 err_pattern=$3
    shift 3
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    timeout 20 env "${environment[@]}" "$program" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    local ok=1
    [ "$status" -eq "$want" ] || ok=0
    for stream in out err; do
        local pattern=$out_pattern
        [ "$stream" = err ] && pattern=$err_pattern
        if [ -z "$pattern" ]; then
            [ -s "$work/$stream" ] && ok=0
        else
            grep -qE -- "$pattern" "$work/$stream" || ok=0
        fi
    done
    if [ "$ok" -eq 0 ]; then
        printf 'FAIL quillmere %s (%s): exit %s, stdout %q, stderr %q\n' "$*" "${environment[*]}" \
            "$status" "$(cat "$work/out")" "$(cat "$work/err")"
        failures=$((failures + 1))
    fi
}

usage='^usage: quillmere \[FILE\]$'
wrong_calls=("a.tng b.tng" "-x" "-" "-- a.tng b.tng" "-platform offscreen -x" "a.tng -style"
    "a.tng:x" "+x a.tng" "+12")
for call in "${wrong_calls[@]}"; do
    # shellcheck disable=SC2086  # each call is a list of words
    run 2 '' "$usage" -- $call
done

# No display at all: what needs none still answers, what would show the window stops cleanly.
no_display=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
run 0 "$usage" '' "${no_display[@]}" -- --help
run 0 '^ +quillmere FILE:LINE \| \+LINE FILE$' '' "${no_display[@]}" -- --help
run 0 '^quillmere [0-9]+\.[0-9]+\.[0-9]+$' '' "${no_display[@]}" -- --version
run 2 '' "$usage" "${no_display[@]}" -- -x
for call in "north.tng" ""; do
    # shellcheck disable=SC2086
    run 1 '' '^quillmere: no display found.*xvfb-run.*-platform offscreen' "${no_display[@]}" -- $call
done
[ "$(wc -l <"$work/err")" -eq 1 ] || {
    echo "FAIL: the no-display message is not one line"
    failures=$((failures + 1))
}
# A display that names no server (one that is gone) is said in one line too, and exits 1.
run 1 '' '^quillmere: the display could not be opened \(DISPLAY=:32767\); .*xvfb-run.*-platform offscreen' \
    "${no_display[@]}" DISPLAY=:32767 -- north.tng
[ "$(wc -l <"$work/err")" -eq 1 ] || {
    echo "FAIL: the dead-display message is not one line"
    failures=$((failures + 1))
}
# A platform named on the command line is a display: the window comes up and stays until the
# timeout ends it (124).
timeout 3 env "${no_display[@]}" "$program" -platform offscreen >/dev/null 2>&1
status=$?
if [ "$status" -ne 124 ]; then
    echo "FAIL quillmere -platform offscreen without DISPLAY: exit $status, not still running"
    failures=$((failures + 1))
fi
exit $((failures > 0))
