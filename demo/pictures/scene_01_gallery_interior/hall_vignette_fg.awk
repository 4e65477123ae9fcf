# hall_vignette_fg: foreground layer 1, the night's soft dark edges: black
# fading in along the top and bottom of the whole hall and at its two ends,
# transparent in the middle. 3840 x 1080 reference units, the hall's own size.
BEGIN {
  print "size 3840 1080"
  vgrad(0, 0, 3840, 220, alpha("000000", 112), alpha("000000", 0))
  vgrad(0, 880, 3840, 200, alpha("000000", 0), alpha("000000", 112))
  hgrad(0, 0, 420, 1080, alpha("000000", 128), alpha("000000", 0))
  hgrad(3420, 0, 420, 1080, alpha("000000", 0), alpha("000000", 128))
}
