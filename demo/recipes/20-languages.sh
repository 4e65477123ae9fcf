#!/usr/bin/env bash
# Text tables: languages/<language>.tsv -> "languages/<language>.txa".
set -euo pipefail
mkdir -p "$STAGE/general/languages"
for source in "$SRC"/languages/*.tsv; do
  name=$(basename "$source" .tsv)
  "$KZ8DATA" text "$source" "$STAGE/general/languages/$name.txa"
done
