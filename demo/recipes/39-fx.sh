#!/usr/bin/env bash
# The drop shadows' shapes under "graphics/WxH/fx/" for every render size the
# demo ships: "foot_shadow_default" (the shape a light uses unless its
# "feetShape" names another) and "foot_shadow_soft" (the moon's), drawn by
# pictures/fx/foot_shadow.awk in reference units and scaled to each size.
set -euo pipefail

resolutions=(1280x720)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for resolution in "${resolutions[@]}"; do
  width=${resolution%x*}
  out="$STAGE/graphics/graphics/$resolution/fx"
  mkdir -p "$out"
  for shape in default soft; do
    awk -v SHAPE="$shape" -f "$SRC/pictures/shapes.awk" -f "$SRC/pictures/fx/foot_shadow.awk" > "$work/$shape.world"
    awk -v S="$width/1920" -f "$SRC/pictures/world.awk" "$work/$shape.world" > "$work/$shape.recipe"
    "$KZ8DATA" image "$work/$shape.recipe" "$work/$shape.png"
    "$KZ8DATA" texture "$work/$shape.png" "$out/foot_shadow_$shape.tex"
  done
done
