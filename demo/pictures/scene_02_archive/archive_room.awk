# The Archive's pictures over its 1920 x 1080 world units, one per run:
#   awk -v PART=NAME -f shapes.awk -f archive_room.awk
# PART is "archive_dark" or "archive_lit" (the same room unlit and by
# lamplight, background 0), "archive_shelf_fg" (foreground 0), "lightmask", or
# "shadowmap" / "shadowmap_lit" (darkness grids, drawn at one texel per 24
# units). The room: the back stairs in the left corner, the telegraph stand
# and the star atlas's shelf, shelves of boxes along the back wall, the reading
# table in the middle, the desk on the right (the lamp and the drawer are
# objects), the door back to the hall and a rainy window low on the right wall.
BEGIN {
  EDGE = "20303A"; WOOD = "6B4426"; WOOD_LIGHT = "8A5A33"; WOOD_DARK = "4A2E18"
  PARCHMENT = "E8D9B0"; INK = "3A2A1A"; BRASS = "C9A34A"; CLAY = "B98A5E"
  if (PART == "archive_dark") { room(); dark() }
  else if (PART == "archive_lit") { room(); lit() }
  else if (PART == "archive_shelf_fg") shelf_fg()
  else if (PART == "lightmask") { print "size 1920 1080"; rect(0, 640, 1920, 440, "FFFFFF") }
  else if (PART == "shadowmap") shadow_dark()
  else if (PART == "shadowmap_lit") shadow_lit()
  else { print "archive_room.awk: no part " PART > "/dev/stderr"; exit 1 }
}

function room(    i, x, y, c) {
  print "size 1920 1080"
  # Back wall of plaster and the plank floor from y 640 down.
  vgrad(0, 0, 1920, 640, "4A4F6A", "3A3550")
  print "noise 21 0.06"
  vgrad(0, 640, 1920, 440, WOOD_DARK, WOOD)
  for (i = 0; i <= 24; ++i) {
    x = -400 + i * 110
    line(960 + (x - 960) * 0.55, 640, x, 1080, 2, alpha("2A1A0C", 140))
  }
  for (y = 680; y < 1080; y += 28 + (y - 640) / 8) line(0, y, 1920, y, 1, alpha("2A1A0C", 90))
  rect(0, 628, 1920, 14, "2E3248")
  # The back stairs going up into the left corner.
  for (i = 0; i < 8; ++i) {
    y = 700 - i * 62; x = 20 + i * 12
    rect(x, y - 20, 200 - i * 10, 22, WOOD_LIGHT)
    rect(x, y + 2, 200 - i * 10, 40, WOOD)
    line(x, y - 20, x + 200 - i * 10, y - 20, 2, EDGE)
  }
  line(230, 200, 230, 700, 4, EDGE)
  # The atlas's shelf with the star atlas lying on it, over the telegraph.
  rect(230, 300, 150, 14, WOOD_LIGHT)
  outlined("1E2A5A", box(250, 262, 110, 38))
  sparkle(305, 281, 10, "E0B33C")
  # The telegraph stand (the telegraph itself is an object).
  rect(180, 560, 240, 20, WOOD_LIGHT)
  rect(195, 580, 16, 130, WOOD); rect(390, 580, 16, 130, WOOD)
  outline(box(180, 560, 240, 20), 3, EDGE)
  # Shelves of boxes along the back wall.
  for (i = 0; i < 4; ++i) {
    y = 150 + i * 120
    rect(440, y + 96, 660, 14, WOOD_LIGHT)
    rnd_seed(40 + i)
    for (x = 450; x < 1080; x += c + 8) {
      c = rnd_range(60, 110)
      roundrect(x, y + 96 - rnd_range(50, 88), c, 96, 4, rnd() < 0.5 ? "8A7456" : "A08A66")
    }
  }
  rect(440, 130, 14, 490, WOOD); rect(1090, 130, 14, 490, WOOD)
  # The reading table with the town map and the plaster copy of the tablet.
  rect(500, 720, 20, 90, WOOD_DARK); rect(940, 720, 20, 90, WOOD_DARK)
  outlined(WOOD, "470 650 990 650 1010 724 450 724")
  poly(PARCHMENT, "620 660 900 660 912 712 612 712")
  line(680, 672, 860, 700, 2, alpha(INK, 160)); ellipse(840, 680, 12, 8, alpha("3B4F8C", 160))
  roundrect(500, 664, 80, 44, 6, CLAY)
  for (i = 0; i < 8; ++i) line(510 + (i % 4) * 18, 674 + int(i / 4) * 16, 518 + (i % 4) * 18, 684 + int(i / 4) * 16, 2, "4A3020")
  # The desk on the right; its drawer and the lamp on it are objects.
  outlined(WOOD, box(1150, 560, 400, 40))
  outlined(WOOD_DARK, box(1170, 600, 360, 140))
  rect(1210, 606, 140, 54, "2A1A0C")
  # The door back to the hall, its frame on the right wall.
  poly("2E3248", "1760 240 1900 200 1900 800 1760 760")
  outlined(WOOD, "1775 262 1888 228 1888 780 1775 748")
  ellipse(1795, 520, 7, 7, BRASS)
  # The rainy window low on the right wall.
  outlined("1E2A5A", "1840 800 1910 790 1910 990 1840 960")
  rnd_seed(77)
  for (i = 0; i < 14; ++i) {
    x = rnd_range(1846, 1904); y = rnd_range(810, 950)
    line(x, y, x - 3, y + 24, 1, alpha("A8C0E8", 150))
  }
}

# Unlit: a deep blue night over everything, a pale patch from the window.
function dark() {
  rect(0, 0, 1920, 1080, alpha("0B1020", 170))
  poly(alpha("8FA8E0", 40), "1840 800 1910 790 1700 1070 1460 1080")
}

# By lamplight: a light wash, and the lamp's warm pool around the desk, as
# smooth gradients dithered to 8 bits (stacked ellipses showed rings).
function lit() {
  rect(0, 0, 1920, 1080, alpha("0B1020", 70))
  radial(1320, 560, 900, 620, alpha("FFC870", 150))
  radial(1320, 520, 260, 200, alpha("FFE0A0", 130))
  poly(alpha("8FA8E0", 24), "1840 800 1910 790 1700 1070 1460 1080")
  print "dither 41"
}

# The near shelf edge and a pile of boxes at the left, in deep shadow.
function shelf_fg() {
  print "size 1920 1080"
  rect(0, 0, 56, 1080, "141828")
  line(56, 0, 56, 1080, 3, EDGE)
  outlined("1E2233", box(0, 930, 200, 150))
  outlined("252A3E", box(30, 850, 140, 82))
  line(0, 1000, 200, 1000, 2, alpha("000000", 120))
}

# Heavy darkness, lighter by the window; the corners darkest.
function shadow_dark() {
  print "size 1920 1080"
  rect(0, 0, 1920, 1080, "C8C8C8")
  hgrad(0, 0, 400, 1080, "E6E6E6", "C8C8C8")
  glow(1700, 960, 420, 260, "000000", 30, 8)
}

# By lamplight: light everywhere near the lamp, darker towards the left.
function shadow_lit() {
  print "size 1920 1080"
  rect(0, 0, 1920, 1080, "707070")
  hgrad(0, 0, 700, 1080, "B4B4B4", "707070")
  glow(1320, 800, 900, 500, "000000", 40, 10)
}
