#!/usr/bin/env bash
# The Roof Observatory's pictures under
# "graphics/WxH/location/scene_03_observatory_roof/" for every render size the
# demo ships:
#   roof_main                  background 0: the roof, the town and the
#                              lighthouse (the sky transparent)
#   roof_scope                 background 0 while the telescope looks: the
#                              town, the lighthouse and the sea, no roof
#   roof_harbour_beam, _dark   background 1 with and without the lighthouse's
#                              beam (exchanged when Wendok dims the light)
#   roof_stars                 background 2, the deep sky (opaque RGB)
#   roof_railing_fg            foreground 0
#   roof_lightmask             where drop shadows fall (a third of the render size)
#   shadowmap_roof.sdw         the roof's darkness (120 x 90 texels)
#   animation/<prop>           the props: texture pages with a frame list, or a
#                              "STRM" stream with its events
# Every picture is described in world units by a generator under
# pictures/scene_03_observatory_roof/ and scaled to each size (pictures/world.awk).
set -euo pipefail

resolutions=(1280x720)
G=scene_03_observatory_roof
pictures="$SRC/pictures"
generators="$pictures/$G"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$pictures/location_pictures.sh"

# The props: name, frame count, and how they are stored: "pages", "pages:N"
# or "stream:EVENT:FRAME[,FRAME...]".
props=(
  "telescope 1 pages"
  "dial_panel 1 pages"
  "ring_outer_collar 1 pages"
  "ring_middle_collar 1 pages"
  "ring_inner_collar 1 pages"
  "eyepiece_view 1 pages"
  "lantern_star_twinkle 6 pages"
  "gull_stars 1 pages"
  "weathervane_spin 8 stream:SFX_CREAK:0,4"
  "lighthouse_lamp 1 pages"
)

# The shadow map does not depend on the render size: one texel per 24 units,
# the half-texel offset puts the samples at the pixels' centres.
draw 1/24 "$work/shadowmap_roof.png" "$generators/roof_layers.awk" PART=shadowmap_roof
"$KZ8DATA" shadowmap --offset 0.5,0.5 "$work/shadowmap_roof.png" "$work/shadowmap_roof.sdw"

# png_size FILE.png: "WIDTH HEIGHT" of the picture in pixels (from its header).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }'; }

# store_band LAYER TOP OUT TMP: a layer whose rows above TOP (world units) are
# all transparent, stored as the band from TOP down, the whole width: one page
# and a frame of the whole layer's size that starts above the page. The page's
# edge rows are clamped when drawn, so the rows above the band draw as its
# transparent first row, and the layer keeps its full frame size (which its
# parallax follows).
store_band() {
  local layer=$1 top=$2 out=$3 tmp=$4 above width band
  draw "$world" "$tmp/$layer.png" "$generators/roof_layers.awk" PART="$layer" TOP="$top"
  "$KZ8DATA" texture "$tmp/$layer.png" "$out/$layer.tex"
  above=$(cut -d, -f2 "$tmp/$layer.png.offset")
  read -r width band <<< "$(png_size "$tmp/$layer.png")"
  printf '<animation><frame x="0" y="%d" width="%d" height="%d"/></animation>\n' \
    "$((-above))" "$width" "$((above + band))" > "$out/$layer.xml"
}

for resolution in "${resolutions[@]}"; do
  width=${resolution%x*}
  world="$width/1920"  # render pixels per world unit
  out="$STAGE/graphics/graphics/$resolution/location/$G"
  tmp="$work/$resolution"
  mkdir -p "$out/animation" "$tmp"

  # --- layers ------------------------------------------------------------------
  for layer in roof_harbour_beam roof_harbour_dark; do
    draw "$world" "$tmp/$layer.png" "$generators/roof_layers.awk" PART="$layer"
    "$KZ8DATA" texture "$tmp/$layer.png" "$out/$layer.tex"
  done
  # The roof and the railing are transparent above their tops (the roof's
  # lighthouse, the railing's posts): only the band below is stored.
  store_band roof_main 1008 "$out" "$tmp"
  store_band roof_scope 1008 "$out" "$tmp"
  store_band roof_railing_fg 1968 "$out" "$tmp"
  draw "$world" "$tmp/roof_stars.png" "$generators/roof_layers.awk" PART=roof_stars
  "$KZ8DATA" anim pages --rgb "$out/roof_stars" "$tmp/roof_stars.png"

  # --- light mask and shadow map -----------------------------------------------
  # A third of the roof's render size: its 2880 world units over W * 3 / 4 pixels.
  draw "$width/3840" "$tmp/roof_lightmask.png" "$generators/roof_layers.awk" PART=roof_lightmask
  "$KZ8DATA" texture "$tmp/roof_lightmask.png" "$out/roof_lightmask.tex"
  cp "$work/shadowmap_roof.sdw" "$out/"

  # --- props -------------------------------------------------------------------
  store_props "$world" "$generators/roof_props.awk" "$out" "$tmp" "${props[@]}"
done
