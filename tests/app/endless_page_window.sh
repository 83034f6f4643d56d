#!/usr/bin/env bash
# A PDF whose page asks for endless work (forty forms, each drawing the next twice) opened in the real
# window under an X server and a window manager: while the page renders and after it gives up, the menus
# open and the window answers its keys, and the page says why it shows nothing. Usage:
# endless_page_window.sh BUILD_DIR [PICTURE.xwd], the picture being the screen with the page's message.
set -euo pipefail
export LC_ALL=C.UTF-8

# shellcheck source=x_display.sh
source "$(dirname "$0")/x_display.sh"
picture=${2:-}

# The program's windows in sight, menus among them.
shown() { xdotool search --onlyvisible --pid "$ovelin" 2>/dev/null | wc -l; }

# The file, object by object: 40 forms, each drawing the next twice, the last a blue square.
pdf() {
    local objects=() n offsets=() out="" i
    objects+=("<< /Type /Catalog /Pages 2 0 R >>")
    objects+=("<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    objects+=("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /F 5 0 R >> >> /Contents 4 0 R >>")
    objects+=("<< /Length 5 >>
stream
/F Do
endstream")
    for ((n = 5; n < 45; n++)); do
        local content="q /F Do Q q 1 0 0 1 0.01 0 cm /F Do Q" resources="/Resources << /XObject << /F $((n + 1)) 0 R >> >>"
        if [ "$n" = 44 ]; then content="0 0 1 rg 10 10 100 100 re f" resources=""; fi
        objects+=("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] $resources /Length ${#content} >>
stream
$content
endstream")
    done
    out="%PDF-1.4"$'\n'
    for i in "${!objects[@]}"; do
        offsets+=("${#out}")
        out+="$((i + 1)) 0 obj"$'\n'"${objects[$i]}"$'\n'"endobj"$'\n'
    done
    local xref=${#out}
    out+="xref"$'\n'"0 $((${#objects[@]} + 1))"$'\n'"0000000000 65535 f "$'\n'
    for i in "${offsets[@]}"; do out+="$(printf '%010d' "$i") 00000 n "$'\n'; done
    out+="trailer"$'\n'"<< /Size $((${#objects[@]} + 1)) /Root 1 0 R >>"$'\n'"startxref"$'\n'"$xref"$'\n'"%%EOF"$'\n'
    printf '%s' "$out"
}
pdf >"$work/endless.pdf"
qpdf --check "$work/endless.pdf" >/dev/null || fail "the fixture is no sound PDF"

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb
"$build/ovelin" "$work/endless.pdf" >"$work/ovelin.log" 2>&1 &
ovelin=$!
pids+=("$ovelin")
host=$(window "^endless.ovl - 印前Ovelin$")
xdotool windowactivate --sync "$host"

# At once, while the page renders: the 文件 menu opens and closes again.
before=$(shown)
xdotool key --clearmodifiers alt+f
until_true "the 文件 menu to open" test "$(shown)" -gt "$before"
xdotool key --clearmodifiers Escape
until_true "the 文件 menu to close" test "$(shown)" = "$before"

# Once the page has given up, the window is as ready: the menu again, and the picture with its message.
sleep 4
kill -0 "$ovelin" || fail "the program ended"
xdotool key --clearmodifiers alt+f
until_true "the 文件 menu to open again" test "$(shown)" -gt "$before"
if [ -n "$picture" ]; then sleep 0.5 && xwd -root -silent >"$picture"; fi
xdotool key --clearmodifiers Escape

# It quits when asked, asking first about the document it made of the file.
xdotool key --clearmodifiers ctrl+q
question=$(window "^印前Ovelin$")
xdotool windowactivate --sync "$question" || xdotool windowfocus --sync "$question"
xdotool key --clearmodifiers alt+n
until_true "the program to end" sh -c "! kill -0 $ovelin"
echo "endless page: the window answered throughout"
