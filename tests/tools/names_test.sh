#!/usr/bin/env bash
# File and section names with a line break, an escape or bytes that are not UTF-8: every
# message and every finding stays one line, with no raw control byte.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# one_line NAME FILE EXPECTED: FILE holds exactly EXPECTED, and is one line of no control byte
# but its final line feed.
one_line() {
    check "$1" "$3" "$(cat "$2")"
    check "$1: one line" 1 "$(wc -l <"$2")"
    check "$1: no control byte" 0 "$(LC_ALL=C grep -c '[[:cntrl:]]' "$2")"
}

printf 'Version 2;\r\nXXXSectionStart A;\r\nNewThing Object;\r\nUID 5;\r\nEndThing;\r\n' >"$work/source"
names=($'new\nline' $'esc\e[31m' $'caf\xe9' $'c1\xc2\x85' 'back\slash' $'caf\xc3\xa9'
       $'back\\slash\xe9' $'bidi\xe2\x80\xaegnt' $'mark\xe2\x80\x8f\xd8\x9c')
shown=('new\nline' 'esc\x1b[31m' 'caf\xe9' 'c1\xc2\x85' 'back\slash' $'caf\xc3\xa9'
       'back\\slash\xe9' 'bidi\xe2\x80\xaegnt' 'mark\xe2\x80\x8f\xd8\x9c')
for i in "${!names[@]}"; do
    file="$work/${names[i]}.tng"
    name="$work/${shown[i]}.tng"
    cp "$work/source" "$file"
    "$tool" check "$file" >"$work/out" 2>/dev/null
    one_line "check finding in '${shown[i]}'" "$work/out" \
        "$name:5: error: section 'A' of line 2 is still open at the end of the file"
    "$tool" check "$file" "$work/source" 2>/dev/null | grep "also the UID" >"$work/out"
    one_line "check finding naming '${shown[i]}'" "$work/out" \
        "$work/source:4: warning: UID 5 is also the UID of the thing at $name:4"
    rm "$file"
    # message CALL...: what the call says of the missing file (check's summary left out).
    message() { "$tool" "$@" 2>&1 >/dev/null | grep -v "^0 errors" >"$work/err"; }
    for call in captions find normalize map check; do
        case $call in
            find) message find "$file" x ;;
            normalize) message normalize "$file" "$work/out.tng" ;;
            map) message map "$file" "$work/out.svg" ;;
            *) message "$call" "$file" ;;
        esac
        one_line "$call message for '${shown[i]}'" "$work/err" "tngtool: $name: Fichier introuvable"
    done
    for call in normalize map; do
        message "$call" "$work/source" "$file.out/x"
        one_line "$call output message for '${shown[i]}'" "$work/err" \
            "tngtool: $name.out/x: Fichier introuvable"
    done
done

cp "$work/source" "$work/level.tng"
"$tool" map "$work/level.tng" "$work/out.svg" --section $'\e[2J\nB' 2>"$work/err"
one_line "map's unknown section" "$work/err" \
    "tngtool: $work/level.tng: no section named \"\\x1b[2J\\nB\"; its section: \"A\""

exit $((failures > 0))
