#!/usr/bin/env bash
# The tutorial's pictures. The tutorial is drawn in the Gallery Hall's pictures
# ("graphics/WxH/location/scene_01_gallery_interior/"); it adds:
#   hall_sky_day               the day sky, its background layer 2 (opaque RGB)
#   animation/feather_duster   the duster on the bench (one page)
#   animation/polish_tin       the polish on the bench (one page)
#   animation/bust_sparkle     the dusted bust gleaming, a stream of 8 frames
#                              with SFX_SPARKLE on frame 3
#   animation/arch_daylight    the east arch open on the sunlit east wing (one
#                              page): the tutorial's way out
# and Tamsel's body animation "mega/tamsel_dust_high". The generators are in
# pictures/tutorial_mouse_1/, drawn in reference units like the hall's.
set -euo pipefail

resolutions=(1280x720)
G=scene_01_gallery_interior
pictures="$SRC/pictures"
generators="$pictures/tutorial_mouse_1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$pictures/location_pictures.sh"

props=(
  "feather_duster 1 pages"
  "polish_tin 1 pages"
  "bust_sparkle 8 stream:SFX_SPARKLE:3"
  "arch_daylight 1 pages"
)

for resolution in "${resolutions[@]}"; do
  width=${resolution%x*}
  world="$width/1920"  # render pixels per world unit
  out="$STAGE/graphics/graphics/$resolution/location/$G"
  tmp="$work/$resolution"
  mkdir -p "$out/animation" "$tmp"

  draw "$world" "$tmp/hall_sky_day.png" "$generators/hall_sky_day.awk"
  "$KZ8DATA" anim pages --rgb "$out/hall_sky_day" "$tmp/hall_sky_day.png"

  store_props "$world" "$generators/tutorial_props.awk" "$out" "$tmp" "${props[@]}"
done

mega="$STAGE/graphics/graphics/1280x720/mega"
mkdir -p "$mega"
"$KZ8DATA" megaset "$generators/tamsel_dust_high.recipe" "$mega"
