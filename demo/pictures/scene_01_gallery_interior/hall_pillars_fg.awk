# hall_pillars_fg: foreground layer 0, two dark columns near the camera and a
# velvet rope between two brass posts along the bottom. 4800 x 1080 reference
# units (3200 x 720 at 1280 x 720): wider than the hall, so it moves faster and
# the columns pass in front of the scene. Both columns stand outside the view
# at the start of the game (camera on Tamsel); they come in as the view moves.
BEGIN {
  print "size 4800 1080"
  column(840)
  column(3525)
  rope(1300, 1725, 870, 60)
  post(1300)
  post(1725)
}

function column(x) {
  rect(x, 0, 180, 1080, "0A0D1A")
  rect(x + 150, 0, 12, 1080, "1A2035")
  rect(x - 20, 0, 220, 60, "080A14")
  rect(x - 24, 990, 228, 90, "080A14")
}

function post(x) {
  rect(x - 8, 850, 16, 230, "8C6B22")
  ellipse(x, 846, 16, 16, "C9A34A")
  ellipse(x, 1072, 40, 10, "8C6B22")
}

# The rope sags by `sag` between the posts.
function rope(x0, x1, y, sag,    k, t0, t1) {
  for (k = 0; k < 16; ++k) {
    t0 = k / 16; t1 = (k + 1) / 16
    line(x0 + (x1 - x0) * t0, y + sag * (1 - (2 * t0 - 1) ^ 2), x0 + (x1 - x0) * t1, y + sag * (1 - (2 * t1 - 1) ^ 2), 14, "7A1A24")
  }
}
