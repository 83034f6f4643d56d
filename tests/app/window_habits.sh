#!/usr/bin/env bash
# The window's habits, with an X server's mouse and keys under a window manager: the palette follows the
# page area back when the window is made smaller and larger again, each document keeps its own book range
# and its own zoom in the status bar, and a click on the desktop leaves a docked palette in sight while
# another program in front hides it.
# Usage: window_habits.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

# shellcheck source=x_display.sh
source "$(dirname "$0")/x_display.sh"

# A 16-page book and a one-page card, both real PDFs.
mkdir "$work/job"
manual=/usr/share/debian-reference/debian-reference.zh-cn.pdf
qpdf --empty --pages "$manual" 1-16 -- "$work/job/book.pdf"
qpdf --empty --pages "$manual" 1 -- "$work/job/card.pdf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb
OVELIN_CONTROL_MAP=$map "$build/ovelin" "$work/job/book.pdf" "$work/job/card.pdf" >"$work/ovelin.log" 2>&1 &
pids+=($!)
host=$(window "印前Ovelin$")
xdotool windowactivate --sync "$host"
click "documentTabs(0)"
click Macro_CToolShow
where CD_Form >/dev/null

# The palette's right edge, from the right edge of the window's inside.
right_gap() {
    local palette window
    palette=$(line_of CD_Form)
    window=$(line_of MainWindow)
    read -r _ px _ pw _ <<<"$palette"
    read -r _ wx _ ww _ <<<"$window"
    echo $((wx + ww - px - pw))
}
# Waits for the palette to stand `gap` pixels from the window's right edge.
gap_is() {
    for _ in $(seq 300); do
        [ "$(right_gap)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the palette stands $(right_gap) px from the window's right edge, not $1"
}
# Waits for the window's inside to be `width` wide, and the palette laid out in it.
window_width() {
    for _ in $(seq 300); do
        read -r _ _ _ ww _ <<<"$(line_of MainWindow)"
        [ "$ww" = "$1" ] && sleep 0.3 && return 0
        sleep 0.1
    done
    fail "the window did not become $1 wide"
}
gap=$(right_gap)
read -r _ _ _ _ tall <<<"$(line_of CD_Form)"
xdotool windowsize --sync "$host" 700 560
window_width 700
gap_is "$gap"
read -r _ _ _ _ small <<<"$(line_of CD_Form)"
[ "$small" -lt "$tall" ] || fail "the palette did not fit the small window: $small"
xdotool windowsize --sync "$host" 1400 900
window_width 1400
gap_is "$gap"
read -r _ _ _ _ grown <<<"$(line_of CD_Form)"
[ "$grown" = "$tall" ] || fail "the palette kept the small window's height: $grown, not $tall"

# Each document its own book range: the 16-page book offers 1-16, the card 1.
click "jcbutton7(1)"
click "Comb_Sp(0)"
xdotool key --clearmodifiers Down Return
shows "Sp_pg(1)" 16
click "documentTabs(1)"
shows "Sp_pg(1)" 1
click "documentTabs(0)"
shows "Sp_pg(1)" 16

# Each its own zoom: the card's zoomed in, the book's as it was.
zoom=$(text_of zoom)
click "documentTabs(1)"
until_true "the card's tab" sh -c "xprop -id $host _NET_WM_NAME | grep -q card.ovl"
sleep 0.3
shown=$(text_of zoom)
# Pressed again until the canvas, shown just now, takes the key.
click Canvas
for _ in $(seq 20); do
    xdotool key --clearmodifiers ctrl+plus
    sleep 0.5
    [ "$(text_of zoom)" != "$shown" ] && break
done
card=$(text_of zoom)
[ "$card" != "$shown" ] || fail "the card did not zoom in"
click "documentTabs(0)"
shows zoom "$zoom"
click "documentTabs(1)"
shows zoom "$card"

# Docked at the window's right edge: dragged there by its title.
read -r _ x y w _ <<<"$(line_of F_Cap)"
read -r _ wx _ ww _ <<<"$(line_of MainWindow)"
xdotool mousemove --sync $((x + 10)) $((y + 5))
sleep 0.2
xdotool mousedown 1
sleep 0.2
for step in 60 200 400 $((wx + ww + 50 - x)); do
    xdotool mousemove --sync $((x + step)) $((y + 5))
    sleep 0.1
done
xdotool mouseup 1
until_true "the palette to dock" xdotool search --name "^印前Ovelin$"
until_true "the docked palette in sight" line_of CD_Form
# A click on the desktop brings no program to the front: the palette stays in sight.
xdotool mousemove --sync 1550 980 click 1
sleep 2
line_of CD_Form >/dev/null || fail "a click on the desktop hid the docked palette"
# Another program in front hides it, and the window in front again shows it.
xmessage -geometry +1300+900 "another program" &
other=$!
pids+=("$other")
focus "$(xdotool search --sync --name "^xmessage$" | head -1)"
until_true "the palette to hide" sh -c "! grep -q '^CD_Form ' '$map'"
kill "$other"
xdotool windowactivate --sync "$host"
until_true "the palette back" line_of CD_Form
echo "window habits hold"
