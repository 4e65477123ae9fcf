#!/usr/bin/env bash
# The achievement banners' icons: each demo/icons/ach_*.recipe is drawn with
# `kz8-data image` and stored as an RTEX texture "graphics/1280x720/icons/ach_*".
set -euo pipefail
shopt -s nullglob

icons="$STAGE/graphics/graphics/1280x720/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$icons"

for recipe in "$SRC"/icons/ach_*.recipe; do
  name=$(basename "$recipe" .recipe)
  "$KZ8DATA" image "$recipe" "$work/$name.png"
  "$KZ8DATA" texture "$work/$name.png" "$icons/$name.tex"
done
