#!/usr/bin/env bash
# Checks that every source folder under src/ includes only headers of its own
# layer and the layers below it. Prints "file:line: ..." for each include that
# points upward, or that names a header which does not exist, and exits 1.
#
#   engine                   life cycle, splash, process entry
#   ui  menus  saves         in-game interface, menus, saved games
#   script  world            script machine and scenes; the world model
#   audio  video             sound; the video library (which may use sound)
#   graphics                 animations, sprites, fonts, caches, fader
#   system                   platform and renderer
#   core                     errors, data, settings, text, folders
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [core]="core"
  [system]="core system"
  [graphics]="core system graphics"
  [audio]="core system graphics audio"
  [video]="core system graphics audio video"
  [script]="core system graphics audio video script world"
  [world]="core system graphics audio video script world"
  [ui]="core system graphics audio video script world ui menus saves"
  [menus]="core system graphics audio video script world ui menus saves"
  [saves]="core system graphics audio video script world ui menus saves"
  [engine]="core system graphics audio video script world ui menus saves engine"
)

failures=0
checked=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+x}" ]; then
    echo "src/$folder: folder has no layer (add it to scripts/check-layers.sh)"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r file line text; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<< "$text")
    target=${header%%/*}
    if [ "$target" = "$header" ]; then
      echo "$file:$line: include \"$header\" has no folder (write it as \"<folder>/$header\")"
      failures=$((failures + 1))
      continue
    fi
    if [ ! -f "src/$header" ]; then
      echo "$file:$line: include \"$header\" names no header under src/"
      failures=$((failures + 1))
      continue
    fi
    checked=$((checked + 1))
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$file:$line: src/$folder includes \"$header\" from a higher layer"
      failures=$((failures + 1))
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir"*.cpp "$dir"*.h 2>/dev/null || true)
done

# A check that found nothing to check proves nothing.
if [ "$checked" -lt 100 ]; then
  echo "layer check: only $checked includes found under src/; is the tree there?"
  exit 1
fi
if [ "$failures" -ne 0 ]; then
  echo "layer check: $failures include(s) break the layering"
  exit 1
fi
echo "layer check: $checked includes follow the layers"
