#!/usr/bin/env bash
# Compiled scripts: globals/script.kasm -> "globals/compiled.kessa" and every
# locations/<L>/script.kasm -> "locations/<L>/compiled.kessa", each with its
# ".funct" function list and ".funct.xml" names.
set -euo pipefail
"$KZ8DATA" script -o "$STAGE/general/globals" "$SRC/globals/script.kasm"
for source in "$SRC"/locations/*/script.kasm; do
  [ -e "$source" ] || continue
  location=$(basename "$(dirname "$source")")
  "$KZ8DATA" script -o "$STAGE/general/locations/$location" "$source"
done
