# hall_sky: background layer 2, the night sky behind the town: a gradient from
# deep blue to the horizon, 300 stars and the moon with its halo. Opaque (the
# farthest layer). 2400 x 1080 reference units (1600 x 720 at 1280 x 720): the
# narrowest layer, so it scrolls most slowly. The moon stands where the tall
# window shows it while the camera is on Tamsel at the start of the game.
BEGIN {
  print "size 2400 1080"
  vgrad(0, 0, 2400, 560, "0B1430", "1E2A5A")
  vgrad(0, 560, 2400, 520, "1E2A5A", "3B4F8C")
  rnd_seed(300)
  for (i = 0; i < 300; ++i) {
    # one random number per statement (argument order is the awk's choice)
    r = rnd_range(1.2, 3.2)
    x = rnd() * 2400
    y = rnd() * 800
    a = rnd_range(110, 255)
    ellipse(x, y, r, r, alpha("FFFFFF", a))
  }
  glow(1755, 300, 200, 200, "F4F1D0", 5, 24)
  ellipse(1755, 300, 57, 57, "F4F1D0")
  ellipse(1738, 288, 12, 10, "DCD8B8")
  ellipse(1772, 318, 9, 8, "DCD8B8")
  ellipse(1768, 282, 6, 6, "DCD8B8")
}
