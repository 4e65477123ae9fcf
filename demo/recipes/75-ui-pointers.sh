#!/usr/bin/env bash
# The in-game interface's pointer sprites and hotspot ring, drawn with
# `kz8-data image` and stored as texture-page animations under
# "graphics/1280x720/ui/":
#   hand_n ... hand_nw, hand_up, hand_down  the exits' gloved hand bobbing in its
#                                           direction, 4 frames of 48 x 48
#   magnifying_glass  a lens with a travelling glint, 4 frames
#   pickup            an open hand closing, 4 frames
#   grab, cross       one frame each (demo/ui/*.recipe)
#   hotspot           the ring, 8 frames pulsing outwards (the start-up recipe's
#                     single frame is replaced: the interface reads the count)
# Pointers other than "pointer" are centred on the mouse: their frames carry
# offsets of minus half their size. "pointer", "cogs", "eye" and "mouth" come
# from the menu and start-up recipes.
set -euo pipefail

ui="$STAGE/graphics/graphics/1280x720/ui"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$ui"

draw() {  # draw RECIPE OUT.png
  "$KZ8DATA" image "$1" "$2"
}

# --- the hands -------------------------------------------------------------------

# hand_recipe ANGLE BOB STAIRS: the hand of demo/ui/hand.shape turned ANGLE
# degrees clockwise about the centre and moved BOB pixels along its direction;
# STAIRS (up, down or none) adds a small flight of steps in a corner.
hand_recipe() {
  local angle=$1 bob=$2 stairs=$3
  echo "size 48 48"
  awk -v angle="$angle" -v bob="$bob" '
    function turn(x, y,    dx, dy) {
      dx = x - 24; dy = y - 24 - bob
      tx = 24 + dx * c - dy * s
      ty = 24 + dx * s + dy * c
    }
    BEGIN { a = angle * 3.14159265 / 180; c = cos(a); s = sin(a) }
    /^#/ || NF == 0 { next }
    $1 == "disc" {
      turn($4, $5)
      printf "ellipse %.2f %.2f %.2f %.2f %s\n", tx, ty, $6 + 1.5, $6 + 1.5, $3
      printf "ellipse %.2f %.2f %.2f %.2f %s\n", tx, ty, $6, $6, $2
    }
    $1 == "poly" {
      n = 0
      for (i = 4; i < NF; i += 2) { turn($i, $(i + 1)); px[n] = tx; py[n] = ty; n++ }
      line = "polygon " $2
      for (i = 0; i < n; i++) line = line sprintf(" %.2f %.2f", px[i], py[i])
      print line
      for (i = 0; i < n; i++) {
        j = (i + 1) % n
        printf "line %.2f %.2f %.2f %.2f 2 %s\n", px[i], py[i], px[j], py[j], $3
      }
    }
  ' "$SRC/ui/hand.shape"
  case "$stairs" in
    up) echo "polygon 2F8C8A 2 46 2 40 8 40 8 34 14 34 14 46" ;;
    down) echo "polygon 2F8C8A 34 34 40 34 40 40 46 40 46 46 34 46" ;;
  esac
}

bobs=(0 2 4 2)
hand() {  # hand NAME ANGLE STAIRS
  local name=$1 angle=$2 stairs=$3 frames=()
  for f in 0 1 2 3; do
    hand_recipe "$angle" "${bobs[$f]}" "$stairs" > "$work/$name$f.recipe"
    draw "$work/$name$f.recipe" "$work/$name$f.png"
    frames+=("$work/$name$f.png")
  done
  "$KZ8DATA" anim pages --centre "$ui/$name" "${frames[@]}"
}

hand hand_n 0 none
hand hand_ne 45 none
hand hand_e 90 none
hand hand_se 135 none
hand hand_s 180 none
hand hand_sw 225 none
hand hand_w 270 none
hand hand_nw 315 none
hand hand_up 0 up
hand hand_down 180 down

# --- magnifying glass and pickup ------------------------------------------------------

glints=("12 14" "17 12" "23 13" "27 17")
frames=()
for f in 0 1 2 3; do
  cat > "$work/magnifying_glass$f.recipe" <<RECIPE
size 48 48
line 29 29 43 43 8 20303A
line 29 29 42 42 5 5A3B1F
ellipse 20 20 14 14 20303A
ellipse 20 20 12 12 BFE3F0C0
ring 20 20 12 12 4 C9A34A
ellipse ${glints[$f]} 3 2 FFFFFFE0
RECIPE
  draw "$work/magnifying_glass$f.recipe" "$work/magnifying_glass$f.png"
  frames+=("$work/magnifying_glass$f.png")
done
"$KZ8DATA" anim pages --centre "$ui/magnifying_glass" "${frames[@]}"

# The fingers shorten as the hand closes.
reach=(14 11 8 5)
frames=()
for f in 0 1 2 3; do
  r=${reach[$f]}
  {
    echo "size 48 48"
    for finger in "13 -1" "20 -2" "27 -2" "34 -1"; do
      set -- $finger
      echo "line $1 22 $(($1 + $2)) $((22 - r)) 7 20303A"
      echo "line $1 22 $(($1 + $2)) $((22 - r)) 4 F6EBD0"
    done
    echo "ellipse 24 28 14 11 20303A"
    echo "ellipse 24 28 12 9 F6EBD0"
    echo "roundrect 15 37 18 9 3 20303A"
    echo "roundrect 17 39 14 6 2 2F8C8A"
  } > "$work/pickup$f.recipe"
  draw "$work/pickup$f.recipe" "$work/pickup$f.png"
  frames+=("$work/pickup$f.png")
done
"$KZ8DATA" anim pages --centre "$ui/pickup" "${frames[@]}"

# --- single frames -------------------------------------------------------------------

for name in grab cross; do
  draw "$SRC/ui/$name.recipe" "$work/$name.png"
  "$KZ8DATA" anim pages --centre "$ui/$name" "$work/$name.png"
done

# --- the hotspot ring ----------------------------------------------------------------

frames=()
for f in 0 1 2 3 4 5 6 7; do
  radius=$((8 + 2 * f))
  alpha=$(printf '%02X' $((240 - 26 * f)))
  cat > "$work/hotspot$f.recipe" <<RECIPE
size 48 48
ring 24 24 $radius $radius 3 2F8C8A$alpha
RECIPE
  draw "$work/hotspot$f.recipe" "$work/hotspot$f.png"
  frames+=("$work/hotspot$f.png")
done
rm -f "$ui/hotspot.tex" "$ui/hotspot.xml"
"$KZ8DATA" anim pages "$ui/hotspot" "${frames[@]}"
