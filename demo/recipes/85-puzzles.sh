#!/usr/bin/env bash
# The puzzles' pictures under "graphics/1280x720/":
#   location/scene_00_map_velmo_closeup/animation/cune_<word>
#       the cuneform tiles, 64 x 64 (the engine takes the tile size from the
#       first one): a clay square with the word's sign from
#       puzzles/cune_signs.txt (pictures/scene_00_map_velmo_closeup/cune_tile.awk)
#   temp/scale
#       the scale-line editor's figure at the player's feet: a 32 x 128 rod
#       with a mark every 16 pixels, its foot at the bottom
set -euo pipefail

out="$STAGE/graphics/graphics/1280x720"
tiles="$out/location/scene_00_map_velmo_closeup/animation"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$tiles" "$out/temp"

pictures="$SRC/pictures"
G=scene_00_map_velmo_closeup
words=$(awk -F '\t' '!/^[ \t]*(#|$)/ { print $1 }' "$SRC/puzzles/cune_signs.txt")
for word in $words; do
  awk -v WORD="$word" -v SIGNS="$SRC/puzzles/cune_signs.txt" -f "$pictures/shapes.awk" \
    -f "$pictures/$G/signs.awk" -f "$pictures/$G/cune_tile.awk" > "$work/$word.recipe"
  "$KZ8DATA" image "$work/$word.recipe" "$work/$word.png"
  "$KZ8DATA" anim pages "$tiles/cune_$word" "$work/$word.png"
done

{
  echo "size 32 128"
  echo "rect 14 0 4 128 E0E040FF"
  for y in 0 16 32 48 64 80 96 112; do echo "rect 6 $y 20 2 E0E040FF"; done
  echo "rect 0 124 32 4 FF4040FF"
} > "$work/scale.recipe"
"$KZ8DATA" image "$work/scale.recipe" "$work/scale.png"
"$KZ8DATA" anim pages "$out/temp/scale" "$work/scale.png"
