#!/usr/bin/env bash
# The speech boxes' tiles, drawn with `kz8-data image` from the frame lists
# demo/ui/<name>.frames and stored as texture-page animations under
# "graphics/1280x720/ui/":
#   speechbox      12 frames: corners, edges, the tails below and above the box
#                  and the out-of-view box's side tails
#   monologue_box   8 frames: corners and edges, dashed (voiceovers, narrator)
#   jaggedbox       8 frames: the zig-zag border of telephone and sound lines
# A frame list holds "frame N W H [X,Y]" lines, each followed by the drawing
# commands of that frame; X,Y is the frame's offset from where the engine puts
# the tile (only the tail above the speech box has one).
set -euo pipefail

ui="$STAGE/graphics/graphics/1280x720/ui"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$ui"

for name in speechbox monologue_box jaggedbox; do
  awk -v out="$work/$name" '
    /^#/ || NF == 0 { next }
    $1 == "frame" {
      if (file) close(file)
      if ($2 != count) { print "76-ui-speech: frame " $2 " out of order" > "/dev/stderr"; exit 1 }
      file = out "_" sprintf("%02d", count++) ".recipe"
      print "size " $3 " " $4 > file
      print ($5 == "" ? "0,0" : $5) > (out ".offsets")
      next
    }
    { if (!file) { print "76-ui-speech: drawing before the first frame" > "/dev/stderr"; exit 1 }; print > file }
  ' "$SRC/ui/$name.frames"
  frames=()
  for recipe in "$work/$name"_*.recipe; do
    "$KZ8DATA" image "$recipe" "${recipe%.recipe}.png"
    frames+=("${recipe%.recipe}.png")
  done
  "$KZ8DATA" anim pages "$ui/$name" "${frames[@]}"
  # The frame list takes the offsets, one per frame in order.
  awk -v offsets="$work/$name.offsets" '
    /<frame / {
      getline offset < offsets
      split(offset, xy, ",")
      sub(/xOffset="[-0-9]*"/, "xOffset=\"" xy[1] "\"")
      sub(/yOffset="[-0-9]*"/, "yOffset=\"" xy[2] "\"")
    }
    { print }
  ' "$ui/$name.xml" > "$work/$name.xml"
  mv "$work/$name.xml" "$ui/$name.xml"
done
