# The plaster copy of the tablet, 267 x 334 render pixels (world 80..480 x
# 260..760; the frame's offset is 53,173): its twenty signs in four ruled rows
# of five, in the puzzle's tile order, which is the order they are read in.
# GLOW 1: once the tablet has been read, its signs glow gold.
#   awk -v SIGNS=cune_signs.txt -v GLOW=0|1 -f shapes.awk -f signs.awk -f tablet.awk
BEGIN {
  FACE = "DDD5C4FF"
  load_signs(SIGNS)
  n = tablet_words(words)
  print "size 267 334"
  roundrect(4, 4, 259, 326, 18, "CFC6B4FF")
  roundrect(14, 14, 239, 306, 14, FACE)
  if (GLOW) {
    radial(133, 102, 150, 112, "FFE08AB0")
    print "dither 7"
  }
  for (i = 0; i < n; ++i)
    sign(words[i + 1], 23 + (i % 5) * 46, 20 + int(i / 5) * 42, 38 / 64, GLOW ? "9A6418FF" : "6E6454FF", "F4F0E6FF", FACE)
  for (r = 1; r <= 4; ++r) line(24, 18 + r * 42, 243, 18 + r * 42, 2, "A89E8CFF")
  print "noise 21 0.06"
}
