#!/usr/bin/env bash
# measure_map_extremes.sh BUILD_DIR: times `tngtool map` on positions a double barely tells
# apart or whose span overflows, two things each and then 100,000 things (about 5 MB), and checks
# that each picture is well-formed and holds no nan or inf. Best of RUNS (default 5) runs each.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/bin/tngtool" ]; then
    echo "usage: bench/measure_map_extremes.sh BUILD_DIR   (a build with bin/tngtool)" >&2
    exit 2
fi
tngtool=$(cd "$1" && pwd)/bin/tngtool
runs=${RUNS:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

best_ms() {  # best_ms FILE: the shortest wall-clock time of RUNS maps of FILE
    local best="" start end run
    for ((run = 0; run < runs; run++)); do
        start=$(date +%s%N)
        "$tngtool" map "$1" "$scratch/map.svg"
        end=$(date +%s%N)
        if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.1f", ns / 1e6 }'
}

thing() {  # thing X Y: one thing block at (X, Y)
    printf 'NewThing Object;\r\nPositionX %s;\r\nPositionY %s;\r\nEndThing;\r\n' "$1" "$2"
}

printf '| %-62s | %9s | %9s | %s |\n' "Positions (best of $runs)" "Size (KB)" "Time (ms)" "valid, no nan/inf"
echo "|----------------------------------------------------------------|----------:|----------:|---|"
while read -r many x1 y1 x2 y2; do
    file=$scratch/level.tng
    {
        printf 'Version 2;\r\nXXXSectionStart A;\r\n'
        if [ "$many" = 1 ]; then
            awk -v x="$x1" -v y="$y1" 'BEGIN { for (i = 0; i < 100000; i++)
                printf "NewThing Object;\r\nPositionX %s;\r\nPositionY %s;\r\nEndThing;\r\n", x, y + i % 7 }'
        else
            thing "$x1" "$y1"
            thing "$x2" "$y2"
        fi
        printf 'XXXSectionEnd;\r\n'
    } >"$file"
    ms=$(best_ms "$file")
    sound=yes
    xmllint --noout "$scratch/map.svg" 2>/dev/null || sound=no
    if grep -qiE 'nan|inf' "$scratch/map.svg"; then sound=no; fi
    label="($x1, $y1) ($x2, $y2)"
    [ "$many" = 1 ] && label="100,000 things at x $x1, y $y1 plus 0 to 6"
    printf '| %-62s | %9s | %9s | %s |\n' "$label" "$(($(stat -c %s "$file") / 1000))" "$ms" "$sound"
done <<SETS
0 1e17 0 1e17 1
0 -1e20 3 -1e20 3.5
0 1e17 0 100000000000000016 0
0 1.7976931348623157e308 1.7976931348623157e308 -1.7976931348623157e308 -1.7976931348623157e308
0 0 0 100 50
1 1e17 0 - -
1 -1.7976931348623157e308 1.7976931348623157e308 - -
SETS
