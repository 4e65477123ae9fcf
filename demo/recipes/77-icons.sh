#!/usr/bin/env bash
# The inventory's pictures, drawn with `kz8-data image` and stored as
# texture-page animations:
#   graphics/1280x720/icons/<name>  every demo/icons/*.recipe but the
#                     achievement icons (79-achievement-icons.sh): the items,
#                     the speech subjects, the handsets, the contact cards and
#                     "missing_icon", whose 96-px width is the modern cell
#   graphics/1280x720/ui/creased_menu_pieces  the modern panel's paper frame,
#                     nine pieces of one 96-px cell, trimmed to a paper band
#                     30 px wide (0 BL, 1 BR, 2 TL, 3 TR corners, 4 bottom,
#                     5 top, 6 left, 7 right edges, 8 a band that lends its
#                     height); it replaces the start-up recipe's single sheet
set -euo pipefail
shopt -s nullglob

graphics="$STAGE/graphics/graphics/1280x720"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$graphics/icons" "$graphics/ui"

for recipe in "$SRC"/icons/*.recipe; do
  name=$(basename "$recipe" .recipe)
  case "$name" in ach_*) continue ;; esac
  "$KZ8DATA" image "$recipe" "$work/$name.png"
  "$KZ8DATA" anim pages "$graphics/icons/$name" "$work/$name.png"
done

# piece N X Y W H: one frame piece, a sheet of paper with rounded corners and
# a darker rim, placed so that only a band RIM pixels wide along the side that
# faces the panel's cells falls inside the piece. The engine puts the pieces a
# whole cell outside the cells, but the cells stand only half the back button
# (32 px) above the screen's bottom edge, and a nested speech level 0.8 of a
# cell below its top edge: the trimmed pieces (transparent borders cropped,
# offsets kept) reach no further than the band, so the frame stays on screen.
# The paper is flat: texture or creases would not run on from piece to piece.
RIM=30
piece() {
  local n=$1 x=$2 y=$3 w=$4 h=$5
  {
    echo "size 96 96"
    echo "roundrect $x $y $w $h 10 B8A888"
    echo "roundrect $((x + 3)) $((y + 3)) $((w - 6)) $((h - 6)) 8 F6EBD0"
  } > "$work/piece$n.recipe"
  "$KZ8DATA" image "$work/piece$n.recipe" "$work/piece$n.png"
}
in=$((96 - RIM))      # where the band begins on a top or left piece
span=$((RIM + 60))    # the band and what runs on past the piece's inner side
piece 0 $in -60 $span $span    # bottom-left corner
piece 1 -60 -60 $span $span    # bottom-right corner
piece 2 $in $in $span $span    # top-left corner
piece 3 -60 $in $span $span    # top-right corner
piece 4 -60 -60 216 $span      # bottom edge
piece 5 -60 $in 216 $span      # top edge
piece 6 $in -60 $span 216      # left edge
piece 7 -60 -60 $span 216      # right edge
piece 8 -60 $in 216 $span      # the band's height (a top edge, never drawn)
"$KZ8DATA" anim pages --trim "$graphics/ui/creased_menu_pieces" "$work"/piece{0..8}.png
