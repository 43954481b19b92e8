#!/usr/bin/env bash
# measure_check_map.sh BUILD_DIR: times `tngtool check` against `tngtool captions` on the
# generated 100 MB file, and `tngtool map` on a generated level of about 100,000 things (46 MB),
# in one run with a warm cache; then check on the adversarial files (lone CRs, nested and crossed
# groups) per MiB against the 100 MB file; best of RUNS (default 5) runs each.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: bench/measure_check_map.sh BUILD_DIR   (a Release build with bin/tngtool and bin/generate_tng)" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
data_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/data
runs=${RUNS:-5}
tngtool=$build_dir/bin/tngtool
mkdir -p "$data_dir"
for size in 46 100; do
    if [ ! -f "$data_dir/${size}mb.tng" ]; then
        echo "Generating $data_dir/${size}mb.tng" >&2
        "$build_dir/bin/generate_tng" "$size" "$data_dir/${size}mb.tng"
    fi
done
scratch=$(mktemp -d "$data_dir/measure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Bash's own clock, in microseconds: `$(date +%s%N)` would put the start of a date process into
# every figure (1.4 ms on this machine, an eighth of what the crossed-groups file takes).
best_ms() {  # best_ms COMMAND: the shortest wall-clock time of RUNS runs, after one warm-up
    local best="" start end run
    eval "$1"
    for ((run = 0; run < runs; run++)); do
        start=${EPOCHREALTIME/[.,]/}
        eval "$1"
        end=${EPOCHREALTIME/[.,]/}
        if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f\n", us / 1e3 }'
}

big=$data_dir/100mb.tng
level=$data_dir/46mb.tng
cat "$big" "$level" >/dev/null
captions_ms=$(best_ms "'$tngtool' captions '$big' >/dev/null")
check_ms=$(best_ms "'$tngtool' check '$big' >/dev/null 2>&1")
map_ms=$(best_ms "'$tngtool' map '$level' '$scratch/map.svg'")
things=$("$tngtool" captions "$level" | grep -c NewThing)
svg_bytes=$(stat -c %s "$scratch/map.svg")
check_kib=$(/usr/bin/time -f %M "$tngtool" check "$big" 2>&1 >/dev/null | tail -n 1)
map_kib=$(/usr/bin/time -f %M "$tngtool" map "$level" "$scratch/map.svg" 2>&1 | tail -n 1)

printf '| %-43s | %9s | %14s |\n' "Command (best of $runs)" "Time (ms)" "Peak RSS (KiB)"
echo "|---------------------------------------------|----------:|---------------:|"
printf '| %-43s | %9s | %14s |\n' "tngtool captions 100mb.tng" "$captions_ms" ""
printf '| %-43s | %9s | %14s |\n' "tngtool check 100mb.tng" "$check_ms" "$check_kib"
printf '| %-43s | %9s | %14s |\n' "tngtool map 46mb.tng ($things things)" "$map_ms" "$map_kib"
echo
echo "check / captions: $(awk -v a="$check_ms" -v b="$captions_ms" 'BEGIN { printf "%.2f", a / b }') (target ≤ 3)"
echo "map SVG: $svg_bytes bytes, $(awk -v b="$svg_bytes" -v n="$things" 'BEGIN { printf "%.0f", b / n }') bytes per thing"

# check on the adversarial files, per MiB against the 100 MB file's cost per MiB (target ≤ 2).
echo
printf '| %-16s | %6s | %9s | %16s |\n' "File" "MiB" "check (ms)" "per MiB / 100 MB"
echo "|------------------|-------:|----------:|-----------------:|"
big_bytes=$(stat -c %s "$big")
for name in crs nested-groups crossed-groups; do
    input=$data_dir/adversarial-$name.tng
    if [ ! -f "$input" ]; then "$build_dir/bin/generate_tng" --adversarial "$name" "$input"; fi
    cat "$input" >/dev/null
    ms=$(best_ms "'$tngtool' check '$input' >/dev/null 2>&1 || true")
    bytes=$(stat -c %s "$input")
    printf '| %-16s | %6s | %9s | %16s |\n' "$name" \
        "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')" "$ms" \
        "$(awk -v t="$ms" -v b="$bytes" -v T="$check_ms" -v B="$big_bytes" \
            'BEGIN { printf "%.2f", (t / b) / (T / B) }')"
done
