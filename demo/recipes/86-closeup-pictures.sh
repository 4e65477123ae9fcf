#!/usr/bin/env bash
# The Reading Table's pictures under
# "graphics/1280x720/location/scene_00_map_velmo_closeup/" (render pixels:
# two thirds of a world unit):
#   table_main         background 0 (pictures/scene_00_map_velmo_closeup/
#                      table_main.awk): the dark table; the map of Velmo in
#                      1886 over the map zone, with its coast, the harbour,
#                      the lighthouse on its rock and the fish market
#   animation/transcription_sheet   the pale sheet along the top, over the
#                      map's top edge (the cuneform sentence's lines: the top
#                      130 px), shown while the puzzle is open
#   animation/word_strip         a strip of tracing paper across the table,
#                      the map and the tablet under the puzzle's word captions
#                      (px 36..1184 x 362..484), shown while the puzzle is open
#   animation/clay_tablet_copy   the plaster tablet at world (80..480, 260..760)
#                      with its twenty signs (tablet.awk, the signs of
#                      puzzles/cune_signs.txt)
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

pictures="$SRC/pictures"
awk -f "$pictures/shapes.awk" -f "$pictures/$G/table_main.awk" > "$work/table_main.recipe"
"$KZ8DATA" image "$work/table_main.recipe" "$work/table_main.png"
"$KZ8DATA" anim pages --rgb "$out/table_main" "$work/table_main.png"

for part in clay_tablet_copy tablet_glow; do
  glow=0
  [ "$part" = tablet_glow ] && glow=1
  awk -v SIGNS="$SRC/puzzles/cune_signs.txt" -v GLOW=$glow -f "$pictures/shapes.awk" -f "$pictures/$G/signs.awk" \
    -f "$pictures/$G/tablet.awk" > "$work/$part.recipe"
  "$KZ8DATA" image "$work/$part.recipe" "$work/$part.png"
  "$KZ8DATA" anim pages --offset 53,173 "$out/animation/$part" "$work/$part.png"
done

# The paper the cuneform puzzle writes on, each picture a pixel larger than its
# paper on every side (its edge lines and shadow stay whole): the sheet at
# px (16, 8), 1248 x 122, its shadow below it; the tracing strip at px
# (36, 362), 1148 x 122, the map showing through it, its shadow 4 px down and
# to the right.
cat > "$work/transcription_sheet.recipe" <<'RECIPE'
size 1251 130
rect 3 125 1248 4 3A241460
rect 1 1 1248 122 EFE4C8FF
line 1 123 1249 123 2 B8A888FF
RECIPE
cat > "$work/word_strip.recipe" <<'RECIPE'
size 1155 129
rect 5 5 1148 122 1E100830
rect 1 1 1148 122 F8F2E2D0
line 1 1 1149 1 1 B8AC90C0
line 1 123 1149 123 1 B8AC90C0
line 1 1 1 123 1 B8AC90C0
line 1149 1 1149 123 1 B8AC90C0
RECIPE
"$KZ8DATA" image "$work/transcription_sheet.recipe" "$work/transcription_sheet.png"
"$KZ8DATA" anim pages --offset 15,7 "$out/animation/transcription_sheet" "$work/transcription_sheet.png"
"$KZ8DATA" image "$work/word_strip.recipe" "$work/word_strip.png"
"$KZ8DATA" anim pages --offset 35,361 "$out/animation/word_strip" "$work/word_strip.png"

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
# transcription sheet, which covers the cell's top 23 px while it shows.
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
