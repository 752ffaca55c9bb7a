#!/usr/bin/env bash
# What the window costs, measured from outside under a virtual X server (no window manager, no GPU):
#   bench/window/window_bench.sh BUILD_DIR [OTHER_ZEPLO...]
# Measures the build's zeplo, then each other zeplo program given (an older build, to compare with), then
# Pattern from Debian's sgt-puzzles when it is installed (/usr/games/sgt-pattern), all on one display:
#   - exec -> first pixel of the window (zeplo: the title's first letter; median of RUNS starts)
#   - button press -> the cell changes on screen (XTest press, the cell polled in the X image; 20 cells)
#   - CPU of the program while the pointer circles over the window 100 times a second, at scales 1, 3 and 6,
#     and with button 1 held (a drag) at scale 3
#   - idle on the play screen with --mute and the pointer still: CPU and wakeups a second (voluntary context
#     switches of all threads); and with music on SDL's dummy audio device
#   - peak memory (VmHWM) after a session at scale 3
#   - with --record (scale 3, --mute): button press -> cell on screen, and idle CPU and wakeups a second
# Needs Xvfb and the build's bench/zeplo_x_probe. Prints one table; the figures depend on the machine.
set -euo pipefail
build=$(cd "${1:?usage: window_bench.sh BUILD_DIR [OTHER_ZEPLO...]}" && pwd)
shift
probe=$build/bench/zeplo_x_probe
data=$build/data
runs=${RUNS:-5}
pattern=/usr/games/sgt-pattern
display=:$((80 + $$ % 20))

Xvfb "$display" -screen 0 2048x1536x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    kill "$xvfb" 2>/dev/null || true
    rm -f "$recording"
}
trap cleanup EXIT
export DISPLAY=$display
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
recording=$(mktemp)
sleep 1

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# start NAME COMMAND...: starts the program through the probe, which prints the ms to its first pixel; sets
# $pid and $first_ms.
# A start whose window shows nothing within the probe's 10 s is tried again.
start() {
    local name=$1 line tries
    shift
    for tries in 1 2 3; do
        line=$("$probe" first-pixel "$name" -- "$@") && break
        echo "window_bench: no first pixel from $*, trying again" >&2
    done
    pid=$(awk '{ print $2 }' <<<"$line")
    first_ms=$(awk '{ print $3 }' <<<"$line")
    pids+=("$pid")
}

# The programs are the probe's children, so nobody here reaps them: gone or a zombie is stopped.
running() { [ -e "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }

stop() {
    kill -9 "$pid" 2>/dev/null || true
    while running "$pid"; do sleep 0.05; done
}

peak_mb() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status"; }

first_pixel() {
    local name=$1 i
    shift
    for ((i = 0; i < runs; i++)); do
        start "$name" "$@"
        echo "$first_ms"
        sleep 0.3
        stop
    done | median
}

# The centres of 20 board cells of zeplo at scale $1 with the 4:3 correction: cell (c, r) lies at frame pixel
# (96 + 16 c, 16 + 14 r).
zeplo_cells() {
    local r
    for ((r = 0; r < 10; r++)); do
        for c in $((3 * r % 11)) $(((3 * r + 5) % 11)); do
            echo "$(($1 * (96 + 16 * c))),$((12 * $1 * (16 + 14 * r) / 10))"
        done
    done
}

# Pattern's default 15 x 15 puzzle: cells of 24 pixels from window pixel (151, 176).
pattern_cells() {
    local r
    for ((r = 0; r < 10; r++)); do
        echo "$((163 + 24 * r)),$((188 + 24 * r))" "$((163 + 24 * ((r + 5) % 15))),$((188 + 24 * r))"
    done
}

declare -A result
measure_zeplo() {
    local column=$1 program=$2 scale line
    result[$column,first]=$(first_pixel zeplo "$program" --mute --scale 3 --data "$data")
    for scale in 1 3 6; do
        start zeplo "$program" --mute --scale "$scale" --data "$data"
        # Through the title and the title picture into play mode.
        sleep 1
        "$probe" keys zeplo Return
        sleep 0.5
        "$probe" keys zeplo Return
        sleep 1
        if [ "$scale" = 3 ]; then
            "$probe" move zeplo 30,30 # the pointer over the window, still
            sleep 2
            line=$("$probe" idle "$pid" 10)
            result[$column,idle]=$(awk '{ printf "%s %%, %s", $2, $4 }' <<<"$line")
            line=$("$probe" press zeplo $((10 * scale)) $((10 * scale)) $(zeplo_cells "$scale") | tail -1)
            result[$column,press]=$(awk '{ printf "%s median, p90 %s", $3, $5 }' <<<"$line")
            result[$column,drag]=$("$probe" motion zeplo "$pid" 5 drag | awk '{ print $2 }')
        fi
        result[$column,motion$scale]=$("$probe" motion zeplo "$pid" 5 | awk '{ print $2 }')
        [ "$scale" = 3 ] && result[$column,memory]=$(peak_mb)
        stop
    done
    # Recorded: the press figure again, and what the virtual time's pacing costs idle.
    if "$program" --help | grep -q -- --record; then
        start zeplo "$program" --mute --scale 3 --data "$data" --record "$recording"
        sleep 1
        "$probe" keys zeplo Return
        sleep 0.5
        "$probe" keys zeplo Return
        sleep 1
        "$probe" move zeplo 30,30
        sleep 2
        line=$("$probe" idle "$pid" 10)
        result[$column,record_idle]=$(awk '{ printf "%s %%, %s", $2, $4 }' <<<"$line")
        line=$("$probe" press zeplo 30 30 $(zeplo_cells 3) | tail -1)
        result[$column,record_press]=$(awk '{ printf "%s median, p90 %s", $3, $5 }' <<<"$line")
        stop
    fi
    # With music: the song plays on SDL's dummy audio device.
    start zeplo "$program" --scale 1 --data "$data"
    sleep 1
    "$probe" keys zeplo Return
    sleep 0.5
    "$probe" keys zeplo Return
    sleep 3
    line=$("$probe" idle "$pid" 10)
    result[$column,music]=$(awk '{ printf "%s %%, %s", $2, $4 }' <<<"$line")
    stop
}

measure_pattern() {
    local column=$1 line
    result[$column,first]=$(first_pixel Pattern "$pattern")
    start Pattern "$pattern"
    sleep 1
    "$probe" move Pattern 60,100 # the pointer over the window, still
    sleep 2
    line=$("$probe" idle "$pid" 10)
    result[$column,idle]=$(awk '{ printf "%s %%, %s", $2, $4 }' <<<"$line")
    line=$("$probe" press Pattern 16 16 $(pattern_cells) | tail -1)
    result[$column,press]=$(awk '{ printf "%s median, p90 %s", $3, $5 }' <<<"$line")
    result[$column,motion3]=$("$probe" motion Pattern "$pid" 5 | awk '{ print $2 }')
    result[$column,drag]=$("$probe" motion Pattern "$pid" 5 drag | awk '{ print $2 }')
    result[$column,memory]=$(peak_mb)
    stop
}

columns=(zeplo)
measure_zeplo zeplo "$build/src/zeplo"
for other in "$@"; do
    columns+=("$other")
    measure_zeplo "$other" "$other"
done
if [ -x "$pattern" ]; then
    columns+=(Pattern)
    measure_pattern Pattern
fi

rows=(first press record_press motion1 motion3 motion6 drag idle record_idle music memory)
declare -A label=(
    [first]="exec -> first pixel (ms, median of $runs)"
    [press]="button press -> cell on screen (ms)"
    [record_press]="the same with --record (ms)"
    [motion1]="pointer moving, CPU % (scale 1)"
    [motion3]="pointer moving, CPU % (scale 3; Pattern: its window)"
    [motion6]="pointer moving, CPU % (scale 6)"
    [drag]="button-1 drag, CPU % (scale 3)"
    [idle]="idle, --mute: CPU %, wakeups/s"
    [record_idle]="idle, --mute --record: CPU %, wakeups/s"
    [music]="idle with music (dummy audio): CPU %, wakeups/s"
    [memory]="peak memory (MB)"
)
printf '| |'
printf ' %s |' "${columns[@]}"
printf '\n| --- |'
printf ' --- |%.0s' "${columns[@]}"
printf '\n'
for row in "${rows[@]}"; do
    printf '| %s |' "${label[$row]}"
    for column in "${columns[@]}"; do printf ' %s |' "${result[$column,$row]:-–}"; done
    printf '\n'
done
