# The Archive's prop sprites: one frame of one prop per run,
#   awk -v PROP=NAME -v FRAME=N -f shapes.awk -f archive_props.awk
# Drawn in world units at their place in the room ("window" gives the box each
# fills) so that the frame offsets register them to the background: the
# objects stand at (0, 0). Each box holds its object's hotspot point.
BEGIN {
  EDGE = "20303A"; BRASS = "C9A34A"; BRASS_DARK = "8C6B22"; WOOD = "6B4426"; WOOD_LIGHT = "8A5A33"
  WOOD_DARK = "4A2E18"; PAPER = "E8D9B0"; INK = "3A2A1A"; FLAME = "FFC870"; FLAME_DEEP = "FF9F40"
  f = FRAME + 0
  if (PROP == "telegraph_idle") telegraph(0)
  else if (PROP == "telegraph_clatter") telegraph(f)
  else if (PROP == "oil_lamp") oil_lamp(f)
  else if (PROP == "lamp_flicker") { oil_lamp(1); flame(f) }
  else if (PROP == "drawer_open") drawer(f)
  else if (PROP == "matches_box") matches_box()
  else { print "archive_props.awk: no prop " PROP > "/dev/stderr"; exit 1 }
}

# The telegraph on its stand: a brass sounder, the key and a reel of tape.
# Frame k of the clatter: the lever down on odd frames, the tape k steps long.
# Hotspot (300, 560).
function telegraph(k,    down, n, i) {
  print "window 200 440 420 600"
  outlined(WOOD_DARK, box(210, 530, 200, 30))
  outlined(BRASS, box(230, 490, 50, 40))
  ring(255, 476, 18, 18, 6, BRASS_DARK)
  down = k % 2
  line(300, 522 + 6 * down, 370, 508 + 14 * down, 6, BRASS_DARK)
  ellipse(372, 508 + 14 * down, 9, 6, "2A1A0C")
  n = 20 + 8 * k
  poly(PAPER, "280 548 " (280 + n) " 548 " (280 + n) " 556 280 556")
  for (i = 0; i < k; ++i) rect(288 + i * 8, 550, 4, 3, INK)
  outline(box(210, 530, 200, 30), 2, EDGE)
}

# The oil lamp on the desk: brass foot, a glass chimney; frame 1 lit, in a
# smooth dithered halo. Hotspot (1320, 520).
function oil_lamp(lit) {
  print "window 1200 380 1440 570"
  if (lit) {
    radial(1320, 500, 110, 110, alpha(FLAME, 110))
    print "dither 43"
  }
  outlined(BRASS, "1290 560 1350 560 1338 540 1302 540")
  ellipse(1320, 528, 22, 14, BRASS_DARK)
  outlined(alpha("D8E8F0", lit ? 110 : 70), "1306 515 1334 515 1340 470 1326 440 1314 440 1300 470")
  if (lit) flame(0)
}

# The flame inside the chimney, leaning a little with each frame.
function flame(k,    lean, h) {
  lean = (k % 2 ? 3 : -2) * (k < 2 ? 1 : -1)
  h = 34 + 4 * (k % 3)
  poly(FLAME_DEEP, "1312 512 1328 512 " (1320 + lean) " " (512 - h))
  poly(FLAME, "1315 510 1325 510 " (1320 + lean) " " (512 - h + 10))
}

# The desk drawer sliding out towards the viewer, 5 frames, 0 shut.
function drawer(k,    d) {
  print "window 1180 590 1380 740"
  d = k * 18
  if (k > 0) poly(WOOD_DARK, "1212 612 1348 612 " (1348 + d / 6) " " (612 + d) " " (1212 - d / 6) " " (612 + d))
  outlined(WOOD_LIGHT, box(1208 - d / 6, 608 + d, 144 + d / 3, 48))
  roundrect(1266, 626 + d, 28, 10, 4, BRASS)
}

# A red matchbox with one match out, lying in the middle of the open drawer
# (drawn over the drawer's dark inside, below its front's top edge at 680).
# Hotspot (1286, 646).
function matches_box() {
  print "window 1242 620 1332 672"
  outlined("B5302D", box(1250, 634, 66, 30))
  rect(1256, 640, 54, 8, "E8D9B0")
  line(1300, 632, 1322, 624, 3, "E8D9B0")
  ellipse(1323, 624, 4, 4, "B5302D")
}
