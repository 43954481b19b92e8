#!/usr/bin/env bash
# tngtool.exe under wine against the Linux tngtool: for every call of the table, the same
# standard output, standard error, exit status and written file, byte for byte.
# Usage: compare_tngtool.sh LINUX_TNGTOOL WINDOWS_TNGTOOL FIXTURES [GENERATED_FILE...]
# (wine's WINEPREFIX and a running wineserver are the caller's.)
set -u
linux=$1 windows=$2 fixtures=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

# Inputs in a folder of their own, under plain and accented names, with relative names in the
# calls so that the messages read the same on both systems.
mkdir -p "$work/in"
cp "$fixtures"/worked-example.tng "$fixtures"/e2e/*.tng "$fixtures"/ui/*.tng "$work/in/"
cp "$fixtures/worked-example.tng" "$work/in/café à l'été.tng"
printf 'Version 2;\r\nNewThing Lost;\r\nXXXSectionEnd;\r\nXXXSectionStart A;\r\nXXXSectionStart B;\r\n' \
    >"$work/in/broken.tng"
printf 'Version 2;\r\nXXXSectionStart Nord;\r\nNewThing Object;\r\nUID 7;\r\nEndThing;\r\nXXXSectionEnd;\r\n' \
    >"$work/in/uid-7.tng"
printf 'NewThing AICreature;\r\nPositionX 1.5;\r\nPositionY -2.25;\r\nEndThing;\r\n\x1a' \
    >"$work/in/ctrl-z.tng"
# A level at every power of ten from 1e-30 to 1e30, a section each, whose views end on ticks:
# a step one unit in the last place off drops the tick at the edge.
{
    printf 'Version 2;\r\n'
    for exponent in $(seq -30 30); do
        printf 'XXXSectionStart E%s;\r\n' "$exponent"
        printf 'NewThing Object;\r\nPositionX -45e%s;\r\nPositionY -100e%s;\r\nEndThing;\r\n' \
            "$exponent" "$exponent"
        printf 'NewThing Object;\r\nPositionX 45e%s;\r\nPositionY 100e%s;\r\nEndThing;\r\n' \
            "$exponent" "$exponent"
        printf 'XXXSectionEnd;\r\n'
    done
} >"$work/in/scales.tng"
inputs=()
for file in "$work"/in/*.tng; do inputs+=("in/${file##*/}"); done
for file in "$@"; do
    ln -s "$(realpath "$file")" "$work/in/${file##*/}"
    inputs+=("in/${file##*/}")
done

# run SIDE PROGRAM STDIN ARGS...: runs in SIDE's own folder; keeps out, err, status and files.
run() {
    local side=$1 program=$2 input=$3
    shift 3
    rm -rf "${work:?}/$side"
    mkdir -p "$work/$side/out"
    ln -s ../in "$work/$side/in"
    cp "$work/in/worked-example.tng" "$work/$side/out/existing.tng"
    (cd "$work/$side" && "$program" "$@" <"$input" >stdout 2>stderr; echo $? >status)
}

# same NAME STDIN ARGS...: the call on both sides, compared.
same() {
    local name=$1 input=$2
    shift 2
    run linux "$linux" "$input" "$@"
    run windows "$windows" "$input" "$@"
    local differs=""
    for part in stdout stderr status; do
        cmp -s "$work/linux/$part" "$work/windows/$part" || differs+=" $part"
    done
    diff -r "$work/linux/out" "$work/windows/out" >/dev/null || differs+=" files"
    if [ -z "$differs" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "DIFFERS ($differs ): $name"
        for part in stderr status; do
            echo "  linux $part: $(head -c 300 "$work/linux/$part" | cat -v)"
            echo "  wine  $part: $(head -c 300 "$work/windows/$part" | cat -v)"
        done
    fi
}

for input in "${inputs[@]}"; do
    same "normalize $input" /dev/null normalize "$input" "out/n.tng"
    same "normalize $input - (stdout)" /dev/null normalize "$input" -
    same "normalize - - (stdin)" "$work/$input" normalize - -
    same "captions $input" /dev/null captions "$input"
    same "captions - (stdin)" "$work/$input" captions -
    same "find $input thing" /dev/null find "$input" thing
    same "find $input uid (stdin)" "$work/$input" find - uid
    same "find $input é" /dev/null find "$input" "é"
    same "check $input" /dev/null check "$input"
    same "check - (stdin)" "$work/$input" check -
    same "map $input" /dev/null map "$input" "out/m.svg"
    same "map $input --section A" /dev/null map "$input" "out/m.svg" --section A
done
for exponent in $(seq -30 30); do
    same "map of the level at 1e$exponent" /dev/null map in/scales.tng out/m.svg --section "E$exponent"
done
same "check several, UIDs across files" /dev/null check in/uid-7.tng in/uid-7.tng in/broken.tng
same "normalize into an accented name" /dev/null normalize in/worked-example.tng "out/été ß.tng"
same "normalize over an existing file" /dev/null normalize in/north.tng out/existing.tng
same "help" /dev/null --help
same "-h" /dev/null -h
same "no arguments" /dev/null
same "unknown command" /dev/null frobnicate x
same "normalize, one argument" /dev/null normalize in/worked-example.tng
same "find without text" /dev/null find in/worked-example.tng
same "map, bad option" /dev/null map in/worked-example.tng out/m.svg --sect A
same "missing input" /dev/null normalize in/missing.tng out/n.tng
same "missing accented input" /dev/null captions "in/manquant é.tng"
same "missing input, check" /dev/null check in/missing.tng
same "input under a file" /dev/null captions in/worked-example.tng/x.tng
same "output under a file" /dev/null normalize in/north.tng out/existing.tng/n.tng
same "folder as input" /dev/null captions in
same "output into a missing folder" /dev/null normalize in/worked-example.tng out/none/n.tng
same "output is a folder" /dev/null normalize in/worked-example.tng out
same "empty input" /dev/null captions -
same "empty input, normalize" /dev/null normalize - out/n.tng

# A reader that goes away after the first byte: the same message and status on both sides.
closed_pipe() {
    local name=$1 side program
    shift
    for side in linux windows; do
        program=$linux
        [ "$side" = windows ] && program=$windows
        rm -rf "${work:?}/$side"
        mkdir -p "$work/$side"
        (cd "$work" && "$program" "$@" 2>"$side/stderr" </dev/null | head -c 1 >/dev/null
         echo "${PIPESTATUS[0]}" >"$side/status")
    done
    if cmp -s "$work/linux/stderr" "$work/windows/stderr" &&
        cmp -s "$work/linux/status" "$work/windows/status"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "DIFFERS: $name: linux '$(cat -v "$work/linux/stderr")' $(cat "$work/linux/status")," \
            "wine '$(cat -v "$work/windows/stderr")' $(cat "$work/windows/status")"
    fi
}
if [ $# -gt 0 ]; then
    big=in/${1##*/}
    closed_pipe "captions into a closed pipe" captions "$big"
    closed_pipe "normalize into a closed pipe" normalize "$big" -
    closed_pipe "find into a closed pipe" find "$big" thing
fi

echo "tngtool.exe against tngtool: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
