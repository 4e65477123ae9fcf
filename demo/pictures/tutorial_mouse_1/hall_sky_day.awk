# hall_sky_day: the tutorial's background layer 2 in place of the hall's night
# sky: a clear blue day sky over the town, paler at the horizon, with soft
# clouds. Opaque, 2400 x 1080 reference units (1600 x 720 at 1280 x 720), like
# the night sky it replaces.
BEGIN {
  print "size 2400 1080"
  vgrad(0, 0, 2400, 620, "3F7FCF", "7FB2E5")
  vgrad(0, 620, 2400, 460, "7FB2E5", "CFE3F2")
  rnd_seed(77)
  for (i = 0; i < 14; ++i) {
    # one random number per statement (argument order is the awk's choice)
    x = rnd() * 2400
    y = rnd_range(120, 640)
    w = rnd_range(90, 200)
    for (k = 0; k < 5; ++k) {
      dx = rnd_range(-w, w)
      dy = rnd_range(-18, 18)
      r = rnd_range(0.35, 0.6) * w
      ellipse(x + dx, y + dy, r, r * 0.45, alpha("FFFFFF", 150))
    }
    ellipse(x, y + 10, w * 1.1, w * 0.22, alpha("F4F8FC", 170))
  }
}
