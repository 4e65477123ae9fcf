#!/usr/bin/env bash
# The inventory's pictures, drawn with `kz8-data image` and stored as
# texture-page animations:
#   graphics/1280x720/icons/<name>  every demo/icons/*.recipe but the
#                     achievement icons (79-achievement-icons.sh): the items,
#                     the speech subjects, the handsets, the contact cards and
#                     "missing_icon", whose 96-px width is the modern cell
#   graphics/1280x720/ui/creased_menu_pieces  the modern panel's paper frame,
#                     nine 96 x 96 pieces (0 BL, 1 BR, 2 TL, 3 TR corners,
#                     4 bottom, 5 top, 6 left, 7 right edges, 8 plain paper
#                     that lends its height); it replaces the start-up
#                     recipe's single sheet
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
# a darker rim, placed so that only its outer sides fall inside the cell.
piece() {
  local n=$1 x=$2 y=$3 w=$4 h=$5
  {
    echo "size 96 96"
    echo "roundrect $x $y $w $h 16 B8A888"
    echo "roundrect $((x + 3)) $((y + 3)) $((w - 6)) $((h - 6)) 14 F6EBD0"
    echo "noise $((n + 21)) 0.07"
    # a crease across each piece, so the paper reads as folded
    echo "line 0 $((30 + n * 5)) 96 $((26 + n * 5)) 1 E2D4B4"
  } > "$work/piece$n.recipe"
  "$KZ8DATA" image "$work/piece$n.recipe" "$work/piece$n.png"
}
piece 0 6 -60 150 150    # bottom-left corner
piece 1 -60 -60 150 150  # bottom-right corner
piece 2 6 6 150 150      # top-left corner
piece 3 -60 6 150 150    # top-right corner
piece 4 -60 -60 216 150  # bottom edge
piece 5 -60 6 216 150    # top edge
piece 6 6 -60 150 216    # left edge
piece 7 -60 -60 150 216  # right edge
piece 8 -60 -60 216 216  # plain paper
"$KZ8DATA" anim pages "$graphics/ui/creased_menu_pieces" "$work"/piece{0..8}.png
