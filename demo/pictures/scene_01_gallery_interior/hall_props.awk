# The Gallery Hall's prop sprites: one frame of one prop per run,
#   SRC=demo awk -v PROP=NAME -v FRAME=N -f shapes.awk -f hall_fixtures.awk \
#     -f ../scene_00_map_velmo_closeup/signs.awk -f hall_props.awk
# (the case's tablet reads its signs from $SRC/puzzles/cune_signs.txt).
# Each is drawn in world units at its place in the hall ("window" gives the box
# it fills), so that its frame offsets register it to the background: the
# objects stand at (0, 0) with no position offset. Each frame's box holds the
# hotspot point of its object's definition.
BEGIN {
  EDGE = "20303A"; BRASS = "C9A34A"; BRASS_DARK = "8C6B22"; WOOD = "6B4426"; WOOD_LIGHT = "8A5A33"
  WOOD_DARK = "5A3920"; PARCHMENT = "E8D9B0"; INK = "3A2A1A"
  f = FRAME + 0
  if (PROP == "case_tablet") case_tablet()
  else if (PROP == "case_label_new") case_label_new(f)
  else if (PROP == "bust_founder") bust_founder()
  else if (PROP == "desk") desk()
  else if (PROP == "desk_lamp_glow") desk_lamp_glow(f)
  else if (PROP == "archive_key") archive_key()
  else if (PROP == "pim_dish") pim_dish(f)
  else if (PROP == "sardine_tin") sardine_tin()
  else if (PROP == "pencil") pencil()
  else if (PROP == "blank_label") blank_label()
  else if (PROP == "toolbag") toolbag()
  else if (PROP == "pim_sleep") pim_sleep(f)
  else { print "hall_props.awk: no prop " PROP > "/dev/stderr"; exit 1 }
}

# --- The tablet case ---------------------------------------------------------

# The glass case on its plinth with the clay tablet inside; glass highlights
# at alpha 80. Hotspot (1800, 720).
function the_case() {
  plinth()
  rect(1696, 700, 208, 14, BRASS_DARK)
  rect(1700, 566, 200, 136, alpha("C8E0FF", 40))
  rect(1785, 684, 30, 16, BRASS_DARK)
  case_clay_tablet()
  outline(box(1752, 598, 96, 88), 2, alpha(EDGE, 200))
  line(1712, 576, 1712, 690, 3, alpha("FFFFFF", 80))
  line(1722, 576, 1748, 576, 3, alpha("FFFFFF", 80))
  poly(alpha("FFFFFF", 80), "1862 572 1880 572 1822 698 1804 698")
  rect(1696, 556, 208, 12, BRASS_DARK)
  outline(box(1696, 556, 208, 158), 3, EDGE)
}

# The clay tablet, 96 x 88 at (1752, 598): the signs of its copy on the reading
# table, small, so the player knows it again: twenty in four ruled rows of
# five, in the order they are read. The signs are drawn in world units: their
# least stroke width (1.5) comes to one render pixel at 1280 x 720.
function case_clay_tablet(    words, n, i, face) {
  face = "C29466"
  load_signs(ENVIRON["SRC"] "/puzzles/cune_signs.txt")
  n = tablet_words(words)
  roundrect(1752, 598, 96, 88, 10, "A87A4E")
  roundrect(1755, 601, 90, 82, 8, face)
  for (i = 0; i < n; ++i)
    sign(words[i + 1], 1757 + (i % 5) * 17.2, 602 + int(i / 5) * 20, 16 / 64, "4A3020", "E0BC90", face)
  for (i = 1; i <= 4; ++i) line(1758, 600 + i * 20, 1842, 600 + i * 20, 1.5, "8E6440")
}

function case_tablet() {
  print "window 1680 540 1920 890"
  the_case()
}

# case_label_new: the new label appears on a card at the foot of the plinth
# with a sparkle (the sound cue's event is on frame 3, the brightest); the
# last frame shows the label written, without sparkles.
function case_label_new(f,    sizes, s, a) {
  print "window 1680 540 1920 940"
  the_case()
  split("0 8 14 22 16 10 5 0", sizes, " ")
  a = f >= 7 ? 255 : int(255 * f / 6)
  if (a > 0) {
    poly(alpha(PARCHMENT, a), "1752 894 1848 894 1852 928 1748 928")
    outline("1752 894 1848 894 1852 928 1748 928", 3, alpha(EDGE, a))
    if (f >= 5) {
      line(1764, 904, 1834, 904, 2, INK); line(1762, 912, 1830, 912, 2, INK); line(1760, 920, 1812, 920, 2, INK)
    }
  }
  s = sizes[f + 1]
  if (s > 0) {
    sparkle(1760, 892, s, "FFF5D0")
    sparkle(1842, 902, s * 0.7, "FFF5D0")
    sparkle(1802, 930, s * 0.5, "FFC870")
    sparkle(1862, 600, s * 0.6, "FFF5D0")
  }
}

# --- The bust --------------------------------------------------------------------

# Admiral Velm in bronze, on the pedestal the background paints (its top at
# y 630). Hotspot (2150, 560).
function bust_founder() {
  print "window 2070 430 2200 640"
  outlined(BRASS_DARK, "2088 632 2182 632 2176 580 2160 562 2110 562 2094 580")
  ellipse(2100, 574, 12, 7, BRASS); ellipse(2170, 574, 12, 7, BRASS)
  rect(2122, 532, 26, 34, "A88636")
  ellipse(2135, 505, 30, 38, "A88636")
  ring(2135, 505, 30, 38, 3, EDGE)
  line(2124, 500, 2130, 500, 3, "5E4A1A"); line(2140, 500, 2146, 500, 3, "5E4A1A")
  line(2135, 504, 2132, 516, 2, "5E4A1A"); line(2127, 524, 2143, 524, 2, "5E4A1A")
  outlined("5E4A1A", "2096 488 2174 488 2162 462 2135 450 2108 462")
  line(2118, 512, 2120, 470, 2, alpha("FFE8A0", 120))
  rect(2090, 626, 90, 8, "5E4A1A")
}

# --- The desk and what stands on it ------------------------------------------

# The desk's front, from the desktop's edge (y 746) to the floor. Hotspot
# (2620, 760).
function desk(    k) {
  print "window 2395 740 2885 870"
  outlined(WOOD, "2408 746 2872 746 2872 860 2408 860")
  rect(2404, 744, 472, 8, WOOD_LIGHT)
  for (k = 0; k < 3; ++k) {
    rect(2430 + k * 145, 766, 130, 78, WOOD_DARK)
    ellipse(2495 + k * 145, 776, 8, 3, BRASS)
  }
}

# The lamp on the desk and its glow, which breathes over three frames: it
# brightens and dims in place, so the lamp answers the pointer over the same
# patch of wall in every frame. Hotspot (2700, 600).
function desk_lamp_glow(f) {
  print "window 2560 430 2860 752"
  glow(2710, 596, 120, 96, "FFC870", 12 + 2 * f, 10)
  ellipse(2710, 742, 30, 7, BRASS_DARK)
  ring(2710, 742, 30, 7, 2, EDGE)
  line(2710, 740, 2710, 612, 6, BRASS_DARK)
  ellipse(2710, 614, 22, 6, "FFF2B0")
  outlined("2F6B4A", "2668 560 2752 560 2776 612 2644 612")
  line(2672, 566, 2748, 566, 3, alpha("FFFFFF", 60))
}

# A blue and silver sardine tin, lying flat. Hotspot (2520, 730).
function sardine_tin() {
  print "window 2485 714 2556 748"
  roundrect(2490, 722, 60, 22, 6, "3A5A9A")
  rect(2494, 722, 52, 6, "C8CCD4")
  ellipse(2520, 735, 16, 5, "C8CCD4")
  outline(box(2490, 722, 60, 22), 3, EDGE)
}

# A yellow pencil. Hotspot (2580, 735).
function pencil() {
  print "window 2548 724 2616 748"
  line(2556, 741, 2604, 731, 10, EDGE)
  line(2558, 741, 2602, 731, 6, "E0B33C")
  poly(INK, "2604 727 2614 729 2606 735")
  line(2556, 741, 2562, 740, 6, "D07080")
}

# A blank cream label card. Hotspot (2640, 738).
function blank_label() {
  print "window 2614 722 2670 750"
  outlined("F6EBD0", "2620 730 2660 726 2664 744 2624 748")
}

# --- Elsewhere -------------------------------------------------------------------

# The archive key, on the bench's seat where Pim slept. Hotspot (965, 835).
function archive_key() {
  print "window 926 818 1006 850"
  ring(942, 834, 10, 10, 6, EDGE)
  ring(942, 834, 10, 10, 3, BRASS)
  line(952, 834, 996, 834, 8, EDGE)
  line(952, 834, 994, 834, 4, "4A4A56")
  rect(984, 835, 9, 9, EDGE); rect(985, 836, 7, 7, "4A4A56")
}

# Pim's teal dish on the floor; frame 1 with the sardines. Hotspot (760, 990).
function pim_dish(f,    k, x) {
  print "window 716 972 806 1008"
  ellipse(760, 992, 38, 11, "2F8C8A")
  ring(760, 992, 38, 11, 3, EDGE)
  ellipse(760, 990, 30, 7, "1F6A68")
  if (f == 1)
    for (k = 0; k < 3; ++k) {
      x = 744 + k * 14
      poly("C8CCD4", (x - 8) " " (990 - k % 2) " " (x + 6) " " (986 - k % 2) " " (x + 6) " " (994 - k % 2))
      poly("C8CCD4", (x + 5) " " (990 - k % 2) " " (x + 10) " " (986 - k % 2) " " (x + 10) " " (994 - k % 2))
    }
}

# Zarin's rust-red leather toolbag with tools sticking out. Hotspot (3380, 960).
function toolbag() {
  print "window 3256 914 3412 1026"
  line(3300, 952, 3290, 922, 8, EDGE); line(3300, 952, 3290, 922, 4, "C8CCD4")
  line(3352, 952, 3366, 928, 8, EDGE); line(3352, 952, 3366, 928, 4, "E0B33C")
  ring(3333, 952, 36, 22, 8, EDGE)
  ring(3333, 952, 36, 22, 4, "5A2A14")
  roundrect(3264, 946, 138, 78, 16, EDGE)
  roundrect(3268, 950, 130, 70, 14, "9A4424")
  rect(3268, 962, 130, 6, "5A2A14")
  rect(3326, 958, 14, 14, BRASS)
}

# Pim asleep on the bench's cushion, curled up: his breathing lifts his back,
# and his right ear twitches in frames 5 and 6. Hotspot (960, 830). Drawn at
# PIM_CURL of the size he was first drawn at, about the cushion's middle (958,
# 830): curled up he is about as big as he is awake on the floor, drawn from
# his pack on the cat's scale line.
function pim_sleep(f,    breath, b, tip, ear) {
  print "window 880 750 1062 838"
  PIM_CURL = 0.7
  split("0 2 4 5 4 2 1 0", breath, " ")
  b = breath[f + 1]
  tip = (f == 5 || f == 6) ? 1030 : 1024
  ear = "1014 780 " tip " " (f == 5 || f == 6 ? 770 : 764) " 1028 782"
  ellipse(curl_x(958), curl_y(808 - b / 2), curl_d(60), curl_d(25 + b / 2), EDGE)
  ellipse(curl_x(958), curl_y(808 - b / 2), curl_d(57), curl_d(22 + b / 2), "8A8A8A")
  curl_line(930, 790 - b, 926, 816, 5, "5E5E5E"); curl_line(952, 788 - b, 950, 818, 5, "5E5E5E"); curl_line(974, 790 - b, 976, 816, 5, "5E5E5E")
  curl_line(904, 822, 1004, 828, 12, EDGE); curl_line(906, 822, 1002, 828, 8, "8A8A8A")
  ellipse(curl_x(1012), curl_y(794), curl_d(24), curl_d(20), EDGE)
  ellipse(curl_x(1012), curl_y(794), curl_d(21), curl_d(17), "8A8A8A")
  poly("8A8A8A", curl_points("996 782 1002 766 1010 780"))
  poly("8A8A8A", curl_points(ear))
  outline(curl_points("996 782 1002 766 1010 780"), 2, EDGE)
  outline(curl_points(ear), 2, EDGE)
  curl_line(1000, 796, 1008, 797, 2, "3A3A3A"); curl_line(1016, 797, 1024, 796, 2, "3A3A3A")
  ellipse(curl_x(1010), curl_y(810), curl_d(10), curl_d(6), "F0F0F0")
}

# The curled-up cat's points and sizes, drawn at PIM_CURL about (958, 830).
function curl_x(x) { return 958 + (x - 958) * PIM_CURL }
function curl_y(y) { return 830 + (y - 830) * PIM_CURL }
function curl_d(d) { return d * PIM_CURL }
function curl_line(x1, y1, x2, y2, width, colour) { line(curl_x(x1), curl_y(y1), curl_x(x2), curl_y(y2), curl_d(width), colour) }
function curl_points(points,    n, p, i, out) {
  n = split(points, p, " ")
  out = ""
  for (i = 1; i < n; i += 2) out = out (i > 1 ? " " : "") curl_x(p[i]) " " curl_y(p[i + 1])
  return out
}
