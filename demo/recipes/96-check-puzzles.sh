#!/usr/bin/env bash
# Checks the puzzles' data with the engine's own set-ups, on archives packed
# from the staging tree as it stands after the other recipes:
#   - the telegram "telegram_oskavendrill" gets a cipher without the draw's
#     fallback (every letter stands for another, so the message can be solved
#     and saved guesses keep their meaning);
#   - every tile picture and text of the cuneform puzzle exists for the
#     reading table "scene_00_map_velmo_closeup".
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$KZ8DATA" pack "$work/general.kz8a" "$STAGE/general"
"$KZ8DATA" pack "$work/graphics.kz8a" "$STAGE/graphics"

"$KZ8DATA" cipher "$work/" telegram_oskavendrill > "$work/cipher.txt"
if ! grep -q "^draw: ends without the fallback" "$work/cipher.txt"; then
  cat "$work/cipher.txt" >&2
  echo "96-check-puzzles.sh: the telegram's cipher needs the draw's fallback" >&2
  exit 1
fi
"$KZ8DATA" cuneform "$work/" scene_00_map_velmo_closeup > /dev/null
