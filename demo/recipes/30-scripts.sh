#!/usr/bin/env bash
# Compiled scripts: globals/*.kasm -> "globals/compiled.kessa" and every
# locations/<L>/*.kasm -> "locations/<L>/compiled.kessa", each with its
# ".funct" function list and ".funct.xml" names. A folder's script.kasm comes
# first (it opens the function table); the folder's other .kasm files follow in
# name order, so each part of the story keeps its scenes in a file of its own.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Joins a folder's sources into one assembly file named after the folder.
join_sources() {
  local folder=$1 out=$2
  cat "$folder/script.kasm" > "$out"
  for part in "$folder"/*.kasm; do
    [ "$(basename "$part")" = script.kasm ] && continue
    printf '\n; ---- %s ----\n' "$(basename "$part")" >> "$out"
    cat "$part" >> "$out"
  done
}

join_sources "$SRC/globals" "$work/globals.kasm"
"$KZ8DATA" script -o "$STAGE/general/globals" "$work/globals.kasm"
for folder in "$SRC"/locations/*/; do
  [ -e "$folder/script.kasm" ] || continue
  location=$(basename "$folder")
  join_sources "$folder" "$work/$location.kasm"
  "$KZ8DATA" script -o "$STAGE/general/locations/$location" "$work/$location.kasm"
done
