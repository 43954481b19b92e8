# Sourced by the command-line tests: `check NAME EXPECTED ACTUAL` counts a mismatch in
# `failures` and prints both sides; the script ends with `exit $((failures > 0))`.
failures=0

check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}
