#!/usr/bin/env bash
# The Gallery Hall's animated props, drawn with `kz8-data image` and packed as
# "STRM" streams under "graphics/1280x720/location/scene_01_gallery_interior/
# animation/":
#   door_archive_open  the archive door swinging open, 6 frames, SFX_DOOR on 2
#   clock_to_one       the wall clock from ten to one, a frame a minute, 10 frames
#   clock_hands        the clock striking one and on, 12 frames, SFX_CHIME on 0
#   clock_past_one     the clock on to 1:59, 48 frames
# Each frame is drawn on a canvas whose pixels are the hall's render pixels
# (1.5 world units each) from its top-left corner, with the origin at (0, 0):
# trimming leaves every frame registered to the background at its place, so the
# objects need no position offset. Event ids come from globals/events.xml.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$STAGE/graphics/graphics/1280x720/location/scene_01_gallery_interior/animation"
mkdir -p "$out"

pictures="$SRC/pictures"
source "$pictures/location_pictures.sh"  # event_id

# stream NAME EVENT-NAME EVENT-FRAME FRAME.png...: one entry whose main sequence
# shows the frames and carries the event (none for the event name "-").
stream() {
  local name=$1 event=$2 at=$3
  shift 3
  {
    echo '<stream version="4" flags="0x0">'
    echo "  <entry><main name=\"$name\">"
    for image in "$@"; do echo "    <frame image=\"$image\" origin=\"0,0\"/>"; done
    if [ "$event" != - ]; then echo "    <event frame=\"$at\" id=\"$(event_id "$event")\"/>"; fi
    echo '  </main></entry>'
    echo '</stream>'
  } > "$work/$name.xml"
  "$KZ8DATA" anim stream "$work/$name.xml" "$out/$name.stream"
}

# --- door_archive_open -------------------------------------------------------
# The doorway spans render x 150..250, y 290..570 (world 225..375, 435..855);
# the wooden door is hinged on its left edge and swings into the dark archive,
# 18 degrees a frame, its free edge foreshortened as it turns.
frames=()
for k in 0 1 2 3 4 5; do
  awk -v k="$k" 'BEGIN {
    pi = 3.14159265; a = k * 18 * pi / 180
    w = 100 * cos(a); skew = 14 * sin(a)
    print "size 260 580"
    print "rect 148 288 104 284 20303A"           # the opening, outlined
    print "rect 150 290 100 280 1A1424"           # the archive beyond, unlit
    if (w >= 1) {
      x2 = 150 + w
      printf "polygon 6B4426 150 290 %.1f %.1f %.1f %.1f 150 570\n", x2, 290 + skew, x2, 570 - skew
      if (w > 24) {
        printf "polygon 8A5A33 %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", \
          150 + 0.15 * w, 310 + 0.3 * skew, 150 + 0.85 * w, 310 + 0.85 * skew, \
          150 + 0.85 * w, 550 - 0.85 * skew, 150 + 0.15 * w, 550 - 0.3 * skew
        printf "ellipse %.1f 430 4 4 C9A34A\n", 150 + 0.88 * w
      }
      printf "line 150 290 %.1f %.1f 2 20303A\n", x2, 290 + skew
      printf "line %.1f %.1f %.1f %.1f 2 20303A\n", x2, 290 + skew, x2, 570 - skew
      printf "line 150 570 %.1f %.1f 2 20303A\n", x2, 570 - skew
    }
  }' > "$work/door$k.recipe"
  "$KZ8DATA" image "$work/door$k.recipe" "$work/door$k.png"
  frames+=("door$k.png")
done
stream door_archive_open SFX_DOOR 2 "${frames[@]}"

# --- the clock ------------------------------------------------------------------
# The clock face at render (840, 220) (world 1260, 330), radius 36, one frame a
# minute: the hall's night begins at ten to one. Three streams, played one
# after the other: clock_to_one (12:50 to 12:59), clock_hands (1:00 to 1:11,
# SFX_CHIME on frame 0: the clock strikes one) and clock_past_one (1:12 to
# 1:59).
# clock_frames FIRST COUNT: the frames of COUNT minutes from FIRST minutes past
# ten to one, as file names in the array frames.
clock_frames() {
  local first=$1 count=$2 t
  frames=()
  for ((t = first; t < first + count; ++t)); do
    awk -v t="$t" 'BEGIN {
      pi = 3.14159265; cx = 840; cy = 220
      minutes = 12 * 60 + 50 + t; m = minutes % 60; h = int(minutes / 60) % 12
      print "size 880 260"
      printf "ellipse %d %d 38 38 20303A\n", cx, cy
      printf "ellipse %d %d 36 36 C9A34A\n", cx, cy
      printf "ellipse %d %d 31 31 F6EBD0\n", cx, cy
      for (k = 0; k < 12; k++) {
        a = k * 30 * pi / 180
        printf "line %.1f %.1f %.1f %.1f 2 3A2A1A\n", \
          cx + 25 * sin(a), cy - 25 * cos(a), cx + 29 * sin(a), cy - 29 * cos(a)
      }
      a = (h + m / 60) * 30 * pi / 180                 # the hour hand
      printf "line %d %d %.1f %.1f 4 3A2A1A\n", cx, cy, cx + 16 * sin(a), cy - 16 * cos(a)
      a = m * 6 * pi / 180                             # the minute hand
      printf "line %d %d %.1f %.1f 2 3A2A1A\n", cx, cy, cx + 26 * sin(a), cy - 26 * cos(a)
      printf "ellipse %d %d 3 3 8C6B22\n", cx, cy
    }' > "$work/clock$t.recipe"
    "$KZ8DATA" image "$work/clock$t.recipe" "$work/clock$t.png"
    frames+=("clock$t.png")
  done
}

clock_frames 0 10
stream clock_to_one - - "${frames[@]}"
clock_frames 10 12
stream clock_hands SFX_CHIME 0 "${frames[@]}"
clock_frames 22 48
stream clock_past_one - - "${frames[@]}"
