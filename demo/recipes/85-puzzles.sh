#!/usr/bin/env bash
# The puzzles' pictures under "graphics/1280x720/":
#   location/scene_00_map_velmo_closeup/animation/cune_<word>
#       the cuneform tiles, 64 x 64 (the engine takes the tile size from the
#       first one): a clay square with the word's wedges from
#       puzzles/cune_signs.txt
#   temp/scale
#       the scale-line editor's figure at the player's feet: a 32 x 128 rod
#       with a mark every 16 pixels, its foot at the bottom
set -euo pipefail

out="$STAGE/graphics/graphics/1280x720"
tiles="$out/location/scene_00_map_velmo_closeup/animation"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$tiles" "$out/temp"

# wedge X Y DIRECTION: a triangular wedge with its head at (X, Y).
wedge() {
  local x=$1 y=$2 d=$3
  case "$d" in
    h) echo "polygon 3A2A1EFF $x $((y - 6)) $((x + 14)) $y $x $((y + 6))"
       echo "line $((x + 14)) $y $((x + 20)) $y 2 3A2A1EFF" ;;
    v) echo "polygon 3A2A1EFF $((x - 6)) $y $((x + 6)) $y $x $((y + 14))"
       echo "line $x $((y + 14)) $x $((y + 20)) 2 3A2A1EFF" ;;
    d) echo "polygon 3A2A1EFF $x $((y + 8)) $((x + 8)) $y $((x + 14)) $((y + 14))"
       echo "line $((x + 14)) $((y + 14)) $((x + 19)) $((y + 19)) 2 3A2A1EFF" ;;
    *) echo "85-puzzles.sh: unknown wedge direction $d" >&2; exit 1 ;;
  esac
}

while IFS=$'\t' read -r word wedges; do
  [ -z "$word" ] || [ "${word:0:1}" = "#" ] && continue
  {
    echo "size 64 64"
    echo "roundrect 1 1 62 62 6 B89A72FF"
    echo "roundrect 4 4 56 56 5 C9AD86FF"
    for w in $wedges; do
      IFS=, read -r x y d <<< "$w"
      wedge "$x" "$y" "$d"
    done
    echo "noise $((${#word} * 7)) 0.08"
  } > "$work/$word.recipe"
  "$KZ8DATA" image "$work/$word.recipe" "$work/$word.png"
  "$KZ8DATA" anim pages "$tiles/cune_$word" "$work/$word.png"
done < "$SRC/puzzles/cune_signs.txt"

{
  echo "size 32 128"
  echo "rect 14 0 4 128 E0E040FF"
  for y in 0 16 32 48 64 80 96 112; do echo "rect 6 $y 20 2 E0E040FF"; done
  echo "rect 0 124 32 4 FF4040FF"
} > "$work/scale.recipe"
"$KZ8DATA" image "$work/scale.recipe" "$work/scale.png"
"$KZ8DATA" anim pages "$out/temp/scale" "$work/scale.png"
