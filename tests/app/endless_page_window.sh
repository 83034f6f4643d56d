#!/usr/bin/env bash
# A PDF whose page asks for endless work (forty forms, each drawing the next twice) opened in the real
# window under an X server and a window manager: while the page renders and after it gives up, the menus
# open and the window answers its keys, and the page says why it shows nothing. Usage:
# endless_page_window.sh BUILD_DIR [PICTURE.xwd], the picture being the screen with the page's message.
set -euo pipefail
export LC_ALL=C.UTF-8

build=$(realpath "$1")
picture=${2:-}
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "endless page: $*" >&2
    for log in xvfb openbox ovelin; do
        [ -f "$work/$log.log" ] && sed "s/^/  $log: /" "$work/$log.log" >&2
    done
    exit 1
}
# Waits up to 30 seconds for a command to succeed.
until_true() {
    local what=$1
    shift
    for _ in $(seq 300); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "gave up waiting for $what"
}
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
# The program's windows in sight, menus among them.
shown() { xdotool search --onlyvisible --pid "$ovelin" 2>/dev/null | wc -l; }

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
until_true "the X server" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
until_true "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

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
