# Sourced by the tests that drive the real window: a display of our own under a window manager, and a
# person's mouse and keys on the controls that the program's control map places. Sets `work` (a folder
# removed at the end), `pids` (killed at the end), `map` and DISPLAY; takes the build folder as $1.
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
    echo "${0##*/}: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then xwd -root -silent >"$work/failed.xwd" 2>/dev/null && cp "$work/failed.xwd" "${TMPDIR:-/tmp}/${0##*/}-failed.xwd"; fi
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
# What a named box or label shows, as the program's control map writes it beside the map.
text_of() { sed -n "s/^$1 //p" "$map.text" 2>/dev/null | head -1; }
# Waits until a named box or label shows `text`.
shows() {
    local name=$1 text=$2
    for _ in $(seq 300); do
        [ "$(text_of "$name")" = "$text" ] && return 0
        sleep 0.1
    done
    fail "$name shows \"$(text_of "$name")\", not \"$text\""
}
