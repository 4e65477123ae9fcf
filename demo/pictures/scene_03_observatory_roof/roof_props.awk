# The Roof Observatory's prop sprites: one frame of one prop per run,
#   awk -v PROP=NAME -v FRAME=N -f shapes.awk -f roof_props.awk
# Drawn in reference units at their place on the roof or in the sky
# ("window" gives the box each fills) so that the frame offsets register them
# to the background: the objects stand at (0, 0) plus their position offset.
BEGIN {
  EDGE = "20303A"; BRASS = "C9A34A"; BRASS_DARK = "8C6B22"; BRASS_LIGHT = "E2C46E"; GOLD = "FFD75A"
  IRON = "2A2E3A"; IRON_LIGHT = "3C4252"; STAR = "FFF6D8"
  f = FRAME + 0
  if (PROP == "telescope") telescope()
  else if (PROP == "dial_panel") dial_panel()
  else if (PROP == "ring_outer_collar") collar(1560, BRASS_DARK)
  else if (PROP == "ring_middle_collar") collar(1640, BRASS)
  else if (PROP == "ring_inner_collar") collar(1720, BRASS_LIGHT)
  else if (PROP == "eyepiece_view") eyepiece()
  else if (PROP == "lantern_star_twinkle") lantern_star(f)
  else if (PROP == "gull_stars") gull()
  else if (PROP == "weathervane_spin") vane(f)
  else if (PROP == "lighthouse_lamp") lamp()
  else { print "roof_props.awk: no prop " PROP > "/dev/stderr"; exit 1 }
}

# The brass telescope on its fork, the tube pointing up and left over the
# harbour, the eyepiece low on the right. Inside the tube's polygon
# (1300..1750, 1100..1540).
function telescope() {
  print "window 1280 1080 1780 1560"
  outlined(IRON, "1490 1490 1560 1490 1556 1440 1494 1440")
  line(1500, 1445, 1505, 1360, 14, IRON_LIGHT)
  line(1550, 1445, 1545, 1360, 14, IRON_LIGHT)
  outlined(BRASS, "1330 1100 1370 1092 1712 1372 1690 1412")
  poly(BRASS_LIGHT, "1340 1104 1364 1099 1700 1376 1694 1386")
  ring(1350, 1098, 26, 14, 8, BRASS_DARK)
  ring(1525, 1250, 22, 30, 6, BRASS_DARK)
  outlined(BRASS_DARK, "1690 1400 1712 1372 1742 1398 1722 1424")
  ellipse(1736, 1412, 8, 8, "101018")
}

# The mount's dial plate: an iron board with a brass rim, the name plate on
# top (its hotspot), three tracks of five 72-unit columns with the home
# column marked.
function dial_panel(    r, y, c) {
  print "window 1230 1500 1650 1820"
  outlined(IRON, box(1240, 1545, 400, 265))
  outline(box(1246, 1551, 388, 253), 3, BRASS_DARK)
  outlined(BRASS, box(1390, 1512, 100, 34))
  rect(1402, 1524, 76, 4, BRASS_DARK)
  rect(1402, 1532, 60, 3, BRASS_DARK)
  for (r = 0; r < 3; ++r) {
    y = 1560 + 80 * r
    rect(1260, y + 22, 360, 28, "12141C")
    for (c = 0; c <= 5; ++c) line(1260 + 72 * c, y + 16, 1260 + 72 * c, y + 56, 2, IRON_LIGHT)
    line(1440, y + 4, 1440, y + 14, 3, GOLD)
  }
}

# One collar in its track row (top y), drawn in the home column (x 1404 to
# 1476, centre 1440) with its gold notch down the middle.
function collar(top, colour) {
  print "window 1404 " top " 1476 " (top + 72)
  roundrect(1409, top + 10, 62, 52, 8, colour)
  outline(box(1409, top + 10, 62, 52), 3, EDGE)
  line(1413, top + 24, 1467, top + 24, 2, alpha("FFFFFF", 60))
  line(1440, top + 12, 1440, top + 60, 6, GOLD)
}

# The view through the eyepiece over the whole screen: black with a round
# window of 137 render pixels at 720 lines (205.5 units) and a thin brass rim,
# its inner edge soft.
function eyepiece(    k) {
  print "window 0 0 1920 1080"
  ring(960, 540, 658, 658, 905, "000000")
  for (k = 0; k < 6; ++k) ring(960, 540, 200 + k, 200 + k, 2, alpha("000000", 40 + 30 * k))
  ring(960, 540, 207, 207, 4, BRASS_DARK)
}

# The Lantern Star, twinkling over six frames: a bright core, four long rays
# that grow and shrink, a warm halo.
function lantern_star(k,    s) {
  print "window 1100 340 1260 500"
  s = 40 + 14 * (k < 3 ? k : 5 - k)
  glow(1180, 420, 70, 70, "FFE6A0", 14, 8)
  sparkle(1180, 420, s, alpha(STAR, 230))
  sparkle(1180, 420, s * 0.5, "FFFFFF")
  ellipse(1180, 420, 9, 9, "FFFFFF")
}

# The Gull: seven stars, a bird with one wing lower than the other.
function gull(    n, i, p) {
  print "window 1340 250 1660 520"
  n = split("1360 330 1410 360 1460 390 1500 380 1540 400 1590 420 1640 470", p, " ")
  for (i = 1; i + 3 <= n; i += 2) line(p[i], p[i + 1], p[i + 2], p[i + 3], 2, alpha("9FB4E0", 60))
  for (i = 1; i < n; i += 2) {
    glow(p[i], p[i + 1], 12, 12, "DDE6FF", 30, 4)
    ellipse(p[i], p[i + 1], 4, 4, STAR)
  }
}

# The lighthouse's lamp alight, over the unlit one the roof's layers paint:
# the bright glass and a warm halo about the lamp room, inside the
# lighthouse's polygon (the harbour's layer spreads the light further).
function lamp() {
  print "window 1660 1084 1740 1164"
  glow(1700, 1124, 34, 28, "FFF0B8", 16, 6)
  ellipse(1700, 1124, 14, 12, "FFF2B0")
  ellipse(1700, 1122, 7, 6, "FFFFFF")
}

# The weathervane turning: the arrow seen from the side, its length the
# cosine of the turn, the cardinal cross fixed below. Eight frames a turn.
function vane(k,    a, c, s, L) {
  print "window 2380 1150 2620 1330"
  line(2500, 1190, 2500, 1330, 6, "1A1E28")
  line(2440, 1300, 2560, 1300, 4, "1A1E28")
  line(2500, 1280, 2500, 1320, 4, "1A1E28")
  a = 3.14159265358979 * 2 * k / 8
  c = cos(a); s = sin(a)
  L = 100 * c
  line(2500 - L, 1250 + 6 * s, 2500 + L, 1250 - 6 * s, 6, IRON_LIGHT)
  poly(IRON_LIGHT, (2500 + L) " " (1236 - 6 * s) " " (2500 + L + 26 * c) " " (1250 - 6 * s) " " (2500 + L) " " (1264 - 6 * s))
  poly(BRASS_DARK, (2500 - L) " " (1250 + 6 * s) " " (2500 - L - 30 * c) " " (1230 + 6 * s) " " (2500 - L - 30 * c) " " (1270 + 6 * s))
  ellipse(2500, 1250, 8, 8, BRASS)
  ellipse(2500, 1188, 6, 6, BRASS)
}
