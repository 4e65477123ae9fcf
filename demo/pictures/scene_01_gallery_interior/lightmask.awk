# lightmask: where drop shadows may fall. Alpha 255 over the whole floor, from
# the foot of the walls (y 760) to the bottom edge, 0 on the walls. Drawn over
# the hall's 3840 x 1080 world units at half the render resolution (1280 x 360
# at 1280 x 720); the drawing stretches it over the background.
BEGIN {
  print "size 3840 1080"
  rect(0, 760, 3840, 320, "FFFFFF")
}
