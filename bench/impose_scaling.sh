#!/usr/bin/env bash
# How automatic imposition scales: ten times the pages, and ten times the copies of one card, against
# the smaller run. Prints the times of the imposition, of publishing its sheets and of its undo, as the
# driver measured them with the window's reaction, best of five, and the ratios.
#
#     bench/impose_scaling.sh [SMALL_PAGES] [SMALL_COPIES]
set -euo pipefail
cd "$(dirname "$0")/.."
drive=build/ovelin-drive
pages=${1:-200}
copies=${2:-1000}  # a multiple of the 10 x 10 grid

# One card a page, fronts and backs alternating; `$2` copies of the first front, on a grid of `$3` x `$3`.
script() {
    echo "new 90 54 $1"
    for ((p = 1; p <= $1; p++)); do
        echo "page $p"
        echo "rect card$p 0 0 90 54 cmyk:$((p % 2 * 100)),0,0,0"
    done
    echo "call CToolShow"
    echo "set aSp_N(0) $3"
    echo "set aSp_N(1) $3"
    echo "click aSp_Bt(8)"
    if [ "$2" -gt 1 ]; then
        echo "set pListV 1"
        echo "set aSp_N(4) $2"
        echo "click aSp_Bt(1)"
    fi
    echo "click aSp_Bt(0)"
    echo "publish $out/sheets.pdf"
    echo "undo"
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The driver's times of the imposition, the publish and the undo, one a line.
times() {
    script "$@" | "$drive" - 2>/dev/null | awk -F'"ms": ?' '
        /"done": ?"(click aSp_Bt\(0\)|publish |undo)/ { sub(/[^0-9.].*/, "", $2); print $2 }'
}

# The best of five runs of each line, the small and the large taken in turn, so that a change of the
# machine's pace falls on both.
best() {  # RUNS...: each run's three times, one a line, the runs one after another
    awk '{ i = (NR - 1) % 3; if (NR <= 3 || $1 < best[i]) best[i] = $1 } END { for (i = 0; i < 3; i++) print best[i] }'
}

report() {
    local small="" large="" _
    for _ in 1 2 3 4 5; do
        small+=$(times "$2" "$3" "$4")$'\n'
        large+=$(times "$5" "$6" "$7")$'\n'
    done
    small=$(printf '%s' "$small" | best)
    large=$(printf '%s' "$large" | best)
    paste <(echo "$small") <(echo "$large") <(printf '%s\n' imposition publish undo) |
        awk -v name="$1" '{ printf "%-24s %-10s %10.1f ms %10.1f ms   ratio %.2f\n", name, $3, $1, $2, $2 / $1 }'
}

report "pages $pages -> $((pages * 10))" "$pages" 1 2 "$((pages * 10))" 1 2
report "copies $copies -> $((copies * 10))" 2 "$copies" 10 2 "$((copies * 10))" 10
