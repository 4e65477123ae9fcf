# shadowmap: the hall's darkness over its 3840 x 1080 world units, one texel
# per 24 units (160 x 45): grey level = darkness, 0 none, 255 full shadow.
# Darker at the two ends and along the foot of the walls; light in the pool of
# the desk lamp, which reaches the tablet case and the bust, and in the
# moonlit patches in front of the windows.
BEGIN {
  print "size 3840 1080"
  rect(0, 0, 3840, 1080, "8C8C8C")
  hgrad(0, 0, 900, 1080, "E6E6E6", "8C8C8C")
  hgrad(2940, 0, 900, 1080, "8C8C8C", "E6E6E6")
  vgrad(0, 740, 3840, 100, alpha("FFFFFF", 80), alpha("FFFFFF", 0))
  glow(2300, 800, 1000, 440, "000000", 64, 12)
  poly(alpha("000000", 112), "560 772 720 772 830 1010 670 1010")
  poly(alpha("000000", 80), "2220 772 2460 772 2570 1010 2330 1010")
  poly(alpha("000000", 112), "3120 772 3360 772 3470 1010 3230 1010")
}
