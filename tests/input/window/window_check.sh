#!/bin/sh
# Window-host check under virtual X servers of its own (what CI runs):
#   tests/input/window/window_check.sh BUILD_DIR
# 1. The probe zeplo_input_probe at scale 2 with the 4:3 correction (a 640 x 480 window, at least 320 x 240
#    for a window manager): xdotool moves the X
#    pointer to a few places (also in a letterboxed wider window, in fullscreen and back) and the driver must
#    report the matching driver units and the next screen grab show the white 10 x 10 cursor at the matching
#    window place; keys typed with xdotool must reach the type-ahead buffer as the PC's KeyCodes.
# 2. The game at scale 1 (as every run of the game here, in the "C" locale): its title in play must be UTF-8 in
#    both of the window's names; 33 quick clicks (xdotool click: press and release at once) on board cells must
#    mark 33 cells; both buttons on a filled cell, together or 10 ms apart, leave it plain; a fast drag (40 pixels
#    a motion) marks every cell it crosses; a button let go while the window is hidden is let go for the game; a
#    click on yes in the quit dialog, the pointer arriving with the press, ends the game.
# 3. A game recorded with --record while xdotool plays it (clicks, a drag, the check button held so it repeats),
#    ended by SIGTERM, then replayed headless: every frame checksum of the recording must match, and the replay's
#    last screen must equal the window's, pixel for pixel.
# 4. The game on the title screen: SIGTERM and SIGHUP end it with status 0, SIGINT with 130, within 2 s.
# 5. The game with its X server killed under it on the title, in play with the pointer moving and in the quit
#    dialog: gone within 2 s, with one line on stderr.
# 6. The game on an 8-bit and a 16-bit display: the play screen must show in the game's colours (exact through
#    the window's own colour map at 8 bits, to the 5 or 6 bits a component of a 16-bit display) and a click must
#    mark a cell.
# Each X server runs on a free display (Xvfb -displayfd), 24 bits deep unless said; everything started is stopped
# at the end. Needs Xvfb, xdotool, xprop, xwd and ImageMagick's import and convert. Exit status 0 when everything
# matched.
set -eu
build=${1:?usage: window_check.sh BUILD_DIR}
probe=$build/tests/input/zeplo_input_probe
[ -x "$probe" ] || probe=$build/zeplo_input_probe
game=$build/src/zeplo
[ -x "$game" ] || game=$build/zeplo
work=$(mktemp -d)
failures=0
started=""   # every process this script started, stopped at the end

cleanup() {
    for pid in $started; do kill "$pid" 2>/dev/null || true; done
    sleep 0.2
    for pid in $started; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

mismatch() {
    echo "  MISMATCH: $*"
    failures=$((failures + 1))
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# An X server on a free display, $1 bits deep (24 without it); sets DISPLAY, depth and xvfb.
start_x() {
    depth=${1:-24}
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "1024x768x$depth" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    started="$started $xvfb"
    tries=0
    until [ -s "$work/display" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 300 ]; then echo "window check: Xvfb did not start"; exit 1; fi
        sleep 0.05
    done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

stop_x() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}

# Whether process $1 still runs (a zombie that has not been waited for has ended).
running() {
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [ "${state#Z}" = "$state" ]
}

# Waits until process $1 has ended, at most $2 ms; prints how long it took, or "still running".
gone_within() {
    from=$(now_ms)
    while running "$1"; do
        if [ $(( $(now_ms) - from )) -gt "$2" ]; then echo "still running"; return 1; fi
        sleep 0.02
    done
    echo "$(( $(now_ms) - from )) ms"
}

# The id of the window of process $1 once it is mapped, and its place (X, Y, WIDTH, HEIGHT). By process, not
# by title: the title is UTF-8, which xdotool cannot read in the C locale.
find_window() {
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$1" | head -1)
    [ -n "$window" ] || { echo "window check: no window appeared"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# The screen in $work/shot.png. The pixels of an 8-bit display are colour-map cells: xwd reads each window's
# through that window's own colour map, import all through the root window's.
grab() {
    if [ "$depth" = 8 ]; then
        xwd -root | convert xwd:- "$work/shot.png"
    else
        import -window root "$work/shot.png"
    fi
}

start_x
SDL_AUDIODRIVER=dummy "$probe" --scale 2 >"$work/log" 2>&1 &
probe_pid=$!
started="$started $probe_pid"
find_window "$probe_pid"
while ! grep -q ready "$work/log"; do sleep 0.1; done
echo "window $WIDTH x $HEIGHT at $X,$Y"

# Mean brightness (0..1) of a w x h box of the screen at window place (x, y).
box_brightness() {
    grab
    convert "$work/shot.png" -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -colorspace gray -format '%[fx:mean]' info:
}

# Waits until the probe's log has more than $1 lines (at most 5 s).
wait_log_beyond() {
    tries=0
    while [ "$(wc -l <"$work/log")" -le "$1" ] && [ $tries -lt 500 ]; do sleep 0.01; tries=$((tries + 1)); done
}

# check_move WINDOW_X WINDOW_Y PIXEL_X PIXEL_Y: the pointer to a window place; expect the cursor's top-left
# pixel at the screen pixel, drawn at window place (border + sx x, border_y + sy10 y / 10), 10 screen pixels
# large. sx and sy10 are the window pixels per screen pixel (times ten down): 2 and 24 at scale 2 with 4:3.
sx=2; sy10=24; border=0; border_y=0
check_move() {
    lines=$(wc -l <"$work/log")
    start=$(now_us)
    xdotool mousemove --window "$window" "$1" "$2"
    wait_log_beyond "$lines"
    handled=$(tail -n +"$((lines + 1))" "$work/log" | grep '^mouse' | tail -1)
    [ -n "$handled" ] || handled="mouse - - - at $start cursor - -"
    wx=$(( border + $3 * sx )); wy=$(( border_y + $4 * sy10 / 10 ))
    # The part of the cursor on the screen (cut at the right and bottom edges), less its blurred border rows.
    columns=$(( 320 - $3 < 10 ? 320 - $3 : 10 )); rows=$(( 200 - $4 < 10 ? 200 - $4 : 10 ))
    box_w=$(( columns * sx - 2 > 1 ? columns * sx - 2 : 1 )); box_h=$(( rows * sy10 / 10 - 3 > 1 ? rows * sy10 / 10 - 3 : 1 ))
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
        mismatch "expected the cursor at $3,$4"
    fi
}

grab_start=$(now_us); box_brightness 0 0 1 1 >/dev/null; echo "one screen grab takes $(( ($(now_us) - grab_start) / 1000 )) ms"

# The smallest window a window manager may make: the screen at scale 1, with the 4:3 correction.
minimum=$(xprop -id "$window" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 x \2/p')
echo "minimum window size: $minimum"
[ "$minimum" = "320 x 240" ] || mismatch "expected a minimum window size of 320 x 240"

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

# Alt+Enter: fullscreen on the 1024 x 768 screen, whether or not a window manager answers (none runs here):
# scale 3, 32 pixels of border left and right, 24 above and below. And back to the 800 x 480 window.
xdotool windowfocus --sync "$window"
xdotool key alt+Return
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "fullscreen: window $WIDTH x $HEIGHT at $X,$Y"
sx=3; sy10=36; border=32; border_y=24
check_move 332 204 100 50
check_move 992 744 319 199
xdotool key alt+Return
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "back from fullscreen: window $WIDTH x $HEIGHT at $X,$Y"
sx=2; sy10=24; border=80; border_y=0
check_move 281 121 100 50

# Keys: what xdotool types and the KeyCodes a US PC keyboard gives for them.
lines=$(wc -l <"$work/log")
xdotool windowfocus --sync "$window"
xdotool type --delay 30 'aA1!'
xdotool key --delay 30 Return Escape Left KP_Left Home Next F2 shift+F2 ctrl+a Tab shift+Tab BackSpace space
sleep 0.5
got=$(tail -n +"$((lines + 1))" "$work/log" | awk '/^key/ {printf "%s ", $2}')
want="1E61 1E41 0231 0221 1C0D 011B 4B00 4B00 4700 5100 3C00 5500 1E01 0F09 0F00 0E08 3920 "
echo "keys: $got"
[ "$got" = "$want" ] || mismatch "expected $want"

# How long a key takes from xdotool to the type-ahead buffer.
lines=$(wc -l <"$work/log")
start=$(now_us)
xdotool key F2
wait_log_beyond "$lines"
set -- $(tail -n 1 "$work/log")
echo "key F2 read as $2 after $(( ($4 - start) / 1000 )) ms"
kill "$probe_pid"
gone_within "$probe_pid" 2000 >/dev/null || mismatch "the probe did not end on SIGTERM"
stop_x

# The game, muted, at scale 1 without the 4:3 correction: a 320 x 200 window whose pixels are the screen's.
# Signals as from a terminal: a job started by a script ignores SIGINT unless told otherwise. In the "C" locale,
# where the title must still come out as UTF-8.
start_game() {
    env --default-signal=INT,HUP,TERM LC_ALL=C "$game" --mute --scale 1 --no-aspect "$@" >"$work/out" 2>"$work/err" &
    game_pid=$!
    started="$started $game_pid"
    find_window "$game_pid"
}

# The colour of window pixel (x, y), as ImageMagick names it with 8 bits a component: srgb(R,G,B).
pixel() {
    grab
    convert "$work/shot.png" -depth 8 -format "%[pixel:p{$((X + $1)),$((Y + $2))}]" info:
}

# Whether colours $1 and $2 (srgb(R,G,B)) differ by at most $tolerance in each component.
tolerance=0
near() {
    set -- $(echo "$1 $2" | tr -c '0-9' ' ')
    [ $# = 6 ] || return 1
    for difference in $(($1 - $4)) $(($2 - $5)) $(($3 - $6)); do
        [ "${difference#-}" -le "$tolerance" ] || return 1
    done
}

PLAIN_CELL="srgb(211,211,211)"   # the middle of an unmarked board cell
QUIT_RED="srgb(203,0,0)"         # the quit button

# Enter until the play screen shows: the title, then the title picture.
to_play() {
    xdotool windowfocus --sync "$window"
    tries=0
    while ! near "$(pixel 40 175)" "$QUIT_RED" || ! near "$(pixel 96 16)" "$PLAIN_CELL"; do
        tries=$((tries + 1))
        if [ $tries -gt 60 ]; then mismatch "the play screen did not come"; return 1; fi
        xdotool key Return
        sleep 0.5
    done
}

# Ends the game with signal $1 and expects exit status $2 within 2 s.
check_signal() {
    start_game
    sleep 1
    kill -s "$1" "$game_pid"
    took=$(gone_within "$game_pid" 2000) || true
    status=0
    wait "$game_pid" 2>/dev/null || status=$?
    echo "SIG$1 on the title: exit status $status after $took"
    [ "$took" != "still running" ] || mismatch "SIG$1 did not end the game within 2 s"
    [ "$status" = "$2" ] || mismatch "SIG$1 should end the game with status $2"
}

# Kills the X server under the game; expects it gone within 2 s with one line on stderr.
check_display_loss() {
    kill -9 "$xvfb"
    took=$(gone_within "$game_pid" 2000) || true
    wait "$game_pid" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    echo "display gone $1: the game ended after $took; stderr: $(cat "$work/err")"
    [ "$took" != "still running" ] || mismatch "the game outlived its display by 2 s ($1)"
    [ "$(wc -l <"$work/err")" = 1 ] || mismatch "expected one line on stderr ($1)"
}

# Quick clicks: 33 cells, 150 ms apart, each press and release sent together.
start_x
start_game
to_play
title=$(LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME WM_NAME | tr '\n' ' ')
echo "title in play: $title"
want=$(printf '_NET_WM_NAME = "zeplo \342\200\224 stage 0" WM_NAME = "zeplo \342\200\224 stage 0" ')
[ "$title" = "$want" ] || mismatch "expected the title $want"
for i in $(seq 0 32); do
    xdotool mousemove --window "$window" $((88 + 16 * (i % 11) + 8)) $((9 + 14 * (i / 11) + 7)) click 1
    sleep 0.15
done
sleep 0.5
grab
format=""
for i in $(seq 0 32); do format="$format%[pixel:p{$((X + 88 + 16 * (i % 11) + 8)),$((Y + 9 + 14 * (i / 11) + 7))}]\n"; done
marked=$(convert "$work/shot.png" -format "$format" info: | grep -cv "^$PLAIN_CELL\$" || true)
echo "quick clicks: $marked of 33 cells marked"
[ "$marked" = 33 ] || mismatch "every quick click should mark its cell"

# The pointer parked on the black margin below the quit button, where the cursor covers no cell; the middle of
# board cell (c, r) in the window and its colour.
park() { xdotool mousemove --window "$window" 2 196; sleep 0.2; }
cell_x() { echo $((88 + 16 * $1 + 8)); }
cell_y() { echo $((9 + 14 * $1 + 7)); }
cell() { pixel "$(cell_x "$1")" "$(cell_y "$2")"; }
FILLED_CELL="srgb(255,0,0)"   # the red dot in the middle of a filled cell

# Both buttons on a filled cell make it plain, pressed and let go at once or 10 ms apart, left first.
xdotool mousemove --window "$window" "$(cell_x 0)" "$(cell_y 5)" click 1 \
        mousemove --window "$window" "$(cell_x 1)" "$(cell_y 5)" click 1
sleep 0.3
xdotool mousemove --window "$window" "$(cell_x 0)" "$(cell_y 5)" sleep 0.05 mousedown 1 mousedown 3 sleep 0.1 \
        mouseup 1 mouseup 3
xdotool mousemove --window "$window" "$(cell_x 1)" "$(cell_y 5)" sleep 0.05 mousedown 1 sleep 0.01 mousedown 3 \
        sleep 0.1 mouseup 1 sleep 0.01 mouseup 3
park
chords="$(cell 0 5) $(cell 1 5)"
echo "both buttons on two filled cells, together and 10 ms apart: $chords"
[ "$chords" = "$PLAIN_CELL $PLAIN_CELL" ] || mismatch "both buttons should leave the cells plain"

# A fast drag with the right button, 40 window pixels (two and a half cells) a motion: every cell of the row
# marked.
moves=""
for x in $(seq "$(cell_x 0)" 40 "$(cell_x 10)") "$(cell_x 10)"; do moves="$moves mousemove --window $window $x $(cell_y 6)"; done
xdotool mousemove --window "$window" "$(cell_x 0)" "$(cell_y 6)" sleep 0.05 mousedown 3 $moves mouseup 3
park
grab
format=""
for c in $(seq 0 10); do format="$format%[pixel:p{$((X + $(cell_x "$c"))),$((Y + $(cell_y 6)))}]\n"; done
dragged=$(convert "$work/shot.png" -format "$format" info: | grep -v "^$" | grep -cv "^$PLAIN_CELL\$" || true)
echo "fast drag across row 6: $dragged of 11 cells marked"
[ "$dragged" = 11 ] || mismatch "a fast drag should mark every cell it crosses"

# The left button held while the window is hidden and let go elsewhere: back in the window, moving the pointer
# fills nothing. (SDL, which missed the release, drops the next press: a click on the margin gives it one.)
xdotool mousemove --window "$window" "$(cell_x 0)" "$(cell_y 8)" sleep 0.05 mousedown 1
sleep 0.2
xdotool windowunmap --sync "$window"
xdotool mousemove 900 700 mouseup 1
xdotool windowmap --sync "$window"
sleep 0.3
moves=""
for c in $(seq 1 10); do moves="$moves mousemove --window $window $(cell_x "$c") $(cell_y 8) sleep 0.02"; done
xdotool $moves
park
hidden="$(cell 0 8) $(cell 5 8) $(cell 10 8)"
echo "left held while hidden, let go elsewhere, then moved along row 8: $hidden"
[ "$hidden" = "$FILLED_CELL $PLAIN_CELL $PLAIN_CELL" ] || mismatch "a button let go while hidden should not stay held"
xdotool click 1

# A click on yes in the quit dialog, the pointer arriving with the press: the game ends.
xdotool mousemove --window "$window" 40 175 click 1
tries=0
while [ "$(pixel 78 100)" = "srgb(0,0,101)" ] && [ $tries -lt 40 ]; do sleep 0.1; tries=$((tries + 1)); done
xdotool mousemove --window "$window" 100 110 click 1
took=$(gone_within "$game_pid" 2000) || true
echo "a click on yes without a hover: the game ended after $took"
[ "$took" != "still running" ] || mismatch "a click on yes should end the game"
wait "$game_pid" 2>/dev/null || true

# Record and replay. The window at scale 1 without the 4:3 correction shows the frame pixel for pixel.
start_game --record "$work/game.rec"
to_play
xdotool mousemove --window "$window" "$(cell_x 2)" "$(cell_y 1)" click 1 sleep 0.2 \
        mousemove --window "$window" "$(cell_x 4)" "$(cell_y 2)" click 3 sleep 0.2
moves=""
for x in $(seq "$(cell_x 0)" 24 "$(cell_x 8)"); do moves="$moves mousemove --window $window $x $(cell_y 4)"; done
xdotool mousemove --window "$window" "$(cell_x 0)" "$(cell_y 4)" sleep 0.05 mousedown 1 $moves sleep 0.05 mouseup 1
xdotool mousemove --window "$window" 40 125 sleep 0.05 mousedown 1 sleep 1.5 mouseup 1
park
sleep 0.5
import -window "$window" "$work/window-last.png"
kill "$game_pid"
gone_within "$game_pid" 2000 >/dev/null || mismatch "the recorded game did not end on SIGTERM"
wait "$game_pid" 2>/dev/null || true
echo "recording: $(wc -l <"$work/game.rec") lines, $(grep -c '^frame' "$work/game.rec") frame checksums; it begins:"
head -n 12 "$work/game.rec" | sed 's/^/    /'
sed "s|^quit\$|shot $work/replay-last.png\nquit|" "$work/game.rec" >"$work/replay.script"
replayed=0
"$game" --headless --mute --script "$work/replay.script" >"$work/out" 2>"$work/err" || replayed=$?
differing=$(compare -metric AE "$work/window-last.png" "$work/replay-last.png" null: 2>&1 || true)
echo "replayed headless: exit status $replayed, $(cat "$work/err")last screen: $differing pixels differ from the window's"
[ "$replayed" = 0 ] || mismatch "the replay should match every frame checksum of the recording"
[ "$differing" = 0 ] || mismatch "the replay's last screen should equal the window's"

check_signal TERM 0
check_signal HUP 0
check_signal INT 130
stop_x

start_x
start_game
sleep 1
check_display_loss "on the title"

start_x
start_game
to_play
(i=0; while xdotool mousemove --window "$window" $((100 + i)) $((20 + i)) 2>/dev/null; do i=$(((i + 7) % 150)); done) &
mover=$!
started="$started $mover"
sleep 0.5
check_display_loss "in play, the pointer moving"
wait "$mover" 2>/dev/null || true

start_x
start_game
to_play
xdotool mousemove --window "$window" 40 175 click 1
tries=0
while [ "$(pixel 78 100)" = "srgb(0,0,101)" ] && [ $tries -lt 40 ]; do sleep 0.1; tries=$((tries + 1)); done
[ $tries -lt 40 ] || mismatch "the quit dialog did not open"
check_display_loss "in the quit dialog"

# An 8-bit display (colour-map pixels, which SDL draws only in the window's own colour map) and a 16-bit one.
for bits in 8 16; do
    start_x "$bits"
    [ "$bits" = 16 ] && tolerance=8 || tolerance=0
    start_game
    to_play
    shown="quit $(pixel 40 175), cell $(pixel 96 16)"
    xdotool mousemove --window "$window" 96 16 click 1
    park
    tries=0
    while near "$(pixel 96 16)" "$PLAIN_CELL" && [ $tries -lt 20 ]; do sleep 0.1; tries=$((tries + 1)); done
    echo "$bits-bit display: the play screen shows $shown; after a click the cell is $(pixel 96 16)"
    [ $tries -lt 20 ] || mismatch "a click should mark the cell on the $bits-bit display"
    kill "$game_pid"
    gone_within "$game_pid" 2000 >/dev/null || mismatch "the game did not end on SIGTERM ($bits bits)"
    [ ! -s "$work/err" ] || mismatch "stderr on the $bits-bit display: $(cat "$work/err")"
    stop_x
done
tolerance=0

[ "$failures" = 0 ] && echo "window check: everything matched" || echo "window check: $failures mismatches"
exit "$failures"
