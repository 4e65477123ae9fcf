#!/usr/bin/env bash
# The inventory's pictures, drawn with `kz8-data image` and stored as
# texture-page animations:
#   graphics/1280x720/icons/<name>  every demo/icons/*.recipe but the
#                     achievement icons (79-achievement-icons.sh): the items,
#                     the speech subjects, the handsets, the contact cards and
#                     "missing_icon", whose 96-px width is the modern cell
#   graphics/1280x720/ui/creased_menu_pieces  the modern panel's paper,
#                     nine pieces each drawn a cell outside the 96-px cells,
#                     trimmed to a paper band 30 px wide there (0 BL, 1 BR,
#                     2 TL, 3 TR corners, 4 bottom, 5 top, 6 left, 7 right
#                     edges, 8 a band that lends its height); the top and
#                     bottom edges also cover the cells' first and last rows.
#                     It replaces the start-up recipe's single sheet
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

# The panel's paper: nine pieces, each drawn by the engine a whole cell outside
# the cells, one cell per piece. But the cells stand only half the back button
# (32 px) above the screen's bottom edge, and a nested speech level 0.8 of a
# cell below its top edge: outside the cells a piece's paper is a band RIM
# pixels wide along the side that faces the cells, so the frame stays on
# screen. The top edge's paper runs on down over the first row of cells and
# the bottom edge's up over the last: the paper lies under the icons and hides
# the scene (the engine's own backdrop is a thin wash, through which a cat
# behind the panel reads as an item). Each piece is drawn on three cells, one
# above the other, its own in the middle (the frames' offset -96 puts it where
# the engine draws it); trimming crops the transparent rest, offsets kept.
#
# piece N X0 Y0 X1 Y1 EDGES: the paper of frame N over (X0, Y0)-(X1, Y1) of
# its own cell, with a darker rim and rounded corners along EDGES, the sides
# (of l, t, r, b) that are the panel's outside; the other sides run on into
# the next piece. The paper is flat: texture or creases would not run on from
# piece to piece.
RIM=30
piece() {
  awk -v X0="$2" -v Y0="$(($3 + 96))" -v X1="$4" -v Y1="$(($5 + 96))" -v EDGES="$6" '
    # The rectangle as a polygon, its corners between two rim sides rounded.
    function paper(inset, radius, colour,    x0, y0, x1, y1, out) {
      x0 = X0 + (EDGES ~ /l/ ? inset : 0); x1 = X1 - (EDGES ~ /r/ ? inset : 0)
      y0 = Y0 + (EDGES ~ /t/ ? inset : 0); y1 = Y1 - (EDGES ~ /b/ ? inset : 0)
      out = corner(x0, y0, EDGES ~ /l/ && EDGES ~ /t/, radius, 180)
      out = out corner(x1, y0, EDGES ~ /r/ && EDGES ~ /t/, radius, 270)
      out = out corner(x1, y1, EDGES ~ /r/ && EDGES ~ /b/, radius, 0)
      out = out corner(x0, y1, EDGES ~ /l/ && EDGES ~ /b/, radius, 90)
      print "polygon " colour out
    }
    # A corner point, or a quarter circle from the angle a0 (degrees, y down).
    function corner(x, y, round, r, a0,    cx, cy, k, a, out) {
      if (!round) return " " x " " y
      cx = x + (a0 == 180 || a0 == 90 ? r : -r); cy = y + (a0 == 180 || a0 == 270 ? r : -r)
      out = ""
      for (k = 0; k <= 6; ++k) {
        a = (a0 + 15 * k) * 3.14159265358979 / 180
        out = out sprintf(" %.2f %.2f", cx + r * cos(a), cy + r * sin(a))
      }
      return out
    }
    BEGIN { print "size 96 288"; paper(0, 10, "B8A888"); paper(3, 8, "F6EBD0") }
  ' > "$work/piece$1.recipe"
  "$KZ8DATA" image "$work/piece$1.recipe" "$work/piece$1.png"
}
in=$((96 - RIM))      # where the band begins on a top or left piece
piece 0 $in 0 96 $RIM lb      # bottom-left corner
piece 1 0 0 $RIM $RIM rb      # bottom-right corner
piece 2 $in $in 96 96 lt      # top-left corner
piece 3 0 $in $RIM 96 rt      # top-right corner
piece 4 0 -96 96 $RIM b       # bottom edge, up over the last row
piece 5 0 $in 96 192 t        # top edge, down over the first row
piece 6 $in 0 96 96 l         # left edge
piece 7 0 0 $RIM 96 r         # right edge
piece 8 0 $in 96 96 t         # the band's height (a top edge, never drawn)
"$KZ8DATA" anim pages --trim --offset 0,-96 "$graphics/ui/creased_menu_pieces" "$work"/piece{0..8}.png
