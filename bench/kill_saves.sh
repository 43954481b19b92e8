#!/usr/bin/env bash
# kill_saves.sh BUILD_DIR: kills `tngtool normalize` with SIGKILL at a random moment of its save
# of the generated 100 MB file onto an old target on tmpfs (/dev/shm), KILLS times (default 30),
# and counts what is left: files other than the target in its folder (must be 0), whether the
# target is the old or the new file (never anything else), and what is left once the next save
# has run there (must be 0). IN_PLACE=1 gives the target a second name, so that it is written in
# place: a target that is neither old nor new must then have a whole copy in the recovery folder.
# Not run by ctest: it takes a while.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/bin/tngtool" ] || [ ! -x "$1/bin/generate_tng" ]; then
    echo "usage: bench/kill_saves.sh BUILD_DIR   (a build with bin/tngtool and bin/generate_tng)" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
kills=${KILLS:-30}
in_place=${IN_PLACE:-0}
tngtool=$build_dir/bin/tngtool

mkdir -p "$bench_dir/data"
big=$bench_dir/data/100mb.tng
[ -f "$big" ] || "$build_dir/bin/generate_tng" 100 "$big"

scratch=$(mktemp -d /dev/shm/quillmere-kill.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/in" "$scratch/out" "$scratch/state"
export XDG_STATE_HOME=$scratch/state  # the in-place save's whole copy goes there
cp "$big" "$scratch/in/new.tng"  # already normalized: a finished save writes these bytes
printf 'Version 2;\r\n\r\nXXXSectionStart Old;\r\n\r\n' >"$scratch/in/old.tng"
target=$scratch/out/target.tng

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# savingStarted PID: whether the process has begun to write, which tngtool normalize does only
# into the new file (bash builtins only, so that polling is quick).
savingStarted() {
    local key value
    while read -r key value; do
        if [ "$key" = wchar: ]; then [ "$value" -gt 0 ]; return; fi
    done <"/proc/$1/io" 2>/dev/null
    return 1
}

# startSave: starts a save over the old target and returns (in $pid) once it writes.
startSave() {
    rm -f "$target" "$scratch/out/second.tng"
    cp "$scratch/in/old.tng" "$target"
    if [ "$in_place" = 1 ]; then ln "$target" "$scratch/out/second.tng"; fi
    "$tngtool" normalize "$scratch/in/new.tng" "$target" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && ! savingStarted "$pid"; do :; done
}

# The save's duration as this poller sees it: from its first write to the end, best of 3.
save_ms=1000000
for ((run = 0; run < 3; run++)); do
    startSave
    start=$(milliseconds)
    wait "$pid"
    elapsed=$(($(milliseconds) - start))
    save_ms=$((elapsed < save_ms ? elapsed : save_ms))
done
save_ms=$((save_ms > 1 ? save_ms : 1))

# The names in the target's folder besides the target (and its second name).
othersInFolder() { find "$scratch/out" -mindepth 1 ! -name target.tng ! -name second.tng | wc -l; }

old=0 new=0 other=0 copied=0 leftovers=0 after_next=0 missed=0
for ((round = 1; round <= kills; round++)); do
    startSave
    delay_ms=$((RANDOM % save_ms))
    sleep "$(printf '0.%03d' "$delay_ms")"
    if ! kill -9 "$pid" 2>/dev/null; then missed=$((missed + 1)); fi
    wait "$pid" 2>/dev/null || true

    left=$(othersInFolder)
    leftovers=$((leftovers + left))
    if cmp -s "$target" "$scratch/in/old.tng"; then
        old=$((old + 1)) state=old
    elif cmp -s "$target" "$scratch/in/new.tng"; then
        new=$((new + 1)) state=new
    else
        # A partial file is only sound with the whole new content kept beside it.
        state=partial
        for copy in "$scratch/state/quillmere/"*.tng; do
            if [ -f "$copy" ] && cmp -s "$copy" "$scratch/in/new.tng"; then state=copied; fi
        done
        if [ "$state" = copied ]; then copied=$((copied + 1)); else other=$((other + 1)); fi
    fi
    # The next save into the folder: what the killed one left must be gone after it.
    "$tngtool" normalize "$scratch/in/old.tng" "$target"
    next_left=$(othersInFolder)
    after_next=$((after_next + next_left))
    find "$scratch/out" -mindepth 1 ! -name target.tng ! -name second.tng -delete
    rm -rf "$scratch/state/quillmere"
    printf 'kill %2d after %3d ms of saving: target %s, %d file(s) left, %d after the next save\n' \
        "$round" "$delay_ms" "$state" "$left" "$next_left"
done

echo
echo "save of the 100 MB file on tmpfs$([ "$in_place" = 1 ] && echo ", in place"), from its first write: $save_ms ms (best of 3)"
echo "kills: $kills ($missed after the process had ended), target old: $old, new: $new," \
    "partial with a whole copy: $copied, partial without: $other;" \
    "files left: $leftovers, after the next save: $after_next"
[ "$other" -eq 0 ] && [ "$after_next" -eq 0 ]
