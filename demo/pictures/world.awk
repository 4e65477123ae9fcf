# Turns a picture recipe written in reference units into a `kz8-data image`
# recipe in the pixels of one render size. Location pictures are described in
# the 1920 x 1080 reference space that positions in location files use, so one
# description serves every "graphics/WxH/" folder and every place in a picture
# can be checked against the walk points and hotspots it belongs to.
#
#   awk -v S=SCALE [-v OFFSET_FILE=PATH] -f world.awk RECIPE
#
# S is render pixels per reference unit, a number or a fraction such as
# "1280/1920" (render width / 1920 for pictures drawn over the world; other
# pictures give their own). Every coordinate and length
# is multiplied by S; colours, noise seeds and amounts and texts stay as they
# are. Besides the image commands a recipe may start with
#
#   window X0 Y0 X1 Y1
#
# instead of "size": the canvas then covers that box of the reference space
# (for a sprite registered to the background). The box's top-left corner is
# rounded down to whole render pixels, everything is drawn relative to it, and
# the corner "X,Y" in render pixels goes to OFFSET_FILE: the frame's offset.
BEGIN {
  if (index(S, "/")) { split(S, q, "/"); S = q[1] / q[2] }
  if (S <= 0) { print "world.awk: S must be above 0" > "/dev/stderr"; exit 1 }
  ox = 0; oy = 0
  # Field kinds per command, from field 2: x, y (positions), l (lengths).
  kinds["size"] = "ll"
  kinds["vgradient"] = "xyll"; kinds["hgradient"] = "xyll"; kinds["rect"] = "xyll"
  kinds["roundrect"] = "xylll"; kinds["ellipse"] = "xyll"; kinds["ring"] = "xylll"
  kinds["line"] = "xyxyl"; kinds["text"] = "xyl"; kinds["ctext"] = "xyl"
  kinds["radial"] = "xyll"
}

function px(v, kind) {
  if (kind == "x") return sprintf("%.2f", v * S - ox)
  if (kind == "y") return sprintf("%.2f", v * S - oy)
  return sprintf("%.2f", v * S)
}

# Whole render pixels of a scaled size or corner; a scale such as 1280 / 1920
# is not exact in binary, so a value within a millionth of a whole number is
# that number.
function nearest(v) { return v >= 0 ? int(v + 0.5) : -int(-v + 0.5) }
function whole(v) { return v - nearest(v) < 1e-6 && nearest(v) - v < 1e-6 }
function ceiling(v) { if (whole(v)) return nearest(v); return v > 0 ? int(v) + 1 : int(v) }
function floor_(v) { if (whole(v)) return nearest(v); return v >= 0 ? int(v) : int(v) - 1 }

/^[ \t]*(#|$)/ { next }

$1 == "window" {
  ox = floor_($2 * S); oy = floor_($3 * S)
  printf "size %d %d\n", ceiling($4 * S) - ox, ceiling($5 * S) - oy
  if (OFFSET_FILE != "") { printf "%d,%d\n", ox, oy > OFFSET_FILE; close(OFFSET_FILE) }
  next
}

$1 == "size" { printf "size %d %d\n", ceiling($2 * S), ceiling($3 * S); next }

$1 == "polygon" {
  line = "polygon " $2
  for (i = 3; i <= NF; ++i) line = line " " px($i, (i % 2) ? "x" : "y")
  print line
  next
}

$1 in kinds {
  k = kinds[$1]
  n = length(k)
  line = $1
  for (i = 1; i <= n; ++i) line = line " " px($(i + 1), substr(k, i, 1))
  # The rest (a colour, a quoted text, "bold") as written.
  rest = $0
  sub(/^[ \t]*[^ \t]+/, "", rest)
  for (i = 1; i <= n; ++i) sub(/^[ \t]+[^ \t]+/, "", rest)
  print line rest
  next
}

{ print }
