#!/bin/bash
# Draws Lumaro's own pictures. Run from this folder; the PNGs are kept in git.
set -e
M=media
mkdir -p $M

# Meter bars: 52 segments of 3 rows, the top row of each transparent.
# bar <file> <colour of segments 0-4> <5-22> <23-51>
bar() {
  local draw=() s c
  for ((s = 0; s < 52; s++)); do
    if ((s < 5)); then c=$2; elif ((s < 23)); then c=$3; else c=$4; fi
    draw+=(-fill "$c" -draw "rectangle 0,$((s * 3 + 1)) 6,$((s * 3 + 2))")
  done
  convert -size 7x156 xc:none "${draw[@]}" -define png:color-type=6 -strip $M/$1
}
bar audiometers-enabled-on.png 'rgb(150,80,88)' 'rgb(158,160,83)' 'rgb(88,171,84)'
bar audiometers-enabled-off.png 'rgb(80,80,80)' 'rgb(80,80,80)' 'rgb(80,80,80)'
bar audiometers-disabled-on.png 'rgb(46,46,46)' 'rgb(46,46,46)' 'rgb(46,46,46)'
bar audiometers-disabled-off.png 'rgb(0,0,0)' 'rgb(0,0,0)' 'rgb(0,0,0)'
bar audiometers-offline.png 'rgb(46,46,46)' 'rgb(46,46,46)' 'rgb(46,46,46)'

# The dB scale beside the meters: ticks in columns 11 to 13, labels left of them.
marks=()
for row_label in 4:0 14:3 44:10 72:20 100:30 123:40 145:50 157:60; do
  row=${row_label%%:*} label=${row_label##*:}
  marks+=(-fill 'rgb(103,103,103)' -draw "rectangle 11,$row 13,$row")
  marks+=(-font DejaVu-Sans -pointsize 6 -fill 'rgb(103,103,103)' -annotate "+0+$((row + 3))" "$label")
done
convert -size 15x172 xc:none "${marks[@]}" -define png:color-type=6 -strip $M/audiometers-marks.png

# The shell's splash and icons.
"$(dirname "$0")"/make-shell-images.sh
