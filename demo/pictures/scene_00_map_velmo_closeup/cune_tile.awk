# One cuneform tile, "cune_<WORD>": a clay square 64 x 64 with WORD's sign.
#   awk -v WORD=word -v SIGNS=cune_signs.txt -f shapes.awk -f signs.awk -f cune_tile.awk
BEGIN {
  load_signs(SIGNS)
  print "size 64 64"
  roundrect(1, 1, 62, 62, 6, "B89A72FF")
  roundrect(4, 4, 56, 56, 5, "C9AD86FF")
  sign(WORD, 0, 0, 1, "3A2A1EFF", "E4D0AAFF", "C9AD86FF")
  print "noise " length(WORD) * 7 " 0.08"
}
