#!/usr/bin/env bash
# The Reading Table's pictures under
# "graphics/1280x720/location/scene_00_map_velmo_closeup/" (render pixels:
# two thirds of a world unit):
#   table_main         background 0: the dark table with a pale transcription
#                      sheet along the top, over the map's top edge (the
#                      cuneform sentence's three lines: the top 130 px), and
#                      the pale map of Velmo in the middle (tiles and captions)
#   animation/clay_tablet_copy   the plaster tablet at world (80..480, 260..760)
#   animation/tablet_glow        the same, glowing once it has been read
#   animation/brass_pin          the pin, its tip at the centre of its map cell
#   animation/compass_rose       the compass rose in the map's top-left cell
# and the magnifying glass "animation/magnifier" in the archive's folder.
# The cuneform tiles come from 85-puzzles.sh.
set -euo pipefail

G=scene_00_map_velmo_closeup
out="$STAGE/graphics/graphics/1280x720/location/$G"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/animation"

cat > "$work/table_main.recipe" <<'RECIPE'
size 1280 720
fill 5A3A22FF
noise 11 0.12
rect 373 107 640 480 E8DCBCFF
noise 12 0.04
line 373 107 1013 107 2 8A6A48FF
line 373 587 1013 587 2 8A6A48FF
line 373 107 373 587 2 8A6A48FF
line 1013 107 1013 587 2 8A6A48FF
polygon 6E8FA8FF 853 107 1013 107 1013 587 900 587 880 420 840 300
ellipse 887 240 8 8 C03020FF
ctext 693 160 20 5A4030FF "Velmo 1886"
rect 18 132 1248 4 3A241460
rect 16 8 1248 122 EFE4C8FF
line 16 130 1264 130 2 B8A888FF
roundrect 1060 560 140 90 10 7A5A3AFF
roundrect 140 540 120 140 60 B0B0A8FF
RECIPE
"$KZ8DATA" image "$work/table_main.recipe" "$work/table_main.png"
"$KZ8DATA" anim pages --rgb "$out/table_main" "$work/table_main.png"

for part in clay_tablet_copy tablet_glow; do
  glow=""
  [ "$part" = tablet_glow ] && glow="ring 133 167 126 160 6 FFE08AC0"
  cat > "$work/$part.recipe" <<RECIPE
size 267 334
roundrect 4 4 259 326 18 CFC6B4FF
roundrect 14 14 239 306 14 DDD5C4FF
line 40 70 220 70 3 9A9080FF
line 40 140 220 140 3 9A9080FF
line 40 210 220 210 3 9A9080FF
line 40 280 220 280 3 9A9080FF
noise 21 0.06
$glow
RECIPE
  "$KZ8DATA" image "$work/$part.recipe" "$work/$part.png"
  "$KZ8DATA" anim pages --offset 53,173 "$out/animation/$part" "$work/$part.png"
done

# The brass pin: 40 x 56 with its tip at (8, 52); the offset puts the tip 27 px
# right of and below the object's position, the centre of the 80-unit map cell
# whose corner the pin snaps to.
cat > "$work/brass_pin.recipe" <<'RECIPE'
size 40 56
line 8 52 26 18 3 8A6A28FF
line 9 50 27 17 1 E0C070FF
ellipse 28 14 11 11 B08830FF
ellipse 26 12 6 6 F0D890FF
RECIPE
"$KZ8DATA" image "$work/brass_pin.recipe" "$work/brass_pin.png"
"$KZ8DATA" anim pages --offset 19,-25 "$out/animation/brass_pin" "$work/brass_pin.png"

# The compass rose: in the map's top-left cell (80 units, 53 px), below the
# transcription sheet that covers the cell's top 23 px.
cat > "$work/compass_rose.recipe" <<'RECIPE'
size 53 53
ellipse 27 38 14 14 D8C8A0FF
ring 27 38 14 14 2 6A4A30FF
polygon 8A2A1AFF 27 25 30 38 27 51 24 38
polygon 3A2A1EFF 14 38 27 35 40 38 27 41
ellipse 27 38 2 2 3A2A1EFF
RECIPE
"$KZ8DATA" image "$work/compass_rose.recipe" "$work/compass_rose.png"
"$KZ8DATA" anim pages "$out/animation/compass_rose" "$work/compass_rose.png"

# The magnifying glass, around its hotspot at world (300, 880): kept in the
# archive's folder, where the close-up's graphic element finds it.
archive="$STAGE/graphics/graphics/1280x720/location/scene_02_archive/animation"
mkdir -p "$archive"
cat > "$work/magnifier.recipe" <<'RECIPE'
size 140 80
line 66 46 130 74 9 4A2A16FF
line 66 46 130 74 5 7A4A26FF
ellipse 38 34 32 30 3A3A3AFF
ellipse 38 34 27 25 B8D0D8C0
ellipse 30 26 8 6 F0F8FFD0
RECIPE
"$KZ8DATA" image "$work/magnifier.recipe" "$work/magnifier.png"
"$KZ8DATA" anim pages --offset 162,553 "$archive/magnifier" "$work/magnifier.png"
