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
