#!/usr/bin/env bash
# The command-line contract of tngtool: outputs, exit codes and messages.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
tool=$(realpath "$1")
fixtures=$(realpath "$2")
expected_version=$3
editor=${4:+$(realpath "$4")}  # quillmere, when it was built
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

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

# Every I/O message names the file that failed.
message=$("$tool" captions "$work/missing.tng" 2>&1 >/dev/null)
check "missing file exit" 1 $?
check "missing file message" "tngtool: $work/missing.tng: Fichier introuvable" "$message"
message=$("$tool" normalize "$example" "$work/no-folder/out.tng" 2>&1 >/dev/null)
check "missing output folder exit" 1 $?
check "missing output folder message" "tngtool: $work/no-folder/out.tng: Fichier introuvable" \
    "$message"
message=$("$tool" normalize "$example" "$work" 2>&1 >/dev/null)
check "folder as output exit" 1 $?
check "folder as output message" "tngtool: $work: Accès au fichier refusé" "$message"

# What is not a regular file is refused at once, as input and as output; `-` is the explicit way
# to read standard input and write standard output, pipes included.
mkfifo "$work/pipe.tng"
while IFS='|' read -r call failing; do
    # shellcheck disable=SC2086
    message=$(timeout 10 "$tool" $call 2>&1 >/dev/null)
    check "'$call' exit" 1 $?
    check "'$call' message" "tngtool: $failing: Accès au fichier refusé" "$message"
done <<CALLS
captions $work/pipe.tng|$work/pipe.tng
normalize $work/pipe.tng $work/out.tng|$work/pipe.tng
normalize $example $work/pipe.tng|$work/pipe.tng
captions /dev/zero|/dev/zero
normalize $example /dev/null|/dev/null
CALLS
check "refused output unchanged" "" "$(cmp "$work/out.tng" "$work/again.tng")"
check "- reads standard input" "$("$tool" captions "$example")" "$("$tool" captions - <"$example")"
check "- writes standard output" "" "$(cat "$example" | "$tool" normalize - - | cmp - "$work/out.tng")"
"$tool" normalize - "$work/from-stdin.tng" <"$example"
check "- as IN only" "" "$(cmp "$work/from-stdin.tng" "$work/out.tng")"
"$tool" --help | grep -q "standard input"
check "help tells of -" 0 $?

# A reader that leaves early is an ordinary I/O error, not death by SIGPIPE.
for ((i = 0; i < 40000; i++)); do printf 'NewThing Object;\r\n'; done >"$work/many.tng"
for call in "captions $work/many.tng" "normalize $work/many.tng -"; do
    # shellcheck disable=SC2086
    "$tool" $call 2>"$work/stderr" | head -c 1 >/dev/null
    check "'$call' into a closed pipe exit" 1 "${PIPESTATUS[0]}"
    check "'$call' into a closed pipe message" "tngtool: standard output: Erreur E/S 232" \
        "$(cat "$work/stderr")"
done

# A link that another user put in a sticky folder open to all (/tmp) is not followed: the file it
# points to, or where a dangling one points, is left alone (needs the superuser to make the link
# another user's).
if [ "$(id -u)" -eq 0 ]; then
    mkdir -m 700 "$work/victims" && mkdir "$work/shared" && chmod 1777 "$work/shared"
    printf 'secret' >"$work/victims/secret.tng" && chmod 600 "$work/victims/secret.tng"
    ln -s "$work/victims/secret.tng" "$work/shared/link.tng"
    ln -s "$work/victims/missing.tng" "$work/shared/dangling.tng"
    chown -h 65534:65534 "$work/shared/link.tng" "$work/shared/dangling.tng"
    refusal="Accès au fichier refusé; a symbolic link of another user in a folder that everyone can write to is not followed"
    for link in "$work/shared/link.tng" "$work/shared/dangling.tng"; do
        message=$("$tool" normalize "$example" "$link" 2>&1 >/dev/null)
        check "normalize through $link exit" 1 $?
        check "normalize through $link message" "tngtool: $link: $refusal" "$message"
    done
    check "the linked file is untouched" "secret" "$(cat "$work/victims/secret.tng")"
    check "no file where the dangling link points" "" "$(ls "$work/victims" | grep missing)"
    check "nothing else in the shared folder" "dangling.tng link.tng" "$(echo $(ls -A "$work/shared"))"
fi

"$tool" --help | grep -q "normalize IN OUT"
check "help" 0 $?
check_wrong_calls "$tool" "" "captions" "normalize a" "find a" "frobnicate a b" "captions a b" \
    "--version x" "--help x"

# --version: the editor's version, with status 0.
version=$("$tool" --version)
check "--version exit" 0 $?
check "--version" "tngtool $expected_version" "$version"
if [ -n "$editor" ]; then
    check "--version as the editor's" "$("$editor" --version | cut -d' ' -f2)" "${version#tngtool }"
fi

# -- ends the options of every command, so that a file whose name starts with - can be named.
cp "$example" ./-x.tng
check "captions --" "$("$tool" captions "$example")" "$("$tool" captions -- -x.tng)"
check "find --" "$("$tool" find "$example" beta)" "$("$tool" find -- -x.tng beta)"
"$tool" normalize -- -x.tng -y.tng
check "normalize --" "0 " "$? $(cmp -- -y.tng "$work/out.tng")"
check "check --" "$("$tool" check "$example" 2>&1 | sed "s|$example|-x.tng|")" \
    "$("$tool" check -- -x.tng 2>&1)"
"$tool" map -- -x.tng -x.svg
check "map --" "0 1" "$? $(grep -c '</svg>' -- -x.svg)"
"$tool" map --section North -- -x.tng -z.svg
check "map --section before --" 0 $?

exit $((failures > 0))
