#!/usr/bin/env bash
# Location XML files (descriptions, object definitions, walk-area polygons, walk
# grids) go into "general" as they are: locations/<L>/*.xml -> "locations/<L>/".
# The compiled location scripts come from their own recipe.
set -euo pipefail
shopt -s nullglob
for folder in "$SRC"/locations/*/; do
  location=$(basename "$folder")
  files=("$folder"*.xml)
  [ ${#files[@]} -eq 0 ] && continue
  mkdir -p "$STAGE/general/locations/$location"
  cp "${files[@]}" "$STAGE/general/locations/$location/"
done
