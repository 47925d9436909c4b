#!/bin/bash
# Draws the block diagram's pictures. Run from this folder; the PNGs are kept in git.
# Box pictures keep a 7-pixel clear margin left and right: connectors end there.
set -e
mk() { /usr/bin/convert -size "$1" xc:none "${@:3}" -depth 8 -strip "PNG32:$2"; }

# State tints: normal, converted (_s), offline or mismatch (_c), not in use (_d).
tint() { case $1 in "") echo '#4893bd';; _s) echo '#94d09a';; _c) echo '#a55050';; _d) echo '#646464';; esac; }
body='#2b3036'; edge='#5d6c78'

for st in "" _s _c _d; do
  c=$(tint "$st")
  # BNC socket seen from the front.
  mk 45x42 sdi$st.png -fill $body -stroke $edge -strokewidth 2 -draw 'roundrectangle 7,3 37,38 6,6' \
    -fill none -stroke $c -strokewidth 3 -draw 'circle 22,21 22,10' -fill $c -stroke none -draw 'circle 22,21 22,18'
done
for st in "" _s _c; do
  c=$(tint "$st")
  # HDMI plug face standing upright.
  mk 31x50 hdmi$st.png -fill $body -stroke $edge -strokewidth 2 -draw 'roundrectangle 7,3 23,46 4,4' \
    -fill $c -stroke none -draw 'polygon 11,10 19,10 19,38 15,41 11,38'
  # Three RCA jacks.
  mk 45x44 analog$st.png -fill $body -stroke $edge -strokewidth 2 -draw 'roundrectangle 7,3 37,40 6,6' \
    -fill none -stroke $c -strokewidth 2 -draw 'circle 15,14 15,9' -draw 'circle 29,14 29,9' -draw 'circle 22,30 22,25'
done
for st in "" _c; do
  c=$(tint "$st"); [ -z "$st" ] && c='#c8c8c8'
  # Reference: a sync pulse train; the lower part stays clear for the genlock caption.
  mk 45x42 refin$st.png -fill $body -stroke $edge -strokewidth 2 -draw 'roundrectangle 7,3 37,26 6,6' \
    -fill none -stroke $c -strokewidth 2 -draw 'polyline 11,20 16,20 16,9 20,9 20,20 25,20 25,9 29,9 29,20 33,20'
done

# Converters: plain, down (arrow down) and up (arrow up); the overlay sits in 10,8 38x27.
conv() { mk 58x43 "$1" -fill $body -stroke $edge -strokewidth 2 -draw 'roundrectangle 7,4 50,38 5,5' "${@:2}"; }
conv converter.png
conv converter_down.png -fill '#94d09a' -stroke none -draw 'polygon 52,16 57,16 54,22'
conv converter_up.png -fill '#94d09a' -stroke none -draw 'polygon 52,22 57,22 54,16'

# Frame buffers, one height per family; _c is the offline form.
fb() { # name height
  local h1=$(($2 - 3))
  mk 89x$2 $1.png -fill '#23272b' -stroke $edge -strokewidth 2 -draw "roundrectangle 7,2 81,$h1 7,7"
  mk 89x$2 $1_c.png -fill '#2a2323' -stroke '#805656' -strokewidth 2 -draw "roundrectangle 7,2 81,$h1 7,7"
}
fb fb_p3 160; fb fb_wiv 175; fb fb_p3g 217; fb fb_tulqhd 216; fb fb_quad 314; fb fb_f1 116

# Overlays 38x27: what each conversion does to the picture's shape.
ov() { mk 38x27 "$1" -fill none -stroke '#c8c8c8' -strokewidth 1 "${@:2}"; }
ar='-fill #94d09a -stroke none'
ov down_in.png -draw 'rectangle 2,3 21,23' -draw 'rectangle 25,9 34,17'
ov down_out.png -draw 'rectangle 2,3 21,23' -draw 'rectangle 25,9 34,17' $ar -draw 'polygon 22,13 25,11 25,15'
ov up_in.png -draw 'rectangle 2,9 11,17' -draw 'rectangle 16,3 35,23'
ov up_out.png -draw 'rectangle 2,9 11,17' -draw 'rectangle 16,3 35,23' $ar -draw 'polygon 15,13 12,11 12,15'
ov crossup_in.png -draw 'rectangle 2,7 15,19' -draw 'rectangle 20,3 35,23'
ov crossup_out.png -draw 'rectangle 2,7 15,19' -draw 'rectangle 20,3 35,23' $ar -draw 'polygon 19,13 16,11 16,15'
ov crossdown_in.png -draw 'rectangle 2,3 17,23' -draw 'rectangle 22,7 35,19'
ov crossdown_out.png -draw 'rectangle 2,3 17,23' -draw 'rectangle 22,7 35,19' $ar -draw 'polygon 21,13 18,11 18,15'
ov letterbox_in.png -draw 'rectangle 4,3 33,23' -fill '#c8c8c8' -draw 'rectangle 4,3 33,7' -draw 'rectangle 4,19 33,23'
ov letterbox_out.png -draw 'rectangle 4,3 33,23' -fill '#94d09a' -draw 'rectangle 4,3 33,7' -draw 'rectangle 4,19 33,23'
ov pillarbox_in.png -draw 'rectangle 4,3 33,23' -fill '#c8c8c8' -draw 'rectangle 4,3 9,23' -draw 'rectangle 28,3 33,23'
ov pillarbox_out.png -draw 'rectangle 4,3 33,23' -fill '#94d09a' -draw 'rectangle 4,3 9,23' -draw 'rectangle 28,3 33,23'
ov hcrop_in.png -draw 'rectangle 2,5 35,21' -stroke '#c8c8c8' -draw 'line 9,3 9,23' -draw 'line 28,3 28,23'
ov hcrop_out.png -draw 'rectangle 2,5 35,21' -stroke '#94d09a' -draw 'line 9,3 9,23' -draw 'line 28,3 28,23'
ov vcrop_in.png -draw 'rectangle 8,2 29,24' -stroke '#c8c8c8' -draw 'line 6,7 31,7' -draw 'line 6,19 31,19'
ov vcrop_out.png -draw 'rectangle 8,2 29,24' -stroke '#94d09a' -draw 'line 6,7 31,7' -draw 'line 6,19 31,19'
ov deinterlace.png -draw 'rectangle 3,3 34,23' -draw 'line 6,8 31,8' -draw 'line 6,13 31,13' -draw 'line 6,18 31,18'
for q in 1 2 3 4; do
  x=$(( (q - 1) % 2 * 16 + 3 )); y=$(( (q - 1) / 2 * 11 + 3 ))
  ov quad$q.png -draw 'rectangle 3,3 34,24' -draw 'line 19,3 19,24' -draw 'line 3,14 34,14' \
    -fill '#94d09a' -stroke none -draw "rectangle $x,$y $((x + 15)),$((y + 10))"
done
ov 4kqtr.png -draw 'rectangle 3,3 34,24' -fill '#94d09a' -stroke none -draw 'rectangle 12,9 25,18'
ov pulldown_out.png -draw 'rectangle 2,6 9,20' -draw 'rectangle 11,6 18,20' -draw 'rectangle 20,6 27,20' -draw 'rectangle 29,6 35,20'
ov 4k_half_rate.png -draw 'rectangle 3,3 34,24' -fill '#94d09a' -stroke none -draw 'rectangle 5,5 17,22'

# The diagram's backdrop.
/usr/bin/convert -size 540x210 gradient:'#2a2a2a'-'#222222' -depth 8 -strip PNG24:background.png
