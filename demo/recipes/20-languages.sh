#!/usr/bin/env bash
# Text tables: languages/<language>.tsv, followed by the files of the folder
# languages/<language>/ (each part of the story keeps its texts in one) in name
# order -> "languages/<language>.txa".
set -euo pipefail
shopt -s nullglob
mkdir -p "$STAGE/general/languages"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for source in "$SRC"/languages/*.tsv; do
  name=$(basename "$source" .tsv)
  cat "$source" "$SRC/languages/$name"/*.tsv > "$work/$name.tsv"
  "$KZ8DATA" text "$work/$name.tsv" "$STAGE/general/languages/$name.txa"
done
