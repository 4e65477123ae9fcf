#!/usr/bin/env bash
# Menu pictures and the mouse pointer: each demo/menu/<name>.recipe is drawn with
# `kz8-data image` and stored as an RTEX texture under "graphics/1280x720/"; a
# multi-frame button takes its frame list (<name>.xml) along.
set -euo pipefail

graphics="$STAGE/graphics/graphics/1280x720"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$graphics/menu" "$graphics/ui"

# picture RECIPE-NAME DESTINATION (path without ".tex")
picture() {
  "$KZ8DATA" image "$SRC/menu/$1.recipe" "$work/$1.png"
  "$KZ8DATA" texture "$work/$1.png" "$2.tex"
  if [ -f "$SRC/menu/$1.xml" ]; then cp "$SRC/menu/$1.xml" "$2.xml"; fi
}

for name in background logo_english logo_german button_back button_tamsel_inventory button_zarin_inventory; do
  picture "$name" "$graphics/menu/$name"
done
picture pointer "$graphics/ui/pointer"
