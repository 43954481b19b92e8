#!/usr/bin/env bash
# Wrong calls of the editor: the usage on standard error and exit 2, before any window shows
# (a window would keep the program running until the timeout).
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

wrong_calls=("a.tng b.tng" "-x" "--help" "-" "-- a.tng b.tng" "-platform offscreen -x")
for call in "${wrong_calls[@]}"; do
    # shellcheck disable=SC2086  # each call is a list of words
    timeout 20 "$program" $call >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 2 ] || ! grep -q '^usage: quillmere \[FILE\]$' "$work/err" || [ -s "$work/out" ]; then
        printf 'FAIL quillmere %s: exit %s, stdout %q, stderr %q\n' "$call" "$status" \
            "$(cat "$work/out")" "$(cat "$work/err")"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
