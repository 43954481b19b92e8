#!/usr/bin/env bash
# measure.sh BUILD_DIR: times tngtool on the generated 10 MB and 100 MB thing files against the
# machine's own floor on the same file (wc -l, dd bs=1M conv=fsync), in one run with a warm cache,
# and prints the ratios beside their targets; then tngtool captions on the adversarial files per
# MiB against the 100 MB file, and a Find Next miss (bench_find, when built) against grep -c.
# RUNS (default 5) sets how many runs each figure takes
# the best of. Uses hyperfine when it is installed, plain timing loops otherwise.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: bench/measure.sh BUILD_DIR   (a Release build with bin/tngtool and bin/generate_tng)" >&2
    exit 2
fi

build_dir=$(cd "$1" && pwd)
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
data_dir=$bench_dir/data
runs=${RUNS:-5}
tngtool=$build_dir/bin/tngtool
generator=$build_dir/bin/generate_tng
gnu_time=/usr/bin/time

for tool in "$tngtool" "$generator"; do
    if [ ! -x "$tool" ]; then
        echo "measure.sh: $tool is missing; build the targets tngtool and generate_tng first" >&2
        exit 1
    fi
done
if [ ! -x "$gnu_time" ]; then
    echo "measure.sh: $gnu_time is missing (Debian package \"time\"; scripts/install-deps.sh installs it)" >&2
    exit 1
fi

mkdir -p "$data_dir"
for size in 1 10 100; do
    if [ ! -f "$data_dir/${size}mb.tng" ]; then
        echo "Generating $data_dir/${size}mb.tng" >&2
        "$generator" "$size" "$data_dir/${size}mb.tng"
    fi
done

scratch=$(mktemp -d "$data_dir/measure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# best_seconds COMMAND: the shortest wall-clock time of RUNS runs of the shell command, after
# one warm-up run.
if command -v hyperfine >/dev/null 2>&1; then
    timer=hyperfine
    best_seconds() {
        hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$scratch/times.csv" "$1" \
            >/dev/null
        # command,mean,stddev,median,user,system,min,max: min is the next to last column.
        tail -n 1 "$scratch/times.csv" | awk -F, '{ printf "%.6f\n", $(NF-1) }'
    }
else
    # Bash's own clock, in microseconds: `$(date +%s%N)` would put the start of a date process
    # into every figure (1.4 ms on this machine).
    timer="EPOCHREALTIME loops"
    best_seconds() {
        local best="" start end elapsed run
        eval "$1"
        for ((run = 0; run < runs; run++)); do
            start=${EPOCHREALTIME/[.,]/}
            eval "$1"
            end=${EPOCHREALTIME/[.,]/}
            elapsed=$((end - start))
            if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
        done
        awk -v us="$best" 'BEGIN { printf "%.6f\n", us / 1e6 }'
    }
fi

# peak_kilobytes COMMAND...: the largest resident set of three runs, in KiB (output dropped).
peak_kilobytes() {
    local peak=0 run value
    for run in 1 2 3; do
        "$gnu_time" -f %M -o "$scratch/peak" "$@" >/dev/null
        value=$(tail -n 1 "$scratch/peak")
        if [ "$value" -gt "$peak" ]; then peak=$value; fi
    done
    echo "$peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }
milliseconds() { awk -v s="$1" 'BEGIN { printf "%.1f\n", s * 1000 }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "ok" : "MISS") }'; }

measure_file() {
    local size=$1 input=$data_dir/${1}mb.tng
    cat "$input" >/dev/null  # warm the page cache
    wc_s[$size]=$(best_seconds "wc -l '$input' >/dev/null")
    captions_s[$size]=$(best_seconds "'$tngtool' captions '$input' >/dev/null")
    dd_s[$size]=$(best_seconds "dd if='$input' of='$scratch/dd.tng' bs=1M conv=fsync status=none")
    normalize_s[$size]=$(best_seconds "'$tngtool' normalize '$input' '$scratch/normalized.tng'")
}

declare -A wc_s captions_s dd_s normalize_s
measure_file 10
measure_file 100

big=$data_dir/100mb.tng
big_bytes=$(stat -c %s "$big")
big_lines=$(wc -l <"$big")
big_captions=$("$tngtool" captions "$big" | wc -l)
peak_kib=$(peak_kilobytes "$tngtool" normalize "$big" "$scratch/normalized.tng")

captions_per_wc=$(ratio "${captions_s[100]}" "${wc_s[100]}")
normalize_per_dd=$(ratio "${normalize_s[100]}" "${dd_s[100]}")
peak_per_size=$(ratio "$((peak_kib * 1024))" "$big_bytes")
captions_growth=$(ratio "${captions_s[100]}" "${captions_s[10]}")
normalize_growth=$(ratio "${normalize_s[100]}" "${normalize_s[10]}")

time_row() {
    local -n seconds=$2
    printf '| %-34s | %10s | %11s | %14s |\n' "$1" "$(milliseconds "${seconds[10]}")" \
        "$(milliseconds "${seconds[100]}")" "$(ratio "${seconds[100]}" "${seconds[10]}")"
}
ratio_row() { printf '| %-34s | %8s | %8s | %-4s |\n' "$1" "$2" "≤ $3" "$(verdict "$2" "$3")"; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "Data: $data_dir on $(df -T "$data_dir" | awk 'NR == 2 { print $2 }'), best of $runs runs ($timer)"
echo "100 MB file: $big_bytes bytes, $big_lines lines, $big_captions entries"
echo
printf '| %-34s | %10s | %11s | %14s |\n' "Command" "10 MB (ms)" "100 MB (ms)" "100 MB / 10 MB"
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..11}):" \
    "$(printf -- '-%.0s' {1..12}):" "$(printf -- '-%.0s' {1..15}):"
time_row "wc -l IN" wc_s
time_row "tngtool captions IN >/dev/null" captions_s
time_row "dd if=IN of=OUT bs=1M conv=fsync" dd_s
time_row "tngtool normalize IN OUT" normalize_s
echo
echo "Peak memory of tngtool normalize on the 100 MB file: $peak_kib KiB"
echo
printf '| %-34s | %8s | %6s | %-4s |\n' "Ratio (100 MB file)" "Measured" "Target" ""
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..9}):" \
    "$(printf -- '-%.0s' {1..7}):" "$(printf -- '-%.0s' {1..6})"
ratio_row "captions / wc -l" "$captions_per_wc" 5
ratio_row "normalize / dd conv=fsync" "$normalize_per_dd" 5
ratio_row "normalize peak RSS / file size" "$peak_per_size" 1.5
ratio_row "captions t(100 MB) / t(10 MB)" "$captions_growth" 12
ratio_row "normalize t(100 MB) / t(10 MB)" "$normalize_growth" 12

# Files made to find the reader's worst cases: the cost per MiB of tngtool captions on each,
# against the realistic 100 MB file's cost per MiB and wc -l on the same file.
echo
printf '| %-34s | %6s | %10s | %13s | %16s | %-4s |\n' "Adversarial file" "MiB" "wc -l (ms)" \
    "captions (ms)" "per MiB / 100 MB" ""
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..7}):" \
    "$(printf -- '-%.0s' {1..11}):" "$(printf -- '-%.0s' {1..14}):" "$(printf -- '-%.0s' {1..17}):" \
    "$(printf -- '-%.0s' {1..6})"
big_per_mib=$(awk -v s="${captions_s[100]}" -v b="$big_bytes" 'BEGIN { print s / (b / 1048576) }')
for name in crs thing-line nuls section-starts; do
    input=$data_dir/adversarial-$name.tng
    if [ ! -f "$input" ]; then "$generator" --adversarial "$name" "$input"; fi
    cat "$input" >/dev/null
    bytes=$(stat -c %s "$input")
    wc_seconds=$(best_seconds "wc -l '$input' >/dev/null")
    captions_seconds=$(best_seconds "'$tngtool' captions '$input' >/dev/null")
    per_mib=$(awk -v s="$captions_seconds" -v b="$bytes" -v r="$big_per_mib" \
        'BEGIN { printf "%.2f\n", s / (b / 1048576) / r }')
    printf '| %-34s | %6s | %10s | %13s | %16s | %-4s |\n' "$name" \
        "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')" \
        "$(milliseconds "$wc_seconds")" "$(milliseconds "$captions_seconds")" "$per_mib" \
        "$(verdict "$per_mib" 2)"
done
echo "(captions on the 100 MB file: $(milliseconds "${captions_s[100]}") ms; target per MiB ≤ 2× that)"

# tngtool find with a text that occurs nowhere, against grep -c of the same text on the same
# file; its peak memory against that of tngtool captions (find keeps one entry at a time).
absent="quillmere bench: absent"
grep_seconds=$(best_seconds "grep -c '$absent' '$big' >/dev/null || true")
tool_find_seconds=$(best_seconds "'$tngtool' find '$big' '$absent' >/dev/null")
find_kib=$(peak_kilobytes "$tngtool" find "$big" "$absent")
captions_kib=$(peak_kilobytes "$tngtool" captions "$big")
echo
printf '| %-34s | %8s | %14s |\n' "Command, 100 MB file" "ms" "Peak RSS (KiB)"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..9}):" \
    "$(printf -- '-%.0s' {1..15}):"
printf '| %-34s | %8s | %14s |\n' "grep -c TEXT IN" "$(milliseconds "$grep_seconds")" ""
printf '| %-34s | %8s | %14s |\n' "tngtool find IN TEXT" "$(milliseconds "$tool_find_seconds")" "$find_kib"
printf '| %-34s | %8s | %14s |\n' "tngtool captions IN" "$(milliseconds "${captions_s[100]}")" "$captions_kib"
echo
ratio_row "find / grep -c" "$(ratio "$tool_find_seconds" "$grep_seconds")" 1.5
ratio_row "find peak / captions peak" "$(ratio "$find_kib" "$captions_kib")" 2

# One Find Next press that finds nothing in the 100 MB file, against grep -c of the same text.
find_bench=$build_dir/bin/bench_find
if [ -x "$find_bench" ]; then
    find_ms=$("$find_bench" --benchmark_filter='/100$' --benchmark_repetitions="$runs" \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, '/_median"?,/ { printf "%.1f\n", $3 }')
    echo
    printf '| %-34s | %8s |\n' "Find Next miss, 100 MB file" "ms"
    printf '|%s|%s|\n' "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..9}):"
    printf '| %-34s | %8s |\n' "bench_find (median of $runs)" "$find_ms"
    printf '| %-34s | %8s |\n' "grep -c TEXT IN (best of $runs)" "$(milliseconds "$grep_seconds")"
    find_per_grep=$(awk -v f="$find_ms" -v g="$grep_seconds" 'BEGIN { printf "%.2f\n", f / 1000 / g }')
    echo
    ratio_row "Find Next miss / grep -c" "$find_per_grep" 1
    ratio_row "Find Next miss (ms)" "$find_ms" 50
fi

# The main window's Open, when the GUI benchmark was built.
open_window=$build_dir/bin/bench_open_window
if [ -x "$open_window" ]; then
    echo
    QT_QPA_PLATFORM=offscreen "$open_window" --benchmark_filter='/100/' \
        --benchmark_repetitions="$runs" 2>/dev/null | grep -E '^(BM_.*_median|open in main window)' || true
fi

# From outside: `quillmere FILE` started cold under Xvfb, until the screen last changes (the
# window drawn with the list filled; bench/time_screen_change.cpp reads the screen about once a
# millisecond), against the same for a file of the version line alone and `tngtool captions`.
quillmere=$build_dir/bin/quillmere
if [ -x "$quillmere" ] && command -v Xvfb >/dev/null && command -v c++ >/dev/null &&
    c++ -std=c++20 -O2 -o "$scratch/time_screen_change" "$bench_dir/time_screen_change.cpp" -lX11 \
        2>/dev/null; then
    display=:$((70 + RANDOM % 100))
    Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
    server=$!
    sleep 1
    printf 'Version 2;\r\n' >"$scratch/empty.tng"
    cold_ms() {  # cold_ms FILE: the best of RUNS starts, in ms
        local best="" run last
        for ((run = 0; run < runs; run++)); do
            # A recovery folder of its own: no question about work left by another run.
            read -r _ last < <(DISPLAY=$display XDG_STATE_HOME=$scratch/state \
                "$scratch/time_screen_change" 0 0 1024 768 \
                sh -c "'$quillmere' '$1' >/dev/null 2>&1 & echo \$! >'$scratch/app'")
            kill "$(cat "$scratch/app")" 2>/dev/null || true
            sleep 0.3
            if [ -z "$best" ] || [ "$last" -lt "$best" ]; then best=$last; fi
        done
        echo "$best"
    }
    empty_ms=$(cold_ms "$scratch/empty.tng")
    cold_big_ms=$(cold_ms "$big")
    kill "$server" 2>/dev/null || true
    echo
    printf '| %-34s | %8s |\n' "From outside, best of $runs" "ms"
    printf '|%s|%s|\n' "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..9}):"
    printf '| %-34s | %8s |\n' "quillmere EMPTY until shown" "$empty_ms"
    printf '| %-34s | %8s |\n' "quillmere IN until the list shows" "$cold_big_ms"
    printf '| %-34s | %8s |\n' "tngtool captions IN" "$(milliseconds "${captions_s[100]}")"
    echo
    ratio_row "quillmere IN / captions" "$(ratio "$cold_big_ms" "$(milliseconds "${captions_s[100]}")")" 1.3
fi
