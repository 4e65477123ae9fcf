#!/usr/bin/env bash
# The Gallery Hall's pictures under "graphics/WxH/location/scene_01_gallery_interior/"
# for every render size the demo ships:
#   hall_main, hall_town, hall_sky   background layers 0 to 2 (the sky opaque RGB)
#   hall_pillars_fg, hall_vignette_fg  foreground layers 0 and 1
#   lightmask                        where drop shadows fall (half resolution)
#   shadowmap.sdw                    the darkness map (160 x 45 texels)
#   animation/<prop>                 the objects' sprites: texture pages with a
#                                    frame list, or a "STRM" stream with events
# Every picture is described in reference units (pictures/world.awk) by a
# generator under pictures/scene_01_gallery_interior/, and scaled to each size;
# the tablet's signs in the case come from puzzles/cune_signs.txt.
# The door and clock streams come from 37-hall-animations.sh.
set -euo pipefail

resolutions=(1280x720)
G=scene_01_gallery_interior
pictures="$SRC/pictures"
generators="$pictures/$G"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fixtures="$generators/hall_fixtures.awk"
source "$pictures/location_pictures.sh"

# The tablet in the case shows the reading table's signs, drawn by the same
# code: the props' generator runs after it (awk has no include). It reads the
# signs from $SRC/puzzles/cune_signs.txt.
cat "$pictures/scene_00_map_velmo_closeup/signs.awk" "$generators/hall_props.awk" > "$work/hall_props.awk"

# The props: name, frame count, and how they are stored: "pages" (one page),
# "pages:N" (N frames a page, numbered pages) or "stream:EVENT:FRAME".
props=(
  "case_tablet 1 pages"
  "case_label_new 8 stream:SFX_SPARKLE:3"
  "bust_founder 1 pages"
  "desk 1 pages"
  "desk_lamp_glow 3 pages"
  "archive_key 1 pages"
  "pim_dish 2 pages"
  "sardine_tin 1 pages"
  "pencil 1 pages"
  "blank_label 1 pages"
  "toolbag 1 pages"
  "pim_sleep 8 pages:4"
)

# The shadow map does not depend on the render size.
draw 1/24 "$work/shadowmap.png" "$generators/shadowmap.awk"
# Texel i of the picture covers world x from 24 i to 24 (i + 1): the half-texel
# offset puts the map's samples at the pixels' centres.
"$KZ8DATA" shadowmap --offset 0.5,0.5 "$work/shadowmap.png" "$work/shadowmap.sdw"

for resolution in "${resolutions[@]}"; do
  width=${resolution%x*}
  world="$width/1920"  # render pixels per world unit (render sizes are 16:9, like the world)
  out="$STAGE/graphics/graphics/$resolution/location/$G"
  tmp="$work/$resolution"
  mkdir -p "$out/animation" "$tmp"

  # --- layers ------------------------------------------------------------------
  for layer in hall_main hall_town hall_pillars_fg hall_vignette_fg; do
    draw "$world" "$tmp/$layer.png" "$generators/$layer.awk"
    "$KZ8DATA" texture "$tmp/$layer.png" "$out/$layer.tex"
  done
  draw "$world" "$tmp/hall_sky.png" "$generators/hall_sky.awk"
  "$KZ8DATA" anim pages --rgb "$out/hall_sky" "$tmp/hall_sky.png"

  # --- light mask and shadow map -----------------------------------------------
  # Half the background's render size: its 3840 world units over W pixels.
  draw "$width/3840" "$tmp/lightmask.png" "$generators/lightmask.awk"
  "$KZ8DATA" texture "$tmp/lightmask.png" "$out/lightmask.tex"
  cp "$work/shadowmap.sdw" "$out/shadowmap.sdw"

  # --- props -------------------------------------------------------------------
  store_props "$world" "$work/hall_props.awk" "$out" "$tmp" "${props[@]}"
done
