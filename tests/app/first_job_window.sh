#!/usr/bin/env bash
# The README's first job, done in the real window with an X server's mouse and keys under a window
# manager, as a new operator would: a one-page PDF is opened, the palette shown, the artwork given bleed,
# imposed four up with marks, the plates previewed and the sheet published under the name the dialog
# proposes; publishing onto the PDF itself is refused. qpdf and Ghostscript judge the sheet.
# Usage: first_job_window.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

# shellcheck source=x_display.sh
source "$(dirname "$0")/x_display.sh"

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
