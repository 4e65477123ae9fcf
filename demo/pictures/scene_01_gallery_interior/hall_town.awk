# hall_town: background layer 1, Velmo seen through the hall's windows: dark
# roofs with a few lit windows, the sea behind them and, on the right, the
# lighthouse on its rock with a pale glow. The sky is transparent (the sky
# layer shows there). 3000 x 1080 reference units (2000 x 720 at 1280 x 720):
# narrower than the hall, so it scrolls more slowly.
BEGIN {
  print "size 3000 1080"
  rnd_seed(1886)
  HORIZON = 560
  rect(0, HORIZON, 3000, 1080 - HORIZON, "101C40")
  vgrad(0, HORIZON, 3000, 60, "1E2A5A", "101C40")
  # glints on the water (each random number drawn in its own statement: awk
  # leaves the order in which a call's arguments run to the implementation)
  for (x = 340; x < 2900; x += step) {
    y = HORIZON + 40 + rnd() * 300
    w = rnd_range(30, 90)
    line(x, y, x + w, y, 2, "2A3A6A")
    step = rnd_range(90, 260)
  }
  church(1180)
  houses(0, 2150)
  lighthouse(2420)
}

# Houses from x0 to x1: a body, a gable roof, sometimes a chimney, a few lit
# windows.
function houses(x0, x1,    x, w, top, peak, body, k, wx, wy) {
  for (x = x0; x < x1; x += w) {
    w = rnd_range(90, 200)
    top = rnd_range(410, 540)
    peak = top - rnd_range(36, 70)
    body = (int(x / 100) % 2) ? "141B33" : "172040"
    rect(x, top, w + 1, 1080 - top, body)
    poly("10152A", (x - 6) " " top " " (x + w + 6) " " top " " (x + w / 2) " " peak)
    if (rnd() < 0.4) rect(x + w * 0.7, peak + 4, 14, 34, "10152A")
    for (k = 0; k < 3; ++k) {
      if (rnd() < 0.45) continue
      wx = x + rnd_range(12, w - 26); wy = top + rnd_range(18, 140)
      rect(wx, wy, 14, 18, rnd() < 0.5 ? "FFC870" : "FF9F40")
    }
  }
}

# The church tower in the middle of the town.
function church(cx) {
  rect(cx - 30, 300, 60, 260, "10152A")
  poly("10152A", (cx - 36) " 300 " (cx + 36) " 300 " cx " 200")
  ellipse(cx, 340, 12, 12, "E8D9B0")
}

# The lighthouse on its rock out in the sea, far off: (x, y) of a point
# of its drawing relative to the base of the tower, shrunk by k.
function lx(x) { return lh_cx + x * lh_k }
function ly(y) { return lh_base + (y - 510) * lh_k }
function lighthouse(cx,    k) {
  lh_cx = cx; lh_base = 535; lh_k = 0.55
  poly("1A1A2A", lx(-190) " " ly(640) " " lx(-120) " " ly(530) " " lx(-20) " " ly(500) " " lx(110) " " ly(520) " " \
                 lx(220) " " ly(600) " " lx(260) " " ly(660) " " lx(-220) " " ly(660))
  glow(lx(0), ly(266), 170 * lh_k, 130 * lh_k, "F4F1D0", 6, 20)
  poly("E8E4D8", lx(-28) " " ly(290) " " lx(28) " " ly(290) " " lx(42) " " ly(510) " " lx(-42) " " ly(510))
  poly("B5542D", lx(-32) " " ly(350) " " lx(32) " " ly(350) " " lx(35) " " ly(390) " " lx(-35) " " ly(390))
  poly("B5542D", lx(-37) " " ly(430) " " lx(37) " " ly(430) " " lx(40) " " ly(470) " " lx(-40) " " ly(470))
  rect(lx(-40), ly(282), 80 * lh_k, 10 * lh_k, "20303A")
  rect(lx(-24), ly(250), 48 * lh_k, 32 * lh_k, "FFF2B0")
  poly("20303A", lx(-30) " " ly(250) " " lx(30) " " ly(250) " " lx(0) " " ly(224))
}
