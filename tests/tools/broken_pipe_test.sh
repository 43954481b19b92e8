#!/usr/bin/env bash
# Neither program may be ended by SIGPIPE: both ignore it from the start, so that a reader that
# goes away is an ordinary I/O error. Usage: broken_pipe_test.sh TNGTOOL [QUILLMERE]
set -u
failures=0

# ignoresSigpipe PID: waits up to 5 s for the process to ignore SIGPIPE (bit 13 of SigIgn).
ignoresSigpipe() {
    for ((i = 0; i < 50; i++)); do
        mask=$(awk '/^SigIgn:/ {print $2}' "/proc/$1/status" 2>/dev/null)
        if [ -n "$mask" ] && (((0x$mask >> 12) & 1)); then return 0; fi
        sleep 0.1
    done
    return 1
}

check() {  # check NAME PID
    if ! ignoresSigpipe "$2"; then
        echo "FAIL $1 does not ignore SIGPIPE"
        failures=$((failures + 1))
    fi
    kill "$2" 2>/dev/null
    wait "$2" 2>/dev/null
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/input"
exec 3<>"$work/input"  # a writer that never writes: tngtool waits on its standard input
"$1" captions - <&3 >/dev/null &
check tngtool $!
exec 3>&-
if [ $# -ge 2 ]; then
    QT_QPA_PLATFORM=offscreen "$2" >/dev/null 2>&1 &
    check quillmere $!
fi
exit $((failures > 0))
