#!/bin/sh
# Makes a MIDI file of an ABC tune: abc2midi, then the end of every track moved onto the last note's end.
# abc2midi ends its tracks a few ticks after the music; the game's player restarts a song at its end, so the
# song must end exactly on its last bar line to loop without a stumble.
# Usage: abc_to_midi.sh IN.abc OUT.mid
set -e
tmp="$2.tmp"
abc2midi "$1" -o "$tmp.mid" -silent >/dev/null
midicsv "$tmp.mid" "$tmp.csv"
awk -F', ' '
  NR == FNR { if ($3 != "End_track" && $2 + 0 > last) last = $2 + 0; next }
  $3 == "End_track" { print $1 ", " last ", End_track"; next }
  { print }
' "$tmp.csv" "$tmp.csv" > "$tmp.fixed.csv"
csvmidi "$tmp.fixed.csv" "$2"
rm -f "$tmp.mid" "$tmp.csv" "$tmp.fixed.csv"
