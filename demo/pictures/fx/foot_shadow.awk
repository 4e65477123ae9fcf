# The drop shadows' shapes ("fx/foot_shadow_default", "fx/foot_shadow_soft"):
#   awk -v SHAPE=default|soft -f shapes.awk -f foot_shadow.awk
# The drawing lays the picture's top edge along the feet and its bottom edge
# away from the light, and uses only its alpha. A soft half ellipse, widest
# and densest at the middle of the top edge, fading towards the far end.
# Reference units (1.5 per pixel at 1280 x 720): default 96 x 192 (64 x 128
# pixels), soft 144 x 240 (96 x 160), wider and fainter for the moon.
BEGIN {
  if (SHAPE == "default") { w = 96; h = 192; a = 20 }
  else if (SHAPE == "soft") { w = 144; h = 240; a = 12 }
  else { print "foot_shadow.awk: SHAPE is default or soft" > "/dev/stderr"; exit 1 }
  print "size " w " " h
  glow(w / 2, 0, w / 2, h - 4, "000000", a, 28)
}
