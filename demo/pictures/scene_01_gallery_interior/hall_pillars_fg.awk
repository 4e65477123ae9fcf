# hall_pillars_fg: foreground layer 0, a velvet rope between two brass posts
# near the camera, along the bottom. 4800 x 1080 reference units (3200 x 720 at
# 1280 x 720): wider than the hall, so it moves faster than the scene behind.
# Nothing taller stands here: a near column sweeps across a third of the hall
# as the view moves, and wherever the view came to rest it would hide Tamsel
# or the thing she came for. For the same reason the rope and the tops of its
# posts keep below y 1042, lower than anyone who walks the hall reaches (the
# hall's walk grid ends at y 1000): drawn over everything, a rope any higher
# would cut through whoever the view sweeps it across.
BEGIN {
  print "size 4800 1080"
  rope(1300, 1725, 1056, 12)
  post(1300)
  post(1725)
}

# A post rises from below the picture; only its brass top shows.
function post(x) {
  rect(x - 7, 1050, 14, 40, "8C6B22")
  ellipse(x, 1050, 12, 8, "C9A34A")
}

# The rope sags by `sag` between the posts.
function rope(x0, x1, y, sag,    k, t0, t1) {
  for (k = 0; k < 16; ++k) {
    t0 = k / 16; t1 = (k + 1) / 16
    line(x0 + (x1 - x0) * t0, y + sag * (1 - (2 * t0 - 1) ^ 2), x0 + (x1 - x0) * t1, y + sag * (1 - (2 * t1 - 1) ^ 2), 12, "7A1A24")
  }
}
