#!/bin/sh
# Draws the toolbar pictures (32 x 32, transparent) with ImageMagick. Run from this folder; the PNGs
# are kept in the repository so that building needs no ImageMagick.
set -e
base="-size 32x32 xc:none -strokewidth 1.5"

# 1 address book: a bound book with a person on its cover
convert $base -fill '#2e7d32' -stroke '#1b5e20' -draw "roundrectangle 6,3 27,29 2,2" \
  -fill '#a5d6a7' -stroke none -draw "rectangle 8,3 9,29" \
  -fill white -draw "circle 18,12 18,8" -draw "ellipse 18,22 6,4 180,360" addbook.png
# 2 backup: a database drum with an arrow
convert $base -fill '#90a4ae' -stroke '#455a64' -draw "rectangle 5,8 21,26" \
  -draw "ellipse 13,26 8,3 0,180" -fill '#cfd8dc' -draw "ellipse 13,8 8,3 0,360" \
  -stroke '#1565c0' -strokewidth 3 -draw "line 24,10 24,24" -fill '#1565c0' -stroke none \
  -draw "polygon 19,22 29,22 24,29" backup.png
# 3 statistics: a bar chart
convert $base -stroke '#37474f' -draw "line 4,28 29,28" -draw "line 4,4 4,28" -stroke none \
  -fill '#e53935' -draw "rectangle 7,16 11,27" -fill '#fb8c00' -draw "rectangle 14,9 18,27" \
  -fill '#1e88e5' -draw "rectangle 21,13 25,27" stats.png
# 4 log: a sheet with lines
convert $base -fill white -stroke '#546e7a' -draw "polygon 7,3 21,3 26,8 26,29 7,29" \
  -stroke '#1e88e5' -draw "line 10,11 23,11" -draw "line 10,16 23,16" -draw "line 10,21 23,21" \
  -draw "line 10,25 18,25" log.png
# 5 records: a folder with a person
convert $base -fill '#ffb300' -stroke '#e65100' -draw "polygon 3,8 12,8 14,11 29,11 29,27 3,27" \
  -fill '#1565c0' -stroke none -draw "circle 16,16 16,13" -draw "ellipse 16,25 6,4 180,360" records.png
# 6 basic data: a bulleted list
convert $base -fill '#eceff1' -stroke '#607d8b' -draw "rectangle 4,4 28,28" -stroke none \
  -fill '#43a047' -draw "circle 9,10 9,8" -draw "circle 9,16 9,14" -draw "circle 9,22 9,20" \
  -stroke '#37474f' -draw "line 13,10 25,10" -draw "line 13,16 25,16" -draw "line 13,22 25,22" lists.png
# 7 query: a magnifying glass
convert $base -fill '#bbdefb' -stroke '#0d47a1' -strokewidth 3 -draw "circle 13,13 13,5" \
  -strokewidth 5 -draw "line 19,19 27,27" query.png
# 8 help: a question mark in a circle
convert $base -fill '#1e88e5' -stroke '#0d47a1' -draw "circle 16,16 16,2" -fill white -stroke none \
  -font DejaVu-Sans-Bold -pointsize 22 -gravity center -annotate +0+1 "?" help.png
# 13 about: an "i" in a circle
convert $base -fill '#43a047' -stroke '#1b5e20' -draw "circle 16,16 16,2" -fill white -stroke none \
  -font DejaVu-Serif-Bold -pointsize 22 -gravity center -annotate +0+1 "i" about.png
# the program: a person in front of a card
convert -size 64x64 xc:none -strokewidth 2 -fill '#1565c0' -stroke '#0d47a1' -draw "roundrectangle 4,8 59,55 6,6" \
  -fill white -stroke none -draw "circle 22,26 22,18" -draw "ellipse 22,46 12,9 180,360" \
  -draw "rectangle 38,22 54,25" -draw "rectangle 38,31 54,34" -draw "rectangle 38,40 50,43" program.png
