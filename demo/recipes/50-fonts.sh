#!/usr/bin/env bash
# Bitmap fonts: fonts/fonts.tsv -> "graphics/common/fonts/<name>.xml" and
# "<name>_0.tex" in the graphics archive.
set -euo pipefail
faces=/usr/share/fonts/truetype/dejavu
out="$STAGE/graphics/graphics/common/fonts"
mkdir -p "$out"
while IFS=$'\t' read -r name face fallback size outline ids; do
  case "$name" in ''|'#'*) continue ;; esac
  if [ ! -f "$faces/$face" ]; then
    echo "50-fonts: $face is not installed (fonts-dejavu-extra); $name uses $fallback" >&2
    face=$fallback
  fi
  "$KZ8DATA" font --outline "$outline" "$faces/$face" "$size" "$out/$name"
done < "$SRC/fonts/fonts.tsv"
