#!/usr/bin/env bash
# The README's first job, done in the real window with an X server's mouse and keys under a window
# manager, as a new operator would: a one-page PDF is opened, the palette shown, the artwork given bleed,
# imposed four up with marks, the plates previewed and the sheet published under the name the dialog
# proposes; publishing onto the PDF itself is refused. qpdf and Ghostscript judge the sheet.
# Usage: first_job_window.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

build=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "first job: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then xwd -root -silent >"$work/failed.xwd" 2>/dev/null && cp "$work/failed.xwd" "${TMPDIR:-/tmp}/first-job-failed.xwd"; fi
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        echo "  window $id: $(xprop -id "$id" _NET_WM_NAME 2>/dev/null)" >&2
    done
    for log in xvfb openbox ovelin; do
        [ -f "$work/$log.log" ] && sed "s/^/  $log: /" "$work/$log.log" >&2
    done
    exit 1
}

# Waits up to a minute for a command to succeed.
until_true() {
    local what=$1
    shift
    for _ in $(seq 600); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "gave up waiting for $what"
}

# A display of our own with a window manager on it.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
until_true "the X server" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
until_true "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# Where the program says each control stands: NAME X Y WIDTH HEIGHT.
map="$work/controls"
line_of() { grep -m1 "^$1 " "$map" 2>/dev/null; }
# The centre of a control once it shows, and stays put for a tenth of a second.
where() {
    local before="" now
    for _ in $(seq 300); do
        now=$(line_of "$1" || true)
        if [ -n "$now" ] && [ "$now" = "$before" ]; then
            read -r _ x y w h <<<"$now"
            echo "$((x + w / 2)) $((y + h / 2))"
            return 0
        fi
        before=$now
        sleep 0.1
    done
    fail "no control $1 in sight"
}
click() {
    local at
    at=$(where "$1")
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
}
# Types into a box as a person would: a click, all of its text selected, the new text.
type_into() {
    click "$1"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$2"
}
# Scrolls the palette's page with the wheel until the control is in sight.
scroll_to() {
    local page=$1 control=$2 at
    for _ in $(seq 40); do
        line_of "$control" >/dev/null && return 0
        at=$(where "$page")
        # shellcheck disable=SC2086
        xdotool mousemove --sync $at click 5
        sleep 0.1
    done
    fail "the wheel did not bring $control into sight"
}
# The windows the window manager holds, as it lists them: no walk over the window tree, which a window
# closing meanwhile would break. The window system adds the program's name to a title that lacks it, so
# titles are matched from their start.
named() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p' |
            grep -q "$1" && echo "$id"
    done
    return 0
}
window() {
    local id
    for _ in $(seq 300); do
        id=$(named "$1" | tail -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window named $1"
}
windows() { named "$1" | wc -l; }
gone() { until_true "window $1 to close" test "$(windows "$1")" = 0; }
# A window in front with the keyboard's focus, ready for keys.
focus() { xdotool windowactivate --sync "$1" || xdotool windowfocus --sync "$1"; }

# A real one-page PDF from the customer, and a folder that starts empty.
mkdir "$work/job"
qpdf /usr/share/debian-reference/debian-reference.zh-cn.pdf --pages . 1 -- "$work/job/job.pdf"
cp "$work/job/job.pdf" "$work/source.pdf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb
OVELIN_CONTROL_MAP=$map "$build/ovelin" "$work/job/job.pdf" >"$work/ovelin.log" 2>&1 &
ovelin=$!
pids+=("$ovelin")
host=$(window "^job.ovl - 印前Ovelin$")
xdotool windowactivate --sync "$host"

# 1. The palette, beside the page.
click Macro_CToolShow
where CD_Form >/dev/null

# 3. Bleed: everything selected, then 自动出血 on the toolbar.
click Canvas
xdotool key --clearmodifiers ctrl+a
click Macro_Bld

# 4. One piece: group 拼版, page 普通拼版, 快速拼版 two across and two down with marks, 单个拼版.
click "jcbutton7(1)"
click "jcbutton1(7)"
scroll_to "Frame1(7)" Button_SpeS
type_into SP_LN 2
type_into SP_TN 2
type_into SP_OffL 4
type_into SP_offT 4
click Canvas
xdotool key --clearmodifiers ctrl+a
click Button_SpeS

# 5. Marks round the sheet: group 常用, page 辅助, 生成角线 at the foot of the page, reached by the wheel.
click "jcbutton7(0)"
click "jcbutton1(0)"
click Canvas
xdotool key --clearmodifiers ctrl+a
scroll_to "Frame1(0)" "DoMarkCrop(0)"
click "DoMarkCrop(0)"

# 6. The plates: 分色预览 on the toolbar, then closed again.
click Macro_eSepShow
where col_List >/dev/null

# 7. Publish under the name the dialog proposes.
xdotool key --clearmodifiers ctrl+shift+p
dialog=$(window "^发布为 PDF")
focus "$dialog"
xdotool key --clearmodifiers Return
until_true "the published sheet" test -s "$work/job/job-印前.pdf"
gone "^发布为 PDF"

# Onto the customer's PDF: the dialog asks whether to replace it, and the program refuses.
xdotool key --clearmodifiers ctrl+shift+p
dialog=$(window "^发布为 PDF")
focus "$dialog"
# Into its name box once it is laid out, which is after it has offered its own name.
type_into fileNameEdit "job.pdf"
xdotool key --clearmodifiers Return
# The dialog hides once it has taken the name, and the question of the same title stays. A Return that
# only closed the list of names the dialog offered while typing is pressed again.
answered=""
for tick in $(seq 600); do
    shown=$(named "^发布为 PDF")
    [ -n "$(named "^出错啦")" ] && break
    if [ -z "$answered" ] && [ -n "$shown" ] && ! grep -qxF "$dialog" <<<"$shown"; then
        focus "$(head -1 <<<"$shown")"
        xdotool key --clearmodifiers alt+y
        answered=yes
    elif [ -z "$answered" ] && [ $((tick % 30)) = 0 ] && grep -qxF "$dialog" <<<"$shown"; then
        focus "$dialog"
        xdotool key --clearmodifiers Return
    fi
    sleep 0.1
done
refusal=$(window "^出错啦")
focus "$refusal"
xdotool key --clearmodifiers Return
gone "^出错啦"
gone "^发布为 PDF"
cmp -s "$work/job/job.pdf" "$work/source.pdf" || fail "the customer's PDF was written"

# Quit without saving.
xdotool key --clearmodifiers ctrl+q
question=$(window "^印前Ovelin$")
focus "$question"
xdotool key --clearmodifiers alt+n
until_true "the program to end" sh -c "! kill -0 $ovelin"

# The judges: a sound file, one sheet four up with marks on every plate.
sheet="$work/job/job-印前.pdf"
qpdf --check "$sheet" >/dev/null || fail "qpdf finds the sheet damaged"
[ "$(qpdf --show-npages "$sheet")" = 1 ] || fail "the sheet has $(qpdf --show-npages "$sheet") pages"
coverage=$(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=inkcov -r36 -o - "$sheet")
read -r c m y k _ <<<"$coverage"
for ink in "$c" "$m" "$y" "$k"; do
    awk -v v="$ink" 'BEGIN { exit !(v > 0) }' || fail "a plate is empty: $coverage"
done
bbox=$(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox "$sheet" 2>&1 | grep '^%%BoundingBox')
read -r _ x0 y0 x1 y1 <<<"$bbox"
# The page's ink keeps well inside its A4 edges, so only the marks round four of them reach beyond twice
# its width and height.
[ $((x1 - x0)) -gt 1190 ] && [ $((y1 - y0)) -gt 1684 ] || fail "the sheet is not four up: $bbox"
echo "first job done: $coverage; $bbox"
