#!/bin/sh
# Draws the program's icon for the desktop menu (a person in front of a record card, as in the about
# box) at 256 x 256 and scales it down to the other hicolor sizes. Run from this folder; the PNGs are
# kept in the repository so that building the package needs no ImageMagick.
set -e
convert -size 256x256 xc:none -strokewidth 8 -fill '#1565c0' -stroke '#0d47a1' \
  -draw "roundrectangle 16,32 239,223 24,24" -fill white -stroke none \
  -draw "circle 88,104 88,72" -draw "ellipse 88,186 48,36 180,360" \
  -draw "roundrectangle 150,86 218,100 6,6" -draw "roundrectangle 150,122 218,136 6,6" \
  -draw "roundrectangle 150,158 200,172 6,6" -define png:exclude-chunks=date,time 256.png
for n in 16 22 24 32 48 64 128; do
  convert 256.png -filter Lanczos -resize ${n}x${n} -define png:exclude-chunks=date,time $n.png
done
