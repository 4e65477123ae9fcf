# hall_pillars_fg: foreground layer 0, a velvet rope between two brass posts
# near the camera, along the bottom. 4800 x 1080 reference units (3200 x 720 at
# 1280 x 720): wider than the hall, so it moves faster than the scene behind.
# Nothing taller stands here: a near column sweeps across a third of the hall
# as the view moves, and wherever the view came to rest it would hide Tamsel
# or the thing she came for.
BEGIN {
  print "size 4800 1080"
  rope(1300, 1725, 870, 60)
  post(1300)
  post(1725)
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
