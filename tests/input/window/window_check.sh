#!/bin/sh
# Window-host check of the mouse and the keyboard under a virtual X server, by hand:
#   tests/input/window/window_check.sh BUILD_DIR
# Starts Xvfb, runs zeplo_input_probe at scale 2 with the 4:3 correction (a 640 x 480 window), then
#   - moves the X pointer with xdotool to a few places (also in a letterboxed wider window) and checks that the driver reports the matching
#     driver units and that the next screen grab shows the white 10 x 10 cursor at the matching window place;
#     prints the time from the move to the handler and to the first grab that shows the cursor there;
#   - types keys with xdotool and checks the KeyCodes the type-ahead buffer receives.
# Needs Xvfb, xdotool and ImageMagick's import and convert. Exit status 0 when everything matched.
set -eu
build=${1:?usage: window_check.sh BUILD_DIR}
probe=$build/tests/input/zeplo_input_probe
[ -x "$probe" ] || probe=$build/zeplo_input_probe
work=$(mktemp -d)
display=:$((70 + $$ % 20))
failures=0

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    # The probe closes its window on SIGTERM, which needs the X server still there.
    if [ -n "${probe_pid:-}" ] && kill "$probe_pid" 2>/dev/null; then
        tries=0
        while kill -0 "$probe_pid" 2>/dev/null && [ $tries -lt 20 ]; do sleep 0.1; tries=$((tries + 1)); done
        kill -9 "$probe_pid" 2>/dev/null || true
    fi
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

SDL_AUDIODRIVER=dummy "$probe" --scale 2 >"$work/log" 2>&1 &
probe_pid=$!
window=$(xdotool search --sync --name '^zeplo$' | head -1)
while ! grep -q ready "$work/log"; do sleep 0.1; done
eval "$(xdotool getwindowgeometry --shell "$window")"   # X, Y, WIDTH, HEIGHT of the window
echo "window $WIDTH x $HEIGHT at $X,$Y"

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# Mean brightness (0..1) of a w x h box of the screen at window place (x, y).
box_brightness() {
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -colorspace gray -format '%[fx:mean]' info:
}

# check_move WINDOW_X WINDOW_Y PIXEL_X PIXEL_Y: the pointer to a window place; expect the cursor's top-left
# pixel at the screen pixel, drawn at window place (2 x, 2.4 y), 20 x 24 window pixels large.
check_move() {
    lines=$(wc -l <"$work/log")
    start=$(now_us)
    xdotool mousemove --window "$window" "$1" "$2"
    while [ "$(wc -l <"$work/log")" -le "$lines" ]; do :; done
    handled=$(tail -n +"$((lines + 1))" "$work/log" | grep '^mouse' | tail -1)
    wx=$(( border + $3 * 2 )); wy=$(( $4 * 24 / 10 ))
    # The part of the cursor on the screen (cut at the right and bottom edges), less its blurred border rows.
    columns=$(( 320 - $3 < 10 ? 320 - $3 : 10 )); rows=$(( 200 - $4 < 10 ? 200 - $4 : 10 ))
    box_w=$(( columns * 2 - 2 > 1 ? columns * 2 - 2 : 1 )); box_h=$(( rows * 24 / 10 - 3 > 1 ? rows * 24 / 10 - 3 : 1 ))
    grabs=0
    while :; do
        grabs=$((grabs + 1))
        inside=$(box_brightness "$((wx + 1))" "$((wy + 2))" "$box_w" "$box_h")
        if [ "$(echo "$inside > 0.99" | bc)" = 1 ] || [ $grabs -ge 20 ]; then break; fi
    done
    shown=$(now_us)
    left=$(box_brightness "$((wx - 6))" "$((wy + 2))" 4 18)
    set -- "$@" $handled
    at=${10}
    echo "move to window $1,$2: driver $7,$8 cursor ${12},${13}; handler after $(( (at - start) / 1000 )) ms," \
         "cursor on screen after $(( (shown - start) / 1000 )) ms ($grabs grabs); box $inside, left of it $left"
    if [ "${12} ${13}" != "$3 $4" ] || [ "$(echo "$inside > 0.99" | bc)" != 1 ] || [ "$(echo "$left < 0.01" | bc)" != 1 ]; then
        echo "  MISMATCH: expected the cursor at $3,$4"
        failures=$((failures + 1))
    fi
}

grab_start=$(now_us); box_brightness 0 0 1 1 >/dev/null; echo "one screen grab takes $(( ($(now_us) - grab_start) / 1000 )) ms"

border=0   # window pixels of letterbox left of the picture
check_move 201 121 100 50
check_move 40 30 20 12
check_move 639 479 319 199
check_move 320 240 160 100
check_move 322 240 161 100

# A wider window letterboxes the picture: 80 window pixels of border on either side at scale 2.
xdotool windowsize --sync "$window" 800 480
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$window")"
border=80
echo "window $WIDTH x $HEIGHT at $X,$Y"
check_move 281 121 100 50
check_move 5 240 0 100

# Keys: what xdotool types and the KeyCodes a US PC keyboard gives for them.
lines=$(wc -l <"$work/log")
xdotool windowfocus --sync "$window"
xdotool type --delay 30 'aA1!'
xdotool key --delay 30 Return Escape Left KP_Left Home Next F2 shift+F2 ctrl+a Tab shift+Tab BackSpace space
sleep 0.5
got=$(tail -n +"$((lines + 1))" "$work/log" | awk '/^key/ {printf "%s ", $2}')
want="1E61 1E41 0231 0221 1C0D 011B 4B00 4B00 4700 5100 3C00 5500 1E01 0F09 0F00 0E08 3920 "
echo "keys: $got"
if [ "$got" != "$want" ]; then
    echo "  MISMATCH: expected $want"
    failures=$((failures + 1))
fi

# How long a key takes from xdotool to the type-ahead buffer.
lines=$(wc -l <"$work/log")
start=$(now_us)
xdotool key F2
while [ "$(wc -l <"$work/log")" -le "$lines" ]; do :; done
set -- $(tail -n 1 "$work/log")
echo "key F2 read as $2 after $(( ($4 - start) / 1000 )) ms"

[ "$failures" = 0 ] && echo "window check: everything matched" || echo "window check: $failures mismatches"
exit "$failures"
