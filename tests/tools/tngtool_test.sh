#!/usr/bin/env bash
# The command-line contract of tngtool: outputs, exit codes and messages.
set -u
tool=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

example="$fixtures/worked-example.tng"

"$tool" normalize "$example" "$work/out.tng"
check "normalize exit" 0 $?
check "normalize size" 126 "$(stat -c %s "$work/out.tng")"
"$tool" normalize "$work/out.tng" "$work/again.tng"
check "normalize is stable" "" "$(cmp "$work/out.tng" "$work/again.tng")"

check "captions" $'XXXSectionStart\nNewThing AICreature\nNewThing Object\nXXXSectionEnd' \
    "$("$tool" captions "$example")"
check "find folds case" $'1\tNewThing AICreature\n2\tNewThing Object' "$("$tool" find "$example" BETA)"
check "find nothing" "" "$("$tool" find "$example" nowhere)"

message=$("$tool" captions "$work/missing.tng" 2>&1 >/dev/null)
check "missing file exit" 1 $?
check "missing file message" "Fichier introuvable" "$message"
message=$("$tool" normalize "$example" "$work" 2>&1 >/dev/null)
check "folder as output exit" 1 $?
check "folder as output message" "Accès au fichier refusé" "$message"

"$tool" --help | grep -q "normalize IN OUT"
check "help" 0 $?
for call in "" "captions" "normalize a" "find a" "frobnicate a b" "captions a b"; do
    # shellcheck disable=SC2086
    "$tool" $call >/dev/null 2>"$work/usage"
    check "wrong call '$call' exit" 2 $?
    grep -q "usage:" "$work/usage"
    check "wrong call '$call' usage" 0 $?
done

exit $((failures > 0))
