#!/usr/bin/env bash
# The movie player's skip button, drawn with `kz8-data image` from
# demo/ui/skipbutton*.recipe and stored as one-frame texture-page animations
# under "graphics/1280x720/ui/". The button is drawn from its top-left corner,
# so its frame has no centring offsets.
set -euo pipefail

ui="$STAGE/graphics/graphics/1280x720/ui"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$ui"

for name in skipbutton skipbutton_press; do
  "$KZ8DATA" image "$SRC/ui/$name.recipe" "$work/$name.png"
  "$KZ8DATA" anim pages "$ui/$name" "$work/$name.png"
done
