# hall_main: the Gallery Hall's main background (background layer 0), the
# whole hall of 3840 x 1080 world units. From west to east: the archive door on
# its landing and the basement stairwell, a window, the bench under the harbour
# painting, the wall clock, the plaque, the plinth of the tablet case, the bust's
# pedestal, the tall window with the moon, the desktop in front of the staff
# door, a window in Zarin's corner, the roof ladder and the east arch. Six
# pillars stand between them; the floor is checkered marble in perspective.
# The window openings stay transparent: the town and the sky layers show there.
# Props that objects draw (the case, the bust, the desk's front, the lamp, the
# things on the desk, ...) are separate sprites (hall_props.awk); the shared
# fixtures (plinth, desktop) come from hall_fixtures.awk.
BEGIN {
  print "size 3840 1080"
  WALL = "4A4F6A"; DARK = "2E3248"; STONE = "5A607C"; LIGHT_STONE = "6A708C"; EDGE = "20303A"
  WOOD = "6B4426"; WOOD_LIGHT = "8A5A33"; WOOD_DARK = "5A3920"; BRASS = "C9A34A"; BRASS_DARK = "8C6B22"
  FLOOR_TOP = 760

  # The windows: left and right side, where the arch springs, the sill.
  nw = split("540 2200 3100", wx1, " "); split("700 2440 3340", wx2, " ")
  SPRING = 300; SILL = 640

  ceiling_and_wall()
  mortar()
  floor_()
  print "noise 11 0.07"
  windows()
  pillars()
  archive_door()
  stairwell()
  bench_and_painting()
  clock_case()
  plaque()
  plinth()
  pedestal()
  staff_door()
  desktop()
  zarins_corner()
  ladder()
  east_arch()
  night_light()
}

# --- Walls ----------------------------------------------------------------------

function ceiling_and_wall(    i, left) {
  # Wall strips between the windows (each reaching 2 units into the next
  # opening, so no seam of half-covered pixels runs down the wall), the wall
  # over each arch and under each sill.
  left = 0
  for (i = 1; i <= nw; ++i) {
    rect(left, 60, wx1[i] + 2 - left, FLOOR_TOP - 60, WALL)
    above_arch(wx1[i], wx2[i], SPRING, 60, WALL)
    rect(wx1[i], SILL, wx2[i] - wx1[i], FLOOR_TOP - SILL, WALL)
    left = wx2[i] - 2
  }
  rect(left, 60, 3840 - left, FLOOR_TOP - 60, WALL)
  rect(0, 0, 3840, 70, "1E2236")                # ceiling
  rect(0, 70, 3840, 90, "3A3F58")               # frieze
  line(0, 72, 3840, 72, 6, STONE)               # cornice
  line(0, 160, 3840, 160, 4, STONE)
  rect(0, 734, 3840, 26, "2A2E42")              # skirting
  line(0, 734, 3840, 734, 3, STONE)
}

# Whether the box x1..x2, y1..y2 touches a window's opening (with its frame).
function in_window(x1, x2, y1, y2,    i, apex) {
  for (i = 1; i <= nw; ++i) {
    apex = SPRING - (wx2[i] - wx1[i]) / 2
    if (x2 > wx1[i] - 26 && x1 < wx2[i] + 26 && y2 > apex - 26 && y1 < SILL + 24) return 1
  }
  return 0
}

# Stone blocks: mortar courses every 60 units, joints every 120, staggered.
function mortar(    y, row, x, x0, start) {
  row = 0
  for (y = 220; y < 734; y += 60) {
    # the course line, broken where a window is
    start = 0
    for (x = 0; x <= 3840; x += 8) {
      if (in_window(x, x + 8, y - 2, y + 2) || x == 3840) {
        if (x > start) line(start, y, x, y, 3, "3D4159")
        start = x + 8
      }
    }
    # the joints of the course below the line
    x0 = (row % 2) ? 60 : 0
    for (x = x0 + 120; x < 3840; x += 120)
      if (!in_window(x - 2, x + 2, y, y + 60)) line(x, y, x, (y + 60 < 734 ? y + 60 : 734), 3, "3D4159")
    ++row
  }
}

# --- Floor ------------------------------------------------------------------------

# Checkered marble in perspective: the vanishing point lies at the hall's
# middle, at height 375 (screen centre height 250 at 1280 x 720). Rows are
# equal steps of depth, columns 160 units wide along the wall.
function floor_(    VX, VY, D, n, k, ya, yb, fa, fb, xa0, xa1, xb0, xb1, rows) {
  VX = 1920; VY = 375; D = 10
  rect(0, FLOOR_TOP - 2, 3840, 1082 - FLOOR_TOP, "A9A397")
  for (n = 0; n < 6; ++n) rows[n] = VY + (FLOOR_TOP - VY) * D / (D - n)
  for (n = 0; n < 5; ++n) {
    ya = rows[n]; yb = rows[n + 1]
    fa = (ya - VY) / (FLOOR_TOP - VY); fb = (yb - VY) / (FLOOR_TOP - VY)
    for (k = -14; k < 14; ++k) {
      if ((k + n) % 2) continue
      xa0 = VX + 160 * k * fa; xa1 = VX + 160 * (k + 1) * fa
      xb0 = VX + 160 * k * fb; xb1 = VX + 160 * (k + 1) * fb
      if (xb1 < -10 && xa1 < -10) continue
      if (xb0 > 3850 && xa0 > 3850) continue
      poly("C9C4B8", xa0 " " ya " " xa1 " " ya " " xb1 " " yb " " xb0 " " yb)
    }
  }
  # the red runner down the middle (the carpet walk area)
  poly("7A2230", "1150 820 2450 820 2520 1000 1080 1000")
  poly("8C2A3A", "1175 832 2425 832 2482 988 1118 988")
  line(1150, 820, 2450, 820, 4, "E0B33C"); line(1080, 1000, 2520, 1000, 4, "E0B33C")
  # the night over the floor: darker towards the wall
  vgrad(0, FLOOR_TOP, 3840, 320, alpha("0B1430", 150), alpha("0B1430", 90))
}

# --- Fixtures ------------------------------------------------------------------------

function windows(    i, cx) {
  for (i = 1; i <= nw; ++i) {
    arch_frame(wx1[i], wx2[i], SPRING, SILL, 20, STONE)
    cx = (wx1[i] + wx2[i]) / 2
    line(cx, SPRING - (wx2[i] - wx1[i]) / 2, cx, SILL, 8, "1E2236")   # mullion
    line(wx1[i], SPRING, wx2[i], SPRING, 8, "1E2236")                   # transom
    line(wx1[i], SPRING + 170, wx2[i], SPRING + 170, 6, "1E2236")
    rect(wx1[i] - 26, SILL, wx2[i] - wx1[i] + 52, 22, LIGHT_STONE)      # sill
    line(wx1[i] - 26, SILL + 22, wx2[i] + 26, SILL + 22, 3, DARK)
  }
}

function pillars(    n, cx, i) {
  n = split("470 790 1400 1985 2960 3470", cx, " ")
  for (i = 1; i <= n; ++i) {
    rect(cx[i] - 32, 100, 64, 630, "3A3F58")
    rect(cx[i] - 32, 100, 14, 630, "4A5070")
    rect(cx[i] + 18, 100, 14, 630, "2A2E42")
    rect(cx[i] - 46, 84, 92, 26, STONE)
    rect(cx[i] - 44, 720, 88, 40, STONE)
    line(cx[i] - 44, 760, cx[i] + 44, 760, 3, DARK)
  }
}

# The doorway of the archive door (its stream draws the door in it) on a
# stone landing two steps up from the floor.
function archive_door() {
  poly(LIGHT_STONE, "180 760 420 760 436 868 164 868")
  rect(164, 868, 272, 16, WALL)
  line(164, 868, 436, 868, 3, DARK)
  line(172, 812, 428, 812, 2, STONE)
  rect(203, 413, 194, 447, STONE)
  rect(193, 398, 214, 24, LIGHT_STONE)
  rect(225, 435, 150, 420, "1A1424")
}

# The basement stairs: an opening in the floor at the west front, in front of
# the archive's landing, with steps going down, and the kerb in front of it
# with the mouse hole. It lies clear of the inventory button in the screen's
# bottom-left corner (world x below 160 when the view is at the west end).
function stairwell(    k) {
  poly("120F18", "180 918 380 918 396 1004 166 1004")
  for (k = 1; k <= 4; ++k) line(182 + 2 * k, 918 + 17 * k, 382 + 3 * k, 918 + 17 * k, 5, "3A3F58")
  line(380, 918, 396, 1004, 6, EDGE)
  line(180, 918, 380, 918, 3, EDGE)
  line(180, 918, 166, 1004, 6, EDGE)
  rect(160, 1004, 250, 26, WALL)
  line(160, 1004, 410, 1004, 3, LIGHT_STONE)
  ellipse(300, 1020, 14, 12, "0A0A10")
  rect(286, 1020, 28, 10, "0A0A10")
}

function bench_and_painting() {
  # backrest and seat (Pim's cushion lies on it)
  rect(884, 692, 12, 120, WOOD_DARK); rect(1124, 692, 12, 120, WOOD_DARK)
  rect(878, 704, 264, 14, WOOD); rect(878, 732, 264, 12, WOOD); rect(878, 758, 264, 12, WOOD)
  poly(WOOD_LIGHT, "866 800 1154 800 1160 818 860 818")
  rect(860, 818, 300, 16, WOOD)
  rect(872, 834, 12, 40, WOOD_DARK); rect(1136, 834, 12, 40, WOOD_DARK)
  outline(box(860, 818, 300, 16), 3, EDGE)
  ellipse(960, 806, 78, 15, "7A2230")
  ellipse(950, 802, 60, 8, "8C2A3A")
  ring(960, 806, 78, 15, 3, EDGE)
  # the harbour painting above it
  rect(878, 298, 244, 244, BRASS_DARK)
  rect(886, 306, 228, 228, BRASS)
  vgrad(900, 320, 200, 110, "1E2A5A", "3B4F8C")
  rect(900, 430, 200, 90, "223355")
  line(910, 450, 960, 450, 2, "3B4F8C"); line(990, 475, 1060, 475, 2, "3B4F8C")
  rect(900, 404, 26, 26, "4A3020"); rect(926, 396, 30, 34, "3A2A1A"); rect(956, 410, 22, 20, "4A3020")
  rect(932, 404, 6, 6, "FFC870")
  poly("3A2A1A", "1038 430 1092 430 1100 446 1030 446")
  poly("E8D9B0", "1058 360 1070 360 1074 430 1054 430")
  rect(1055, 382, 18, 8, "B5542D")
  ellipse(1064, 354, 6, 6, "FFC870")
  poly(WOOD, "930 470 982 470 972 482 940 482")
  poly("E8D9B0", "956 438 956 468 976 468")
  outline(box(878, 298, 244, 244), 3, EDGE)
}

function clock_case() {
  roundrect(1192, 250, 136, 320, 16, WOOD)
  roundrect(1200, 258, 120, 304, 12, WOOD_LIGHT)
  ellipse(1260, 330, 60, 60, "3A2A1A")
  rect(1232, 420, 56, 120, "1A1424")
  line(1260, 420, 1260, 508, 3, BRASS)
  ellipse(1260, 515, 14, 14, BRASS)
  outline(box(1192, 250, 136, 320), 3, EDGE)
}

function plaque() {
  rect(1614, 800, 12, 78, BRASS_DARK)
  ellipse(1620, 880, 28, 6, BRASS_DARK)
  outlined(BRASS, "1572 768 1668 768 1674 806 1566 806")
  line(1588, 780, 1652, 780, 2, BRASS_DARK)
  line(1586, 788, 1654, 788, 2, BRASS_DARK)
  line(1584, 796, 1640, 796, 2, BRASS_DARK)
}

function pedestal() {
  rect(2058, 630, 154, 18, "A9A397")
  rect(2078, 648, 114, 132, "8F8A80")
  line(2100, 652, 2100, 776, 3, "7A766E"); line(2135, 652, 2135, 776, 3, "7A766E"); line(2170, 652, 2170, 776, 3, "7A766E")
  rect(2064, 780, 142, 24, "7A766E")
  outline(box(2058, 630, 154, 174), 3, EDGE)
}

function staff_door() {
  rect(2672, 312, 176, 448, STONE)
  rect(2690, 330, 140, 430, WOOD)
  rect(2702, 344, 52, 170, WOOD_DARK); rect(2766, 344, 52, 170, WOOD_DARK)
  rect(2702, 540, 52, 160, WOOD_DARK); rect(2766, 540, 52, 160, WOOD_DARK)
  rect(2728, 318, 64, 10, BRASS)
  ellipse(2812, 560, 6, 6, BRASS)
  outline(box(2690, 330, 140, 430), 3, EDGE)
}

function zarins_corner() {
  rect(3010, 690, 90, 70, WOOD); outline(box(3010, 690, 90, 70), 3, EDGE)
  line(3010, 725, 3100, 725, 3, WOOD_DARK)
  rect(3030, 640, 60, 50, WOOD_LIGHT); outline(box(3030, 640, 60, 50), 3, EDGE)
}

# The ladder up to the roof hatch in the ceiling.
function ladder(    y) {
  rect(3556, 36, 128, 48, "1A1424")
  outline(box(3556, 36, 128, 48), 4, STONE)
  line(3578, 84, 3572, 800, 12, EDGE); line(3664, 84, 3670, 800, 12, EDGE)
  for (y = 130; y <= 770; y += 48) {
    line(3575, y, 3667, y, 10, EDGE)
    line(3575, y, 3667, y, 6, WOOD_LIGHT)
  }
  line(3578, 84, 3572, 800, 8, WOOD); line(3664, 84, 3670, 800, 8, WOOD)
}

# The arch to the east wing: a dark passage.
function east_arch() {
  arch_frame(3700, 3830, 445, 780, 22, STONE)
  arch(3700, 3830, 445, 782, "141020")
  vgrad(3700, 600, 130, 182, alpha("2A2436", 0), alpha("2A2436", 255))
  rect(3690, 760, 150, 22, LIGHT_STONE)
}

# Lamp light on the wall and the floor by the desk, moonlight on the floor in
# front of the windows.
function night_light(    i) {
  glow(2710, 590, 250, 200, "FFC870", 6, 20)
  glow(2660, 900, 420, 120, "FFC870", 5, 20)
  for (i = 1; i <= nw; ++i)
    poly(alpha("A8C0F0", 34), (wx1[i] + 20) " 772 " (wx2[i] + 20) " 772 " (wx2[i] + 130) " 1010 " (wx1[i] + 130) " 1010")
}
