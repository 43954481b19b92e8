#!/usr/bin/env bash
# tngtool check and tngtool map from the command line: output forms, exit codes, messages, and
# SVG that xmllint accepts.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
tool=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

level="$fixtures/e2e/level.tng"
example="$fixtures/worked-example.tng"

# --- check
"$tool" check "$level" >"$work/out" 2>"$work/err"
check "clean file exit" 0 $?
check "clean file findings" "" "$(cat "$work/out")"
check "clean file summary" "0 errors, 0 warnings in 1 file" "$(cat "$work/err")"

"$tool" check "$example" >"$work/out" 2>"$work/err"
check "errors exit" 1 $?
check "errors findings" \
    "$example:6: error: thing 'NewThing AICreature' of line 4 does not end with 'EndThing;'
$example:9: error: thing 'NewThing Object' of line 8 does not end with 'EndThing;'" \
    "$(cat "$work/out")"
check "errors summary" "2 errors, 0 warnings in 1 file" "$(cat "$work/err")"

printf 'Version 3;\r\nXXXSectionStart A;\r\nNewThing Dragon;\r\nUID 5;\r\nEndThing;\r\nXXXSectionEnd;\r\n' \
    >"$work/warned.tng"
printf 'Version 2;\r\nXXXSectionStart B;\r\nNewThing Object;\r\nUID 5;\r\nEndThing;\r\nXXXSectionEnd;\r\n' \
    >"$work/second.tng"
"$tool" check "$work/warned.tng" - <"$work/second.tng" >"$work/out" 2>"$work/err"
check "warnings only exit" 0 $?
check "warnings and standard input" \
    "$work/warned.tng:1: warning: version line 'Version 3;' is not 'Version 2;'
$work/warned.tng:3: warning: thing type 'Dragon' is not one of the thirteen types of the Add NewThing window
-:4: warning: UID 5 is also the UID of the thing at $work/warned.tng:4" \
    "$(cat "$work/out")"
check "warnings summary" "0 errors, 3 warnings in 2 files" "$(cat "$work/err")"

printf 'Version 2;\r\nXXXSectionStart Caf\xe9\x01;\r\n' >"$work/open.tng"
check "quoted bytes shown in UTF-8" \
    "$work/open.tng:2: error: section 'Café␁' of line 2 is still open at the end of the file" \
    "$("$tool" check "$work/open.tng" 2>/dev/null)"

"$tool" check "$work/missing.tng" "$level" >"$work/out" 2>"$work/err"
check "unreadable file exit" 1 $?
check "unreadable file message and summary" \
    "tngtool: $work/missing.tng: Fichier introuvable
0 errors, 0 warnings in 1 file" "$(cat "$work/err")"

mkdir "$work/-odd"
"$tool" check -- "$work/-odd" >/dev/null 2>"$work/err"
check "after -- a name is a file" 1 $?

mkfifo "$work/fifo"
message=$("$tool" check "$work/fifo" 2>&1 >/dev/null)
check "a FIFO by name is refused" "1 tngtool: $work/fifo: Accès au fichier refusé
0 errors, 0 warnings in 0 files" "$? $message"

# A reader that goes away ends the check with an error on standard output.
{ printf 'Version 2;\r\n'; for ((i = 0; i < 20000; i++)); do printf 'a\rb\n'; done; } >"$work/many.tng"
"$tool" check "$work/many.tng" 2>"$work/err" | head -n 1 >/dev/null
check "closed output exit" 1 "${PIPESTATUS[0]}"
grep -q "^tngtool: standard output: " "$work/err"
check "closed output message" 0 $?

# --- map
"$tool" map "$level" "$work/level.svg"
check "map exit" 0 $?
xmllint --noout "$work/level.svg"
check "map is well-formed" 0 $?
check "map draws the positioned thing" 1 "$(grep -c '<use xlink:href="#m[0-9]*" x=' "$work/level.svg")"
grep -qF "<title>$level:5: NewThing AICreature, UID 18446741874686296064</title>" "$work/level.svg"
check "map title is the thing's FILE:LINE as check counts it, caption and UID" 0 $?
grep -q '3 without PositionX and PositionY' "$work/level.svg"
check "map counts the unplaced" 0 $?

"$tool" map "$level" - --section Bowerstone >"$work/section.svg"
check "map section to standard output exit" 0 $?
xmllint --noout "$work/section.svg"
check "map section is well-formed" 0 $?
grep -q '0 things drawn' "$work/section.svg" && grep -q '2 without PositionX' "$work/section.svg"
check "map section has only its things" 0 $?

printf 'Version 2;\r\nXXXSectionStart A;\r\nNewThing <&">\x93\x01\x00;\r\nUID ]]>;\r\nPositionX 1;\r\nPositionY 2;\r\nEndThing;\r\nXXXSectionEnd;\r\n' \
    >"$work/odd.tng"
"$tool" map - "$work/odd.svg" <"$work/odd.tng"
check "map from standard input exit" 0 $?
xmllint --noout "$work/odd.svg"
check "odd captions give well-formed SVG" 0 $?

# Positions a double barely tells apart, or whose span overflows: a finished, well-formed picture
# of plain numbers.
while read -r x1 y1 x2 y2; do
    printf 'Version 2;\r\nNewThing Object;\r\nPositionX %s;\r\nPositionY %s;\r\nEndThing;\r\nNewThing Object;\r\nPositionX %s;\r\nPositionY %s;\r\nEndThing;\r\n' \
        "$x1" "$y1" "$x2" "$y2" >"$work/far.tng"
    rm -f "$work/far.svg"
    timeout 10 "$tool" map "$work/far.tng" "$work/far.svg"
    check "map of $x1 $y1 $x2 $y2 exit" 0 $?
    xmllint --noout "$work/far.svg"
    check "map of $x1 $y1 $x2 $y2 is well-formed" 0 $?
    check "map of $x1 $y1 $x2 $y2 has no nan or inf" 0 "$(grep -ciE 'nan|inf' "$work/far.svg")"
done <<SETS
1e17 0 1e17 1
-1e20 3 -1e20 3.5
1e17 0 100000000000000016 0
1.7976931348623157e308 1.7976931348623157e308 -1.7976931348623157e308 -1.7976931348623157e308
SETS

message=$("$tool" map "$level" "$work/x.svg" --section South 2>&1 >/dev/null)
check "unknown section exit" 1 $?
check "unknown section message" \
    "tngtool: $level: no section named \"South\"; its sections: \"Oakvale\", \"Bowerstone\"" "$message"
check "unknown section writes nothing" "" "$(ls "$work/x.svg" 2>/dev/null)"
message=$("$tool" map "$work/missing.tng" "$work/x.svg" 2>&1 >/dev/null)
check "map missing input" "1 tngtool: $work/missing.tng: Fichier introuvable" "$? $message"
message=$("$tool" map "$level" "$work" 2>&1 >/dev/null)
check "map folder as output" "1 tngtool: $work: Accès au fichier refusé" "$? $message"

# --- help and wrong calls
"$tool" --help >"$work/help"
for word in "check FILE..." "map IN OUT.svg" "--section NAME" "outside any section" \
    "never closed" "crossed pairs" "UID" "thirteen" "NUL" "lone CR" "Ctrl-Z" "version line" \
    "XXX"; do
    grep -qF -- "$word" "$work/help"
    check "help mentions '$word'" 0 $?
done
check_wrong_calls "$tool" "check" "check --strict a" "map" "map a" "map a b c" "map a b --section" \
    "map a b --size 3"

exit $((failures > 0))
