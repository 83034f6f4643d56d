#!/usr/bin/env bash
# Peak memory of whole jobs on real books, as the driver runs them: the check of all pages, all text to
# curves and publishing, imposing and publishing, the check's repair painting every clip as a bitmap and
# publishing. Each row is one process, its peak resident memory as /usr/bin/time gives it beside its
# wall-clock time; a pair of rows with ten times the pages also gives the ratio of their memory above that
# of opening the book alone.
#
#     bench/memory.sh [LARGEST_CHECK]     (5000 pages unless given; OVELIN_DRIVE names another driver)
set -euo pipefail
cd "$(dirname "$0")/.."
drive=${OVELIN_DRIVE:-build/ovelin-drive}  # another build's driver, to compare two in one run
manual=/usr/share/debian-reference/debian-reference.zh-cn.pdf
manuals=/usr/share/R/doc/manual
largest=${1:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for file in "$manual" "$manuals/refman.pdf"; do
    [ -f "$file" ] || { echo "bench/memory.sh: $file is missing (scripts/install-packages brings it)" >&2; exit 1; }
done

# The R manuals, the reference twice, as one book of some 5,500 pages; books of N pages are its first N.
qpdf --empty --pages "$manuals"/R-{FAQ,admin,data,exts,intro,ints,lang}.pdf "$manuals/refman.pdf" \
    "$manuals/refman.pdf" -- "$work/all.pdf"
book() {  # PAGES [SOURCE]
    local source=${2:-$work/all.pdf}
    local out="$work/$(basename "$source" .pdf)-$1.pdf"
    [ -f "$out" ] || qpdf --empty --pages "$source" "1-$1" -- "$out"
    echo "$out"
}

# Peak memory in MB and seconds of the driver running a script given on standard input.
measure() {
    local script="$work/script.txt" log="$work/time.txt"
    cat >"$script"
    /usr/bin/time -f '%M %e' -o "$log" "$drive" "$script" >/dev/null 2>&1 || {
        echo "bench/memory.sh: the driver failed on" >&2
        cat "$script" >&2
        exit 1
    }
    awk '{ printf "%.0f %.2f\n", $1 / 1024, $2 }' "$log"
}

row() {  # NAME MB SECONDS BAR
    printf '%-46s %6.2f s %7d MB   %s\n' "$1" "$3" "$2" "$4"
}

opened() { printf 'open %s\n' "$1" | measure; }
checked() { printf 'open %s\ncall CToolShow\nset cbScope(2) 全部页\nclick tb_Pfd(0)\n' "$1" | measure; }
curves() {
    printf 'open %s\ncall CToolShow\nclick Command_F(1)\npublish %s\n' "$1" "$work/curves.pdf" | measure
}
imposed() {
    printf 'open %s\ncall CToolShow\nset Comb_Sp(0) 骑马订底面拼2P\nclick bt_Sps(4)\npublish %s\n' "$1" \
        "$work/imposed.pdf" | measure
}

# Every find box ticked, all pages checked: the script's lines up to the results.
checkEverything() {
    printf 'open %s\ncall CToolShow\n' "$1"
    for box in $(seq 0 23); do printf 'set Fd_Ch(%d) 1\n' "$box"; done
    printf 'set cbScope(2) 全部页\nclick tb_Pfd(0)\n'
}
# The clips of every page painted as bitmaps by the check's repair (350 dpi), then published.
clipsPainted() {
    local node
    node=$({ checkEverything "$1"; printf 'rows Fd_List(0)\n'; } | "$drive" - 2>/dev/null |
        grep -o ' [0-9]*\. 精确剪裁([0-9]*)' | head -1)
    [ -n "$node" ] || { echo "bench/memory.sh: the check found no clips in $1" >&2; exit 1; }
    { checkEverything "$1"; printf 'set TreeView1 "%s"\nset Rp_Ch(18) 1\nclick tb_Pfd(1)\npublish %s\n' \
        "$node" "$work/painted.pdf"; } | measure
}

# Two sizes of one job: both rows, and how the memory above the open grew.
pair() {  # NAME JOB SMALL LARGE SOURCE BAR
    local small large open_small open_large
    read -r open_small _ < <(opened "$(book "$3" "$5")")
    read -r open_large _ < <(opened "$(book "$4" "$5")")
    read -r small small_s < <("$2" "$(book "$3" "$5")")
    read -r large large_s < <("$2" "$(book "$4" "$5")")
    row "$1, $3 pages" "$small" "$small_s" ""
    row "$1, $4 pages" "$large" "$large_s" "$6"
    awk -v n="$1" -v s="$small" -v l="$large" -v os="$open_small" -v ol="$open_large" -v f="$(($4 / $3))" \
        'BEGIN { printf "%-46s above the open: %d MB and %d MB, ratio %.2f for %d times the pages\n", n, s - os, l - ol, (l - ol) / (s - os), f }'
}

echo "Peak memory of whole jobs (one process each, /usr/bin/time)"
pair "open and check all pages" checked 250 2500 "" "bar: ratio at most 12"
pair "open and check all pages" checked $((largest / 10)) "$largest" "" "bar: under 600 MB, ratio at most 12"
pair "全部转曲 and publish" curves 25 250 "$manual" ""
read -r mb s < <(curves "$manual")
row "全部转曲 and publish, the 251-page manual" "$mb" "$s" "bar: under 400 MB"
awk -v a="$(stat -c %s "$work/curves.pdf")" -v b="$(stat -c %s "$manual")" \
    'BEGIN { printf "%-46s %.2f MB from %.2f MB, %.2f times   bar: under 3 times\n", "  its file", a / 1e6, b / 1e6, a / b }'
pair "open, impose 骑马订底面拼2P, publish" imposed 200 2000 "" "bar: under 300 MB"
read -r mb s < <(clipsPainted "$manual")
row "精确剪裁 painted as bitmaps and published, the manual" "$mb" "$s" "bar: under 600 MB"
