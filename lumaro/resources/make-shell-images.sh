#!/usr/bin/env bash
# Draws the shell's pictures into media/ with ImageMagick: the start-up
# splash (857 x 708) and the 48 x 48 application, capture, playback and
# Dialvo icons. The results are kept in git; run again after a change.
set -euo pipefail
cd "$(dirname "$0")/media"
font=DejaVu-Sans
bold=DejaVu-Sans-Bold

convert -size 857x708 gradient:'#3a3f44'-'#16181a' \
  -fill '#1f2326' -draw 'rectangle 0,560 857,708' \
  -fill '#d4a017' -draw 'rectangle 0,556 857,560' \
  -font "$bold" -pointsize 72 -fill '#e8e8e8' -gravity northwest -annotate +60+220 'Vyx Lumaro' \
  -font "$font" -pointsize 24 -fill '#a8adb2' -annotate +64+320 'Capture and playback' \
  -fill none -stroke '#d4a017' -strokewidth 6 -draw 'circle 740,150 740,100' \
  -fill '#d4a017' -stroke none -draw 'polygon 725,125 725,175 770,150' \
  -strip PNG24:splash.png

icon() {  # name, fill, drawing
  convert -size 48x48 xc:none -fill "$2" -draw 'roundrectangle 2,2 45,45 9,9' \
    -fill '#f0f0f0' -draw "$3" -strip PNG32:"$1"
}
icon icon-48.png '#2b3035' 'polygon 17,12 17,36 37,24'
icon capture-48.png '#8a1c1c' 'circle 24,24 24,12'
icon playback-48.png '#1c5a8a' 'polygon 17,12 17,36 37,24'
icon dialvo-48.png '#3f4a52' 'rectangle 12,14 36,18 rectangle 12,22 36,26 rectangle 12,30 36,34'

# Transport and window glyphs: light shapes on transparency, at the sizes
# their names give.
glyph() {  # name, size, drawing
  convert -size "$2" xc:none -fill '#d8d8d8' -stroke none -draw "$3" -strip PNG32:"$1"
}
glyph back-24x24.png 24x24 'polygon 11,5 11,19 3,12 polygon 20,5 20,19 12,12'
glyph forward-24x24.png 24x24 'polygon 4,5 4,19 12,12 polygon 13,5 13,19 21,12'
glyph go-to-in-24x24.png 24x24 'rectangle 4,5 6,19 polygon 20,5 20,19 8,12'
glyph go-to-out-24x24.png 24x24 'rectangle 18,5 20,19 polygon 4,5 4,19 16,12'
convert -size 24x24 xc:none -fill none -stroke '#d8d8d8' -strokewidth 2 -draw 'roundrectangle 3,6 21,18 5,5' -strip PNG32:loop-24x24.png
glyph noloop-24x24.png 24x24 'rectangle 3,11 17,13 polygon 16,7 16,17 21,12'
glyph pause-24x24.png 24x24 'rectangle 6,5 10,19 rectangle 14,5 18,19'
glyph play-24x24.png 24x24 'polygon 7,4 7,20 19,12'
glyph stop-24x24.png 24x24 'rectangle 6,6 18,18'
convert -size 23x23 xc:none -fill '#ff2a2a' -draw 'circle 11,11 11,3' -strip PNG32:record-bright-23x23.png
convert -size 23x23 xc:none -fill '#6e2020' -draw 'circle 11,11 11,3' -strip PNG32:record-dim-23x23.png
glyph step-backward-16.png 16x16 'rectangle 2,3 4,12 polygon 13,3 13,12 5,8'
glyph step-forward-16.png 16x16 'rectangle 11,3 13,12 polygon 2,3 2,12 10,8'
glyph step-backward-32.png 32x32 'rectangle 5,7 8,24 polygon 26,7 26,24 10,16'
glyph step-forward-32.png 32x32 'rectangle 23,7 26,24 polygon 5,7 5,24 21,16'
glyph close-32.png 32x32 'polygon 8,10 10,8 16,14 22,8 24,10 18,16 24,22 22,24 16,18 10,24 8,22 14,16'
glyph info-32.png 32x32 'circle 16,9 16,6 rectangle 14,13 18,26'
glyph info-italic-32.png 32x32 'circle 18,9 18,6 polygon 15,13 19,13 16,26 12,26'
glyph shade-32.png 32x32 'rectangle 6,8 26,11 polygon 10,15 22,15 16,23'
