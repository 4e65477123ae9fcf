#!/usr/bin/env bash
# What start-up shows and preloads: the splash logo and its loading animation,
# the interface sprites and the window icon "icon.bmp" beside the archives.
# The player characters' direction packs and blink packs, which start-up also
# preloads, come from 72-megaset.sh.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
splash="$STAGE/graphics/graphics/common/splash"
graphics="$STAGE/graphics/graphics/1280x720"
mkdir -p "$splash" "$graphics/ui"

draw() {  # draw RECIPE OUT.png
  "$KZ8DATA" image "$1" "$2"
}

# --- splash ------------------------------------------------------------------
draw "$SRC/boot/logo.recipe" "$work/logo.png"
"$KZ8DATA" texture "$work/logo.png" "$splash/logo.tex"

# The loading animation: eight frames of a dot running round a ring.
dots=(
  "40 8" "62 18" "72 40" "62 62" "40 72" "18 62" "8 40" "18 18"
)
frames=()
for i in "${!dots[@]}"; do
  cat > "$work/loading$i.recipe" <<RECIPE
size 80 80
ring 40 40 32 32 3 F6EBD080
ellipse ${dots[$i]} 7 7 FFC870
RECIPE
  draw "$work/loading$i.recipe" "$work/loading$i.png"
  frames+=("$work/loading$i.png")
done
"$KZ8DATA" anim pages "$splash/loading" "${frames[@]}"

# --- interface sprites -------------------------------------------------------
for name in cogs eye hotspot mouth creased_menu_pieces; do
  draw "$SRC/boot/$name.recipe" "$work/$name.png"
  "$KZ8DATA" anim pages "$graphics/ui/$name" "$work/$name.png"
done

# --- window icon ---------------------------------------------------------------
draw "$SRC/boot/icon.recipe" "$work/icon.png"
"$KZ8DATA" bmp "$work/icon.png" "$OUT/icon.bmp"
