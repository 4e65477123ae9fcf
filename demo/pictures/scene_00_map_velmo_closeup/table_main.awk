# The Reading Table's background "table_main", 1280 x 720 render pixels (two
# thirds of a world unit):
#   awk -f shapes.awk -f table_main.awk
# The dark table; the map of Velmo in 1886 over the map zone (world 560..1520 x
# 160..880, px 373..1013 x 107..587, 12 x 9 cells of 53.3 px): the town on the
# land to the west and south, the sea to the north-east, the harbour between
# its two moles, the lighthouse on its rock off the harbour mouth in cell
# (9, 2) where the brass pin marks it, the fish market's square in cell (3, 6);
# the brass pin's tray and the magnifying glass's shadow. The pale paper the
# cuneform puzzle writes on lies on the table only while the puzzle is open:
# it is the pictures of two objects of their own (86-closeup-pictures.sh).
BEGIN {
  INK = "5A4030"; INK_LIGHT = "A08866"; PARCHMENT = "E8DCBC"; BLOCK = "D8C6A0"
  SEA = "B5C9CC"; SEA_LINE = "8CA6AE"
  MAP_X0 = 373; MAP_Y0 = 107; MAP_X1 = 1013; MAP_Y1 = 587
  # The coast from the map's top edge to its right edge, round the harbour:
  # the north mole leaves it at point 6, the south mole at point 13.
  COAST = "770 107 778 130 788 156 792 182 790 206 786 226 782 246 784 268 794 288 810 302 830 310 850 310 866 304 " \
          "878 318 896 334 922 348 952 360 984 370 1013 378"

  print "size 1280 720"
  print "fill 5A3A22FF"
  wood_grain()
  print "noise 11 0.12"
  rect(379, 113, 640, 480, "2A180C60")
  velmo_map()
  print "noise 12 0.04"
  pin_tray()
  # The magnifying glass's shadow (the glass is the archive's picture).
  ellipse(208, 596, 32, 29, "1E100850")
  line(236, 606, 300, 636, 8, "1E100850")
}

function wood_grain(    i, y) {
  for (i = 0; i < 18; ++i) {
    y = 20 + i * 41 + (i % 3) * 7
    line(0, y, 1280, y + 6 - (i % 4) * 3, 2, "4A2E1A80")
  }
}

# --- The map -------------------------------------------------------------------

function velmo_map(    n, p, i, k, land) {
  rect(MAP_X0, MAP_Y0, MAP_X1 - MAP_X0, MAP_Y1 - MAP_Y0, SEA)
  # Old maps line the water along the coast: copies of it further out.
  n = split(COAST, p, " ")
  for (k = 1; k <= 4; ++k)
    for (i = 1; i + 3 <= n; i += 2)
      water_line(p[i] + 6 * k, p[i + 1] - 5 * k, p[i + 2] + 6 * k, p[i + 3] - 5 * k)
  land = MAP_X0 " " MAP_Y0 " " COAST " " MAP_X1 " " MAP_Y1 " " MAP_X0 " " MAP_Y1
  poly(PARCHMENT, land)
  for (i = 1; i + 3 <= n; i += 2) line(p[i], p[i + 1], p[i + 2], p[i + 3], 2, INK)
  harbour()
  lighthouse()
  town()
  fish_market()
  # The cartouche with the map's title, where the map's point answers.
  roundrect(616, 134, 154, 32, 6, "F2E8CCFF")
  outline("616 134 770 134 770 166 616 166", 2, "8A6A48")
  print "ctext 693 158 18 " INK "FF \"Velmo 1886\""
  scale_bar(930, 566)
  # The neat line.
  outline(MAP_X0 " " MAP_Y0 " " MAP_X1 " " MAP_Y0 " " MAP_X1 " " MAP_Y1 " " MAP_X0 " " MAP_Y1, 2, "8A6A48")
  outline((MAP_X0 + 6) " " (MAP_Y0 + 6) " " (MAP_X1 - 6) " " (MAP_Y0 + 6) " " (MAP_X1 - 6) " " (MAP_Y1 - 6) " " \
          (MAP_X0 + 6) " " (MAP_Y1 - 6), 1, "A08866")
}

function inside_map(x, y) { return x > MAP_X0 + 2 && x < MAP_X1 - 2 && y > MAP_Y0 + 2 && y < MAP_Y1 - 2 }

function water_line(x1, y1, x2, y2) {
  if (inside_map(x1, y1) && inside_map(x2, y2)) line(x1, y1, x2, y2, 1.2, SEA_LINE)
}

# The harbour: two moles round the basin, a quay with two jetties, boats.
function harbour() {
  line(786, 228, 848, 236, 9, INK)
  line(786, 228, 848, 236, 5, PARCHMENT)
  line(866, 306, 863, 268, 9, INK)
  line(866, 306, 863, 268, 5, PARCHMENT)
  line(800, 294, 818, 280, 4, INK)
  line(826, 308, 836, 290, 4, INK)
  boat(822, 262); boat(842, 280); boat(806, 252)
  # An anchor in the basin.
  line(830, 240, 830, 254, 2, INK)
  line(825, 243, 835, 243, 2, INK)
  ring(830, 254, 6, 4, 2, INK)
}

function boat(x, y) {
  poly(INK, (x - 7) " " y " " (x + 7) " " y " " (x + 4) " " (y + 4) " " (x - 4) " " (y + 4))
  line(x, y, x, y - 9, 1.5, INK)
  poly(INK_LIGHT, x " " (y - 9) " " (x + 6) " " (y - 2) " " x " " (y - 2))
}

# The lighthouse on its rock, off the harbour mouth: cell (9, 2), world
# 1280..1360 x 320..400, px 853..907 x 213..267; the pin's tip at its centre
# (880, 240) stands on the tower.
function lighthouse(    k, a) {
  ring(881, 243, 30, 22, 1.2, SEA_LINE)
  ring(881, 243, 40, 30, 1.2, SEA_LINE)
  poly("C8B48C", "864 246 869 233 880 228 893 231 899 242 895 253 884 258 871 255")
  outline("864 246 869 233 880 228 893 231 899 242 895 253 884 258 871 255", 2, INK)
  poly("F4EEE0", "875 250 887 250 884 224 878 224")
  rect(876, 236, 10, 4, "B03A2AFF")
  outline("875 250 887 250 884 224 878 224", 1.5, INK)
  rect(876, 216, 10, 8, INK)
  ellipse(881, 218, 3, 3, "F0B040FF")
  for (k = 0; k < 8; ++k) {
    a = k * 3.14159265358979 / 4
    if (k == 2) continue  # none down the tower
    line(881 + 7 * cos(a), 218 + 7 * sin(a), 881 + 13 * cos(a), 218 + 13 * sin(a), 1.5, "C07820FF")
  }
}

# The town round the harbour: blocks, densest by the quay, between the roads
# that leave it (to the fish market and on south, west along the shore road,
# south from the market hill, east along the coast); fields and gardens
# further out. Left clear: the cartouche, the compass rose's cell, the market
# square and the shore.
function town(    x, y, w, h, cx, cy, d, i, n, r) {
  ROADS[1] = "792 296 690 372 590 448 540 510 504 580"
  ROADS[2] = "786 236 700 228 600 244 500 250 380 265"
  ROADS[3] = "868 312 920 370 970 400 1006 414"
  ROADS[4] = "700 228 692 330 684 470 681 580"
  NROADS = 4
  rnd_seed(1886)
  fields()
  for (y = 140; y < 582; y += 21)
    for (x = 380; x < 1008; x += 27) {
      w = rnd_range(15, 23); h = rnd_range(11, 16)
      cx = x + w / 2 + rnd_range(-2, 2); cy = y + h / 2 + rnd_range(-2, 2)
      d = sqrt((cx - 800) * (cx - 800) + (cy - 290) * (cy - 290))
      r = rnd()
      if (r > (d < 150 ? 0.9 : d < 290 ? 0.9 - (d - 150) / 170 : 0.06)) continue
      if (cx - w / 2 < MAP_X0 + 8 || cx + w / 2 > MAP_X1 - 8 || cy + h / 2 > MAP_Y1 - 8) continue
      if (cx + w / 2 > coast_x(cy - h / 2) - 10 || cx + w / 2 > coast_x(cy + h / 2) - 10) continue
      if (cx > 600 && cx < 790 && cy < 178) continue
      if (cx < 440 && cy < 176) continue
      if (cx > 520 && cx < 600 && cy > 416 && cy < 492) continue
      if (road_distance(cx, cy) < 8 + (w > h ? w : h) / 2) continue
      poly(BLOCK, box(cx - w / 2, cy - h / 2, w, h))
      outline(box(cx - w / 2, cy - h / 2, w, h), 1, INK_LIGHT)
    }
  for (i = 1; i <= NROADS; ++i) road(ROADS[i])
}

function road(points,    n, p, i) {
  n = split(points, p, " ")
  for (i = 1; i + 3 <= n; i += 2) line(p[i], p[i + 1], p[i + 2], p[i + 3], 9, INK_LIGHT)
  for (i = 1; i + 3 <= n; i += 2) line(p[i], p[i + 1], p[i + 2], p[i + 3], 7, "F0E8D2")
}

function road_distance(x, y,    i, n, p, k, d, best) {
  best = 1e9
  for (i = 1; i <= NROADS; ++i) {
    n = split(ROADS[i], p, " ")
    for (k = 1; k + 3 <= n; k += 2) {
      d = segment_distance(x, y, p[k], p[k + 1], p[k + 2], p[k + 3])
      if (d < best) best = d
    }
  }
  return best
}

function segment_distance(x, y, ax, ay, bx, by,    t, dx, dy) {
  t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay))
  if (t < 0) t = 0
  if (t > 1) t = 1
  dx = x - (ax + t * (bx - ax)); dy = y - (ay + t * (by - ay))
  return sqrt(dx * dx + dy * dy)
}

# Fields in furrows to the west and south, a wood by the western edge, dunes
# along the shore to the south-east.
function fields(    i, x, y) {
  field(392, 300, 80, 60, 0); field(400, 390, 70, 70, 1); field(560, 520, 90, 52, 1)
  field(760, 500, 100, 70, 0); field(880, 470, 110, 60, 1)
  for (i = 0; i < 40; ++i) {
    x = rnd_range(384, 430); y = rnd_range(186, 290)
    ellipse(x, y, 4, 4, "9AA67A")
  }
  for (i = 0; i < 60; ++i) {
    y = rnd_range(330, 470); x = coast_x(y - 4) - rnd_range(4, 30)
    if (x > 880) ellipse(x, y, 1.5, 1.5, INK_LIGHT)
  }
}

function field(x, y, w, h, slant,    k) {
  for (k = 0; k <= w; k += 6)
    line(x + k, y, x + k + (slant ? 10 : 0), y + h, 1, "C0B08A")
}

# Where the coast runs at height y (its x), on the land's side.
function coast_x(y,    n, p, i, t) {
  n = split(COAST, p, " ")
  for (i = 1; i + 3 <= n; i += 2) {
    if ((p[i + 1] <= y && y <= p[i + 3]) || (p[i + 3] <= y && y <= p[i + 1])) {
      if (p[i + 3] == p[i + 1]) return p[i] < p[i + 2] ? p[i] : p[i + 2]
      t = (y - p[i + 1]) / (p[i + 3] - p[i + 1])
      return p[i] + t * (p[i + 2] - p[i])
    }
  }
  return MAP_X1
}

# The fish market's square, cell (3, 6): px 533..587 x 427..480.
function fish_market() {
  poly("EFE6CF", box(536, 430, 48, 46))
  outline(box(536, 430, 48, 46), 1.5, INK_LIGHT)
  ellipse(563, 453, 13, 7, "3A2A1E")
  poly("3A2A1E", "552 453 540 444 540 462")
  ellipse(569, 451, 1.5, 1.5, PARCHMENT)
}

function scale_bar(x, y,    i) {
  for (i = 0; i < 4; ++i) rect(x + i * 16, y, 16, 5, i % 2 ? PARCHMENT : INK)
  outline(box(x, y, 64, 5), 1, INK)
}

# --- The brass pin's tray ----------------------------------------------------------

function pin_tray() {
  roundrect(1062, 564, 144, 94, 12, "1E100860")
  roundrect(1058, 558, 144, 94, 12, "9A7A3EFF")
  roundrect(1062, 562, 136, 86, 10, "C8A85AFF")
  roundrect(1068, 568, 124, 74, 8, "4E3020FF")
}
