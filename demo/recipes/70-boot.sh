#!/usr/bin/env bash
# What start-up shows and preloads: the splash logo and its loading animation,
# the interface sprites, both player characters' direction packs and blink
# packs, and the window icon "icon.bmp" beside the archives.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
splash="$STAGE/graphics/graphics/common/splash"
graphics="$STAGE/graphics/graphics/1280x720"
mkdir -p "$splash" "$graphics/ui" "$graphics/mega"

draw() {  # draw RECIPE OUT.png
  "$KZ8DATA" image "$1" "$2"
}

# --- splash ------------------------------------------------------------------
draw "$SRC/boot/logo.recipe" "$work/logo.png"
"$KZ8DATA" texture "$work/logo.png" "$splash/logo.tex"

# The loading animation: eight frames of a dot running round a ring.
dots=(
  "40 8" "62 18" "72 40" "62 62" "40 72" "18 62" "8 40" "18 18"
)
frames=()
for i in "${!dots[@]}"; do
  cat > "$work/loading$i.recipe" <<RECIPE
size 80 80
ring 40 40 32 32 3 F6EBD080
ellipse ${dots[$i]} 7 7 FFC870
RECIPE
  draw "$work/loading$i.recipe" "$work/loading$i.png"
  frames+=("$work/loading$i.png")
done
"$KZ8DATA" anim pages "$splash/loading" "${frames[@]}"

# --- interface sprites -------------------------------------------------------
for name in cogs eye hotspot mouth creased_menu_pieces; do
  draw "$SRC/boot/$name.recipe" "$work/$name.png"
  "$KZ8DATA" anim pages "$graphics/ui/$name" "$work/$name.png"
done

# --- player characters -------------------------------------------------------
# A simple figure per direction (0 n ... 7 nw, clockwise): coat, scarf, head,
# legs swinging through four walk frames. Faces show for the directions that
# look towards the viewer.
facing=(0 5 8 5 0 -5 -8 -5)
facesViewer=(0 0 1 1 1 1 1 0)
legSwing=(0 8 0 -8)

figure() {  # figure OUT COAT SCARF HAIR DIRECTION LEG-SWING BLINK
  local out=$1 coat=$2 scarf=$3 hair=$4 d=$5 swing=$6 blink=$7
  local hx=$((40 + ${facing[$d]}))
  {
    echo "size 80 220"
    echo "line $((34 - swing / 2)) 150 $((32 - swing)) 212 9 223355"
    echo "line $((46 + swing / 2)) 150 $((48 + swing)) 212 9 223355"
    echo "roundrect 20 60 40 100 12 $coat"
    echo "rect 24 60 32 10 $scarf"
    echo "ellipse $hx 38 17 20 E9C2A0"
    echo "ellipse $hx 28 18 12 $hair"
    if [ "${facesViewer[$d]}" = 1 ]; then
      if [ "$blink" = 1 ]; then
        echo "line $((hx - 7 + ${facing[$d]} / 2)) 40 $((hx - 3 + ${facing[$d]} / 2)) 40 2 20303A"
        echo "line $((hx + 3 + ${facing[$d]} / 2)) 40 $((hx + 7 + ${facing[$d]} / 2)) 40 2 20303A"
      else
        echo "ellipse $((hx - 5 + ${facing[$d]} / 2)) 40 2 3 20303A"
        echo "ellipse $((hx + 5 + ${facing[$d]} / 2)) 40 2 3 20303A"
      fi
    fi
  } > "$out.recipe"
  draw "$out.recipe" "$out.png"
}

# entry NAME IMAGE...: one stream entry whose main sequence shows the images,
# each drawn with the feet at the drawing position.
entry() {
  local name=$1
  shift
  echo "  <entry><main name=\"$name\">"
  for image in "$@"; do echo "    <frame image=\"$image.png\" origin=\"40,212\"/>"; done
  echo "  </main></entry>"
}

# stream DIR OUT: the entries on standard input as a packed animation.
stream() {
  { echo '<stream version="4" flags="0x0">'; cat; echo '</stream>'; } > "$1/pack.xml"
  "$KZ8DATA" anim stream "$1/pack.xml" "$2"
}

# pack WHO COAT SCARF HAIR: the eight direction packs and the three blink packs.
pack() {
  local who=$1 coat=$2 scarf=$3 hair=$4
  for d in 0 1 2 3 4 5 6 7; do
    local dir="$work/$who$d"
    mkdir -p "$dir"
    figure "$dir/stand" "$coat" "$scarf" "$hair" "$d" 0 0
    for f in 0 1 2 3; do figure "$dir/walk$f" "$coat" "$scarf" "$hair" "$d" "${legSwing[$f]}" 0; done
    { entry stand stand; entry walk walk0 walk1 walk2 walk3; } | stream "$dir" "$graphics/mega/$who$d.stream"
  done
  for pose in idle stand_b stand_c; do
    local dir="$work/${who}_${pose}_blink"
    mkdir -p "$dir"
    figure "$dir/open" "$coat" "$scarf" "$hair" 4 0 0
    figure "$dir/shut" "$coat" "$scarf" "$hair" 4 0 1
    entry "${pose}_blink" shut open | stream "$dir" "$graphics/mega/${who}_${pose}_blink.stream"
  done
}

pack tamsel 2F8C8A E0B33C 3B2416
pack zarin B5542D C9A34A DADADA

# --- window icon ---------------------------------------------------------------
draw "$SRC/boot/icon.recipe" "$work/icon.png"
"$KZ8DATA" bmp "$work/icon.png" "$OUT/icon.bmp"
