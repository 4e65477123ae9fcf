#!/usr/bin/env bash
# The Archive's pictures under "graphics/WxH/location/scene_02_archive/" for
# every render size the demo ships:
#   archive_dark, archive_lit   background 0 unlit and by lamplight (opaque RGB,
#                               the same size: exchanging them keeps the camera)
#   archive_shelf_fg            foreground 0
#   lightmask                   where drop shadows fall (half resolution)
#   shadowmap.sdw               the unlit room's heavy darkness (80 x 45 texels)
#   shadowmap_lit.sdw           the lamplit room's light one
#   animation/<prop>            the props: texture pages with a frame list, or
#                               a "STRM" stream with its events
# Every picture is described in world units by a generator under
# pictures/scene_02_archive/ and scaled to each size (pictures/world.awk).
set -euo pipefail

resolutions=(1280x720)
G=scene_02_archive
pictures="$SRC/pictures"
generators="$pictures/$G"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$pictures/location_pictures.sh"

# The props: name, frame count, and how they are stored: "pages" or
# "stream:EVENT:FRAME[,FRAME...]".
props=(
  "telegraph_idle 1 pages"
  "telegraph_clatter 10 stream:SFX_TELEGRAPH:1,3,5,7"
  "oil_lamp 2 pages"
  "lamp_flicker 4 pages"
  "drawer_open 5 stream:SFX_DRAWER:2"
  "matches_box 1 pages"
)

# The shadow maps do not depend on the render size: one texel per 24 units,
# the half-texel offset puts the samples at the pixels' centres.
for map in shadowmap shadowmap_lit; do
  draw 1/24 "$work/$map.png" "$generators/archive_room.awk" PART="$map"
  "$KZ8DATA" shadowmap --offset 0.5,0.5 "$work/$map.png" "$work/$map.sdw"
done

for resolution in "${resolutions[@]}"; do
  width=${resolution%x*}
  world="$width/1920"  # render pixels per world unit
  out="$STAGE/graphics/graphics/$resolution/location/$G"
  tmp="$work/$resolution"
  mkdir -p "$out/animation" "$tmp"

  # --- layers ------------------------------------------------------------------
  for layer in archive_dark archive_lit; do
    draw "$world" "$tmp/$layer.png" "$generators/archive_room.awk" PART="$layer"
    "$KZ8DATA" anim pages --rgb "$out/$layer" "$tmp/$layer.png"
  done
  draw "$world" "$tmp/archive_shelf_fg.png" "$generators/archive_room.awk" PART=archive_shelf_fg
  "$KZ8DATA" texture "$tmp/archive_shelf_fg.png" "$out/archive_shelf_fg.tex"

  # --- light mask and shadow maps ---------------------------------------------
  draw "$width/3840" "$tmp/lightmask.png" "$generators/archive_room.awk" PART=lightmask
  "$KZ8DATA" texture "$tmp/lightmask.png" "$out/lightmask.tex"
  cp "$work/shadowmap.sdw" "$work/shadowmap_lit.sdw" "$out/"

  # --- props -------------------------------------------------------------------
  store_props "$world" "$generators/archive_props.awk" "$out" "$tmp" "${props[@]}"
done
