#!/bin/bash
# Draws the kit's image set. Run from this folder; the PNGs are kept in git.
set -e
S=media/slate
mk() { convert -size "$1" xc:none "${@:3}" "$2"; }
states() { # name size draw-args-for-colour...
  local n=$1 sz=$2; shift 2
  mk "$sz" $S/$n.png -fill '#8a8a8a' -stroke '#8a8a8a' "$@"
  mk "$sz" $S/$n-hover.png -fill '#cecece' -stroke '#cecece' "$@"
  mk "$sz" $S/$n-pressed.png -fill '#ddba07' -stroke '#ddba07' "$@"
  mk "$sz" $S/$n-disabled.png -fill '#474747' -stroke '#474747' "$@"
}
glyph() { states "$1" 20x20 -font DejaVu-Sans -pointsize 13 -stroke none -gravity center -annotate +0+0 "$2"; }

# Down and back up again, so the tile repeats without a seam.
convert -size 64x32 gradient:'#2e2e2e'-'#262626' \( +clone -flip \) -append -depth 8 -strip $S/background.png
convert -size 24x24 xc:none -fill '#1e1e1e' -stroke '#111111' -draw 'roundrectangle 0,0 23,23 5,5' $S/frame.png
for f in transport-background timecode-background icon-strip-frame; do
  convert -size 32x35 gradient:'#303030'-'#1c1c1c' $S/$f.png
done
convert -size 2x24 xc:'#414141' $S/timecode-vertical-delimiter.png

btn() { convert -size 24x24 xc:none \( -size 22x22 gradient:"$2"-"$3" \) -geometry +1+1 -composite \
  -fill none -stroke "$4" -draw 'roundrectangle 0,0 23,23 4,4' $S/$1.png; }
btn button '#4c4c4c' '#313131' '#1a1a1a'
btn button-hover '#5c5c5c' '#404040' '#292929'
btn button-pressed '#262626' '#353535' '#101010'
btn button-disabled '#353535' '#292929' '#222222'

for st in "" -hover -pressed -disabled; do
  c='#313131'; b='#707070'
  case $st in -hover) b='#9a9a9a';; -pressed) c='#1f1f1f';; -disabled) b='#3c3c3c';; esac
  mk 16x16 $S/checkbox$st.png -fill $c -stroke $b -draw 'roundrectangle 1,1 14,14 3,3'
  mk 16x16 $S/checkbox-checked$st.png -fill $c -stroke $b -draw 'roundrectangle 1,1 14,14 3,3' \
    -stroke '#ddba07' -strokewidth 2 -fill none -draw 'polyline 4,8 7,11 12,4'
  mk 16x16 $S/radio$st.png -fill $c -stroke $b -draw 'circle 8,8 8,1'
  mk 16x16 $S/radio-checked$st.png -fill $c -stroke $b -draw 'circle 8,8 8,1' -fill '#ddba07' -stroke none -draw 'circle 8,8 8,5'
done
mk 16x16 $S/checkmark.png -stroke '#ffffff' -strokewidth 2 -fill none -draw 'polyline 2,8 6,12 13,3'
for st in "" -pressed -disabled; do
  c='#555555'; case $st in -pressed) c='#ddba07';; -disabled) c='#333333';; esac
  mk 30x15 $S/remote$st.png -fill $c -stroke '#151515' -draw 'roundrectangle 0,0 29,14 7,7'
done
states plusbutton 18x18 -strokewidth 2 -draw 'line 4,9 14,9' -draw 'line 9,4 9,14'
states minusbutton 18x18 -strokewidth 2 -draw 'line 4,9 14,9'
mk 10x6 $S/combobox-icon.png -fill '#cecece' -draw 'polygon 0,0 9,0 4,5'
mk 16x16 $S/arrow-down.png -fill '#8a8a8a' -draw 'polygon 3,5 12,5 8,11'
mk 16x16 $S/arrow-up.png -fill '#8a8a8a' -draw 'polygon 3,11 12,11 8,5'
mk 16x16 $S/arrow-right.png -fill '#8a8a8a' -draw 'polygon 5,3 5,12 11,8'
for st in "" -disabled -active; do
  c='#8a8a8a'; case $st in -disabled) c='#474747';; -active) c='#ddba07';; esac
  mk 16x16 $S/search$st.png -fill none -stroke $c -strokewidth 2 -draw 'circle 7,7 7,2' -draw 'line 10,10 14,14'
done
for big in "" -big; do
  sz=12x36; d='roundrectangle 1,4 10,31 3,3'
  [ -n "$big" ] && { sz=20x62; d='roundrectangle 1,6 18,55 5,5'; }
  for st in "" -hover -pressed -disabled; do
    c='#bdbdbd'; case $st in -hover) c='#e0e0e0';; -pressed) c='#ddba07';; -disabled) c='#555555';; esac
    mk $sz $S/slider-handle$big$st.png -fill $c -stroke '#1a1a1a' -draw "$d"
  done
done
mk 8x16 $S/splitter-vertical-handle.png -fill '#555555' -draw 'rectangle 3,4 4,11'
mk 16x8 $S/splitter-horizontal-handle.png -fill '#555555' -draw 'rectangle 4,3 11,4'

states play 20x20 -stroke none -draw 'polygon 6,4 6,16 16,10'
states pause 20x20 -stroke none -draw 'rectangle 5,4 8,16' -draw 'rectangle 12,4 15,16'
states stop 20x20 -stroke none -draw 'rectangle 5,5 15,15'
states record2 20x20 -stroke none -draw 'circle 10,10 10,4'
states forward 20x20 -stroke none -draw 'polygon 3,5 3,15 10,10' -draw 'polygon 10,5 10,15 17,10'
states backward 20x20 -stroke none -draw 'polygon 17,5 17,15 10,10' -draw 'polygon 10,5 10,15 3,10'
states step-forward 20x20 -stroke none -draw 'polygon 5,5 5,15 13,10' -draw 'rectangle 14,5 16,15'
states step-backward 20x20 -stroke none -draw 'polygon 15,5 15,15 7,10' -draw 'rectangle 4,5 6,15'
states loop 20x20 -fill none -strokewidth 2 -draw 'roundrectangle 3,5 17,15 4,4'
states plus 20x20 -strokewidth 2 -draw 'line 4,10 16,10' -draw 'line 10,4 10,16'
states trash 20x20 -stroke none -draw 'rectangle 6,7 14,17' -draw 'rectangle 4,4 16,5'
states mark-in 20x20 -stroke none -draw 'rectangle 5,4 7,16' -draw 'polygon 8,10 15,5 15,15'
states mark-out 20x20 -stroke none -draw 'rectangle 13,4 15,16' -draw 'polygon 12,10 5,5 5,15'
# Timeline: the marks, the play-head and the bar stretched over the marked area.
mk 11x22 $S/timeline-inpoint.png -fill '#8a8a8a' -draw 'rectangle 2,1 4,20' -draw 'rectangle 2,1 9,3' -draw 'rectangle 2,18 9,20'
mk 11x22 $S/timeline-outpoint.png -fill '#8a8a8a' -draw 'rectangle 6,1 8,20' -draw 'rectangle 1,1 8,3' -draw 'rectangle 1,18 8,20'
mk 16x36 $S/timeline-handle.png -fill '#ddba07' -stroke '#1a1a1a' -draw 'roundrectangle 5,1 10,34 2,2'
convert -size 63x8 xc:'#ddba07' -alpha set $S/timeline-active-area.png
glyph tape T; glyph camera C; glyph inpoint I; glyph outpoint O; glyph pencil P
glyph capture '●'; glyph playback '▶'; glyph output '▮'; glyph info i; glyph gear '⚙'

# Media kinds of the bin's items, present and offline (dimmed, struck through).
kind() { # name draw-args, "C" standing for the colour
  local n=$1; shift
  mk 16x16 $S/$n.png -fill '#cecece' -stroke '#cecece' "${@//C/#cecece}"
  mk 16x16 $S/$n-offline.png -fill '#5e5e5e' -stroke '#5e5e5e' "${@//C/#5e5e5e}" \
    -stroke '#d23c3c' -strokewidth 2 -draw 'line 2,14 14,2'
}
kind video -fill none -draw 'rectangle 2,3 13,12' -stroke none -draw 'rectangle 4,5 11,10'
kind audio-video -fill none -draw 'rectangle 1,2 10,9' -draw 'polyline 8,14 10,11 12,14 14,11'
kind audio -stroke none -draw 'polygon 2,6 5,6 9,2 9,14 5,10 2,10' -fill none -stroke C -draw 'arc 8,4 14,12 -60,60'
kind edl -stroke none -draw 'rectangle 2,3 13,4' -draw 'rectangle 2,7 13,8' -draw 'rectangle 2,11 10,12'
kind still-image -fill none -draw 'rectangle 1,2 14,13' -stroke none -fill C -draw 'polygon 3,12 7,6 10,10 12,8 13,12'
kind unknown -stroke none -font DejaVu-Sans-Bold -pointsize 13 -gravity center -annotate +0+0 '?'

# 16 by 16 icons of the dark and grey sheets.
M=media
for n in checkbox checkbox-checked radio radio-checked arrow-up arrow-down arrow-right search; do
  cp $S/$n.png $M/$n.png
done
cp $M/arrow-up.png $M/sort-up.png; cp $M/arrow-down.png $M/sort-down.png
convert -size 64x64 xc:none -fill '#ddba07' -draw 'circle 32,32 32,4' $M/logo.png
convert -size 128x128 xc:none -fill '#ddba07' -draw 'circle 64,64 64,8' $M/logo-large.png
# The maker's logos: on light backgrounds, and for black ones.
convert -size 120x40 xc:none -font DejaVu-Sans-Bold -pointsize 30 -fill '#1e1e1e' -gravity center -annotate +0+0 'Vyx' $M/vyxlogo.png
convert -size 120x40 xc:none -font DejaVu-Sans-Bold -pointsize 30 -fill '#f0f0f0' -gravity center -annotate +0+0 'Vyx' $M/vyxlogo_for_on_black.png
