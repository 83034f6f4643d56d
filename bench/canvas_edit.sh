#!/usr/bin/env bash
# What one edit costs the canvas on a page of 300 shapes and on one of 30,000: a shape added, moved and
# each step undone, as the driver measures them with the window's reaction, which renders the view again.
# Three kinds of page: the driver's own rectangles; the same published and opened again, a page as it
# came (one imported page that nothing looked into); and that page unclipped, its rectangles our shapes.
# The two sizes run in turn; each time is the median over the rounds of its run. The bar: the larger page
# at most three times the smaller.
#
#     bench/canvas_edit.sh [ROUNDS]      (OVELIN_DRIVE names another build's driver, to compare two)
set -euo pipefail
cd "$(dirname "$0")/.."
drive=${OVELIN_DRIVE:-build/ovelin-drive}
rounds=${1:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An A3 sheet filled with COLUMNS x ROWS small rectangles.
grid() {
    awk -v c="$1" -v r="$2" 'BEGIN {
        w = 400 / c; h = 277 / r
        printf "grid 格 %d %d 10 10 %f %f %f %f cmyk:%d,0,40,0\n", c, r, w * 0.8, h * 0.8, w, h, 60
    }'
}
# The pages read from a PDF: the driver's sheets, published.
for size in "20 15" "200 150"; do
    read -r columns rows <<<"$size"
    { echo "new 420 297"; grid "$columns" "$rows"; echo "publish $work/grid-$columns.pdf"; } | "$drive" - >/dev/null 2>&1
done

# KIND COLUMNS ROWS: the page, then the rounds of edits in its middle.
script() {
    local kind=$1 columns=$2 rows=$3
    echo "paint on"
    case $kind in
    drawn) echo "new 420 297" && grid "$columns" "$rows" ;;
    placed) echo "open $work/grid-$columns.pdf" ;;
    unclipped) printf 'open %s\nselect *\nunclip\nselect\n' "$work/grid-$columns.pdf" ;;
    esac
    for ((i = 0; i < rounds; i++)); do
        echo "rect 新 200 140 20 15 cmyk:0,100,0,0"
        echo "select 新"
        echo "move 3 2"
        echo "undo"
        echo "undo"
    done
}

# The medians of the times of adding, moving, undoing the move and undoing the addition, one a line.
medians() {
    script "$@" | "$drive" - 2>/dev/null | awk -F'"ms": ?' '
        /"done": ?"rect / { sub(/[^0-9.].*/, "", $2); add[n++] = $2; step = 0 }
        /"done": ?"move / { sub(/[^0-9.].*/, "", $2); move[m++] = $2 }
        /"done": ?"undo"/ { sub(/[^0-9.].*/, "", $2); if (step++ == 0) back[u++] = $2; else gone[g++] = $2 }
        function median(a, k,    i, j, t) {
            for (i = 0; i < k; i++) for (j = i + 1; j < k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return k % 2 ? a[(k - 1) / 2] : (a[k / 2 - 1] + a[k / 2]) / 2
        }
        END { print median(add, n); print median(move, m); print median(back, u); print median(gone, g) }'
}

# Of the three turns, the middle time of each edit.
middle() { printf '%s\n' "$@" | awk -v k="$column" '{ print $k }' | sort -g | sed -n 2p; }
names=("add a shape" "move it" "undo the move" "undo the addition")
worst=0
for kind in drawn placed unclipped; do
    small=() large=()
    for turn in 1 2 3; do
        mapfile -t s < <(medians "$kind" 20 15)
        mapfile -t l < <(medians "$kind" 200 150)
        small+=("${s[*]}") large+=("${l[*]}")
    done
    for column in 1 2 3 4; do
        a=$(middle "${small[@]}") b=$(middle "${large[@]}")
        awk -v k="$kind" -v n="${names[column - 1]}" -v a="$a" -v b="$b" \
            'BEGIN { printf "%-9s %-18s 300 shapes %7.1f ms   30,000 shapes %7.1f ms   ratio %.2f (at most 3)\n", k, n, a, b, b / a }'
        worst=$(awk -v w="$worst" -v a="$a" -v b="$b" 'BEGIN { r = b / a; print (r > w) ? r : w }')
    done
done
awk -v w="$worst" 'BEGIN { exit !(w <= 3) }' || echo "(canvas_edit missed its bar)"
