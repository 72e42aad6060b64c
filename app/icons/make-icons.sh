#!/bin/sh
# Draws the application icon (a DNA strand with the SNP in the middle and the four
# primers of a tetra-primer ARMS-PCR set) at 256 x 256 and scales it to the
# freedesktop hicolor sizes. Needs ImageMagick 6. Run from this folder; the PNGs
# it writes are committed so that the build needs no image tools.
set -eu

# right-pointing arrow: bar from x1 to x2 at height y, head ending at x2
arrow_right() { echo "polygon $1,$(($3-7)) $(($2-22)),$(($3-7)) $(($2-22)),$(($3-16)) $2,$3 $(($2-22)),$(($3+16)) $(($2-22)),$(($3+7)) $1,$(($3+7))"; }
# left-pointing arrow: bar from x2 back to x1 at height y, head ending at x1
arrow_left() { echo "polygon $2,$(($3-7)) $(($1+22)),$(($3-7)) $(($1+22)),$(($3-16)) $1,$3 $(($1+22)),$(($3+16)) $(($1+22)),$(($3+7)) $2,$(($3+7))"; }

convert -size 256x256 xc:none \
    -fill '#1d5c7a' -stroke '#0f3547' -strokewidth 6 -draw 'roundrectangle 6,6 249,249 44,44' \
    -stroke none -fill '#e8f1f5' -draw 'rectangle 26,118 230,126' -draw 'rectangle 26,134 230,142' \
    -fill '#f5b700' -stroke '#0f3547' -strokewidth 4 -draw 'circle 128,130 128,108' \
    -stroke none -fill '#9be15d' -draw "$(arrow_right 26 96 70)" -draw "$(arrow_right 58 116 96)" \
    -fill '#ff8a65' -draw "$(arrow_left 140 198 164)" -draw "$(arrow_left 160 230 190)" \
    -strip zelnor-256.png

for size in 16 22 24 32 48 64 128; do
    convert zelnor-256.png -filter Lanczos -resize ${size}x${size} -strip zelnor-${size}.png
done
