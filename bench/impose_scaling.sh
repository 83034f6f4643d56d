#!/usr/bin/env bash
# How automatic imposition scales: ten times the pages, and ten times the copies of one card, against
# the smaller run. Prints the time of each imposition as the driver measured it, and the ratios.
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
}

imposition_ms() {
    script "$@" | "$drive" - | awk -F'"ms": ?' '/"done": ?"click aSp_Bt\(0\)"/ { sub(/[^0-9.].*/, "", $2); print $2 }'
}

report() {
    local small large
    small=$(imposition_ms "$2" "$3" "$4")
    large=$(imposition_ms "$5" "$6" "$7")
    awk -v name="$1" -v s="$small" -v l="$large" \
        'BEGIN { printf "%-28s %10.1f ms %10.1f ms   ratio %.2f\n", name, s, l, l / s }'
}

report "pages $pages -> $((pages * 10))" "$pages" 1 2 "$((pages * 10))" 1 2
report "copies $copies -> $((copies * 10))" 2 "$copies" 10 2 "$((copies * 10))" 10
