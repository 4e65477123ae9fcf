# The tutorial's prop sprites in the Gallery Hall's pictures: one frame of one
# prop per run,
#   awk -v PROP=NAME -v FRAME=N -f shapes.awk -f tutorial_props.awk
# Drawn in world units at their places in the hall ("window" gives the box a
# frame fills, holding the hotspot point of its object), so that the frame
# offsets register them to the background.
BEGIN {
  EDGE = "20303A"; BRASS = "C9A34A"; BRASS_DARK = "8C6B22"; BRONZE = "A88636"; BRONZE_DARK = "5E4A1A"
  f = FRAME + 0
  if (PROP == "feather_duster") feather_duster()
  else if (PROP == "polish_tin") polish_tin()
  else if (PROP == "bust_sparkle") bust_sparkle(f)
  else if (PROP == "arch_daylight") arch_daylight()
  else { print "tutorial_props.awk: no prop " PROP > "/dev/stderr"; exit 1 }
}

# A feather duster lying on the bench's seat beside the sleeping cat (clear
# of his head): a turned wooden handle and a tuft of grey-brown feathers.
# Hotspot (1088, 806).
function feather_duster(    k) {
  print "window 1038 772 1132 840"
  line(1048, 812, 1088, 806, 9, EDGE)
  line(1050, 812, 1088, 806, 5, "8A5A33")
  ellipse(1048, 812, 5, 5, "6B4426")
  for (k = 0; k < 7; ++k)
    line(1088, 806, 1104 + 2 * k, 788 + 5 * k, 9, k % 2 ? "9A8C78" : "7E7262")
  ellipse(1093, 805, 6, 6, BRASS_DARK)
}

# A round tin of bronze polish with a yellow lemon label, at the bench's end.
# Hotspot (1141, 808).
function polish_tin() {
  print "window 1120 788 1164 840"
  rect(1126, 798, 30, 18, "B5542D")
  ellipse(1141, 816, 15, 5, "B5542D")
  rect(1130, 802, 22, 10, "E0B33C")
  ellipse(1141, 807, 4, 3, "F6EBD0")
  ellipse(1141, 798, 15, 5, "C8CCD4")
  outline(box(1126, 798, 30, 18), 2, EDGE)
}

# The way out: by day the east arch opens on the sunlit east wing, a pale
# passage with a bright doorway at its end, where the hall's picture paints a
# dark passage for the night. It stays inside the arch, all of it the exit's
# hotspot. Hotspot (3760, 620).
function arch_daylight() {
  print "window 3690 370 3840 790"
  arch(3700, 3830, 445, 782, "E6D6AE")
  vgrad(3700, 380, 130, 160, alpha("F6EBD0", 255), alpha("F6EBD0", 0))
  arch(3738, 3792, 520, 742, "FFF6DC")
  poly("C9B48A", "3700 782 3830 782 3792 742 3738 742")
  line(3738, 742, 3792, 742, 3, "B39E74")
}

# Admiral Velm in bronze, as the hall's bust prop draws him; shine (0 to 1)
# lights him up where the duster has been.
function bust(shine,    body, face) {
  body = shine > 0 ? "C9A34A" : BRASS_DARK
  face = shine > 0 ? "D8B24A" : BRONZE
  outlined(body, "2088 632 2182 632 2176 580 2160 562 2110 562 2094 580")
  ellipse(2100, 574, 12, 7, BRASS); ellipse(2170, 574, 12, 7, BRASS)
  rect(2122, 532, 26, 34, face)
  ellipse(2135, 505, 30, 38, face)
  ring(2135, 505, 30, 38, 3, EDGE)
  line(2124, 500, 2130, 500, 3, BRONZE_DARK); line(2140, 500, 2146, 500, 3, BRONZE_DARK)
  line(2135, 504, 2132, 516, 2, BRONZE_DARK); line(2127, 524, 2143, 524, 2, BRONZE_DARK)
  outlined(BRONZE_DARK, "2096 488 2174 488 2162 462 2135 450 2108 462")
  line(2118, 512, 2120, 470, 2, alpha("FFE8A0", 120 + 100 * shine))
  if (shine > 0) {
    line(2150, 480, 2154, 520, 3, alpha("FFF5D0", 140 * shine))
    line(2100, 600, 2112, 574, 3, alpha("FFF5D0", 120 * shine))
  }
  rect(2090, 626, 90, 8, BRONZE_DARK)
}

# bust_sparkle: the dusted bust gleams; sparkles grow round his head to the
# brightest on frame 3 (the sound cue's event) and fade, and the last frame
# shows him polished, without sparkles.
function bust_sparkle(f,    sizes, s) {
  print "window 2040 400 2230 650"
  bust(f / 7)
  split("6 12 18 24 16 10 4 0", sizes, " ")
  s = sizes[f + 1]
  if (s > 0) {
    sparkle(2110, 470, s, "FFF5D0")
    sparkle(2168, 500, s * 0.7, "FFF5D0")
    sparkle(2140, 440, s * 0.5, "FFC870")
    sparkle(2090, 590, s * 0.6, "FFF5D0")
  }
}
