# The Roof Observatory's layers, light mask and shadow map: one part per run,
#   awk -v PART=NAME -f shapes.awk -f roof_layers.awk
# in reference units. The roof is 2880 x 2160 (1920 x 1440 render pixels at
# 1280 x 720); the view is locked to its bottom, so the horizon (y 1330) and
# the lighthouse's lamp (1700, 1124) show above the parapet. The lamp is
# painted dark: lit, it is the lighthouse's own picture (roof_props.awk). The
# farther layers are smaller and scroll more slowly; drawn for the view at
# the bottom, their points sit 240 (harbour) and 420 (stars) units higher
# than the roof's and a little to the left. Through the telescope the roof's
# layer is roof_scope: the same horizon with the sea where the roof was.
BEGIN {
  EDGE = "20303A"; TIN = "4A5266"; TIN_DARK = "2E3444"; SEAM = "626C84"; WOOD = "6B4426"
  WOOD_DARK = "4A2E18"; WOOD_LIGHT = "8A5A33"; BRICK = "3A3442"; TOWN = "141A2E"; LAMP_DARK = "4A4E5C"
  BEAM = "FFF0B8"
  if (PART == "roof_main") roof_main()
  else if (PART == "roof_scope") roof_scope()
  else if (PART == "roof_harbour_beam") harbour(1)
  else if (PART == "roof_harbour_dark") harbour(0)
  else if (PART == "roof_stars") stars()
  else if (PART == "roof_railing_fg") railing()
  else if (PART == "roof_lightmask") lightmask()
  else if (PART == "shadowmap_roof") shadowmap()
  else { print "roof_layers.awk: no part " PART > "/dev/stderr"; exit 1 }
}

# The picture's canvas: the whole W x H, or with TOP set only the band from
# TOP down (the rows above it left out of the stored picture; they are
# transparent).
function canvas(w, h) {
  if (TOP != "") print "window 0 " TOP " " w " " h
  else print "size " w " " h
}

# The roof, the town on the horizon and the lighthouse; the sky is left
# transparent for the layers behind.
function roof_main() {
  canvas(2880, 2160)
  # The sea below the horizon, a little see-through for the harbour's glow.
  vgrad(0, 1330, 2880, 200, alpha("0E1A36", 215), alpha("16264A", 235))
  horizon()
  roof()
}

# The telescope's view of the same sky: the horizon and the sea, with none
# of the roof in front of them (the sea goes on down where the roof was).
function roof_scope() {
  canvas(2880, 2160)
  vgrad(0, 1330, 2880, 200, alpha("0E1A36", 215), alpha("16264A", 235))
  vgrad(0, 1530, 2880, 630, alpha("16264A", 235), "1A2C52")
  horizon()
}

# The town on the shore and the lighthouse on its rock, its lamp unlit.
function horizon(    i, x, w, h, y) {
  # The town's roofs along the shore, with a few lit windows.
  rnd_seed(303)
  for (x = -40; x < 2880; x += w) {
    w = rnd_range(90, 210)
    h = rnd_range(40, 130)
    poly(TOWN, x " 1345 " x " " (1345 - h) " " (x + w / 2) " " (1345 - h - rnd_range(10, 50)) " " (x + w) " " (1345 - h) " " (x + w) " 1345")
    if (rnd() < 0.5) rect(x + w * 0.3, 1345 - h * 0.6, 10, 12, "F2C46A")
  }
  # The lighthouse on its rock: a tapering striped tower, the lamp room on top.
  poly("1B2236", "1620 1350 1660 1320 1750 1318 1790 1350")
  poly("D8D4CC", "1672 1322 1728 1322 1716 1150 1684 1150")
  for (i = 0; i < 3; ++i) {
    y = 1290 - 50 * i
    poly("A8343A", (1674 + 2 * i) " " y " " (1726 - 2 * i) " " y " " (1725 - 2 * i) " " (y - 22) " " (1675 + 2 * i) " " (y - 22))
  }
  rect(1676, 1140, 48, 10, "2A2A34")
  rect(1682, 1108, 36, 32, "3A3A44")
  ellipse(1700, 1124, 14, 12, LAMP_DARK)
  poly("2A2A34", "1678 1108 1722 1108 1700 1088")
}

# The roof in front of the horizon: the parapet, the tin, the hatch, the
# catwalk, the platform, the telescope's pier and the weathervane's mast.
function roof(    i, x, y) {
  # The parapet, then the tin roof with its seams and puddles.
  rect(0, 1470, 2880, 60, BRICK)
  for (x = 0; x < 2880; x += 80) line(x, 1470, x, 1530, 2, "2A2632")
  line(0, 1470, 2880, 1470, 4, "4E4858")
  vgrad(0, 1530, 2880, 630, TIN_DARK, TIN)
  for (x = 60; x < 2880; x += 120) line(x, 1530, x - (x - 1440) * 0.25, 2160, 3, SEAM)
  rnd_seed(77)
  for (i = 0; i < 9; ++i) {
    x = rnd_range(150, 2750)
    y = rnd_range(1640, 2100)
    ellipse(x, y, rnd_range(60, 140), rnd_range(12, 26), alpha("8FA6D8", 70))
  }
  # The hatch: a wooden curb round a dark opening, its lid thrown back.
  outlined(WOOD_DARK, "300 1700 500 1700 520 1800 280 1800")
  poly("0C0C12", "322 1712 478 1712 494 1786 306 1786")
  outlined(WOOD_LIGHT, "310 1700 490 1700 470 1610 330 1610")
  line(400, 1700, 400, 1612, 3, WOOD_DARK)
  # The west catwalk going off along the gutter, with its rail.
  poly(WOOD, "0 1650 200 1650 220 1740 0 1740")
  for (x = 20; x < 210; x += 36) line(x, 1650, x + 8, 1740, 2, WOOD_DARK)
  line(0, 1600, 200, 1600, 5, "1A1E28")
  line(190, 1600, 190, 1650, 5, "1A1E28")
  # The wooden platform, its planks and its front edge.
  outlined(WOOD, "1180 1620 1900 1620 1950 1900 1150 1900")
  for (x = 1220; x < 1900; x += 60) line(x, 1620, x + (x - 1550) * 0.08, 1900, 2, WOOD_DARK)
  poly(WOOD_DARK, "1150 1900 1950 1900 1950 1930 1150 1930")
  # The telescope's stone pier.
  outlined("5A5A66", "1480 1720 1570 1720 1560 1480 1490 1480")
  rect(1476, 1470, 98, 16, "6E6E7A")
  # The weathervane's mast and its foot.
  line(2500, 1290, 2500, 1580, 8, "1A1E28")
  outlined("2A2E3A", "2470 1580 2530 1580 2520 1560 2480 1560")
}

# The harbour seen past the roof: with the light on, the lighthouse's glow on
# the water and its beam as a translucent wedge up into the sky; dark, only
# the water (no glow is left for the eye to take for a star).
function harbour(lit,    k) {
  print "size 2550 1920"
  rnd_seed(505)
  for (k = 0; k < 14; ++k)
    line(rnd_range(200, 2400), rnd_range(1110, 1280), rnd_range(200, 2400), rnd_range(1110, 1280), 2, alpha("9FB4E0", 40))
  if (!lit) return
  glow(1540, 1180, 520, 90, BEAM, 10, 10)
  glow(1540, 890, 220, 180, BEAM, 16, 12)
  for (k = 0; k < 6; ++k)
    poly(alpha(BEAM, 18), "1540 880 1540 900 " (200 + 40 * k) " " (260 - 30 * k) " " (420 - 30 * k) " " (40 + 10 * k))
}

# The deep sky: a gradient, the Milky Way as a cloud of faint puffs and noise,
# and four hundred faint stars. Opaque, the farthest layer.
function stars(    i, x, y, r, a, t) {
  print "size 2250 1740"
  vgrad(0, 0, 2250, 1740, "050818", "1B2550")
  rnd_seed(707)
  for (i = 0; i < 160; ++i) {
    t = rnd()
    x = 2250 * t + rnd_range(-120, 120)
    y = 1300 - 1100 * t + rnd_range(-140, 140)
    r = rnd_range(40, 120)
    ellipse(x, y, r, r * 0.6, alpha("B8C4F0", 10))
  }
  print "noise 91 0.12"
  for (i = 0; i < 400; ++i) {
    r = rnd_range(1.2, 3.0)
    x = rnd() * 2250
    y = rnd() * 1500
    a = rnd_range(90, 230)
    ellipse(x, y, r, r, alpha("FFFFFF", a))
  }
}

# The iron railing along the front edge of the roof, a dark silhouette.
function railing(    x) {
  canvas(3150, 2160)
  line(0, 2040, 3150, 2040, 10, "0B0E16")
  line(0, 2110, 3150, 2110, 8, "0B0E16")
  for (x = 40; x < 3150; x += 150) {
    line(x, 2030, x, 2160, 12, "0B0E16")
    ellipse(x, 2028, 10, 8, "0B0E16")
  }
}

# Where drop shadows fall: the roof below the parapet.
function lightmask() {
  print "size 2880 2160"
  rect(0, 1530, 2880, 630, "FFFFFF")
}

# The darkness over the roof, one texel per 24 units: grey level = darkness.
# Darker along the parapet, round the hatch and at the two ends.
function shadowmap() {
  print "size 2880 2160"
  rect(0, 0, 2880, 2160, "606060")
  vgrad(0, 1480, 2880, 160, "B0B0B0", "606060")
  hgrad(0, 0, 500, 2160, "B8B8B8", "606060")
  hgrad(2380, 0, 500, 2160, "606060", "B0B0B0")
  glow(400, 1750, 220, 120, "FFFFFF", 30, 6)
}
