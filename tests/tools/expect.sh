# Sourced by the command-line tests: `check NAME EXPECTED ACTUAL` counts a mismatch in
# `failures` and prints both sides; the script ends with `exit $((failures > 0))`.
failures=0

check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

check_wrong_calls() {  # check_wrong_calls TOOL CALL...: each CALL exits 2 with the usage
    local tool=$1 call usage
    shift
    usage=$(mktemp)
    for call in "$@"; do
        # shellcheck disable=SC2086
        "$tool" $call >/dev/null 2>"$usage"
        check "wrong call '$call' exit" 2 $?
        grep -q "usage:" "$usage"
        check "wrong call '$call' usage" 0 $?
    done
    rm -f "$usage"
}
