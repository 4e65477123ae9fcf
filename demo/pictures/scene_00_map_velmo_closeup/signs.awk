# The tablet's signs (demo/puzzles/cune_signs.txt) as recipe lines, for the
# cuneform tiles and the tablet copy on the reading table (in render pixels)
# and the tablet in the hall's case (in world units). Loaded after shapes.awk:
#   load_signs(PATH)   reads the signs
#   tablet_words(WORDS)   fills WORDS[1..20] with the tablet's words in the
#       puzzle's tile order, the order they are read in; returns the count
#   sign(WORD, X, Y, K, INK, LIGHT, FACE)   draws WORD's sign with its 64-pixel
#       grid's corner at (X, Y), scaled by K: each stroke in INK with a LIGHT
#       edge below and right of it (the lit far wall of a groove pressed into
#       clay lit from the top left), FACE the clay's colour.

function load_signs(path,    text, tab, count) {
  count = 0
  while ((getline text < path) > 0) {
    if (text ~ /^[ \t]*(#|$)/) continue
    tab = index(text, "\t")
    if (!tab) { print "signs.awk: no tab in: " text > "/dev/stderr"; exit 1 }
    SIGN[substr(text, 1, tab - 1)] = substr(text, tab + 1)
    ++count
  }
  close(path)
  if (!count) { print "signs.awk: no signs in " path > "/dev/stderr"; exit 1 }
}

function tablet_words(words) {
  return split("when gull wing lamp sea lantern star return star star look sky above lamp left gull first hour night star",
               words, " ")
}

function sign(word, x, y, k, ink, light, face,    strokes, n, i, shift) {
  if (!(word in SIGN)) { print "signs.awk: no sign for " word > "/dev/stderr"; exit 1 }
  n = split(SIGN[word], strokes, ";")
  shift = k > 0.7 ? 1.1 * k : 0.8
  for (i = 1; i <= n; ++i) sign_stroke(strokes[i], x + shift, y + shift, k, light, "")
  for (i = 1; i <= n; ++i) sign_stroke(strokes[i], x, y, k, ink, face)
}

# One stroke at (x, y) scaled by k in colour; face empty: the light pass,
# which leaves out the clay that cuts into an impression.
function sign_stroke(text, x, y, k, colour, face,    f, n, w, i, pts, steps, a, t, px, py, qx, qy) {
  n = split(text, f, " ")
  w = 3.2 * k; if (w < 1.5) w = 1.5
  if (f[1] == "path") {
    for (i = 2; i + 3 <= n; i += 2)
      line(x + f[i] * k, y + f[i + 1] * k, x + f[i + 2] * k, y + f[i + 3] * k, w, colour)
  } else if (f[1] == "fill") {
    pts = ""
    for (i = 2; i < n; i += 2) pts = pts sprintf(" %.2f %.2f", x + f[i] * k, y + f[i + 1] * k)
    poly(colour, substr(pts, 2))
  } else if (f[1] == "arc" || f[1] == "wave") {
    steps = 32
    for (i = 0; i <= steps; ++i) {
      if (f[1] == "arc") {
        a = (f[6] + (f[7] - f[6]) * i / steps) * 3.14159265358979 / 180
        qx = f[2] + f[4] * cos(a); qy = f[3] + f[5] * sin(a)
      } else {
        t = i / steps
        qx = f[2] + (f[4] - f[2]) * t; qy = f[3] - f[5] * sin(2 * 3.14159265358979 * f[6] * t)
      }
      if (i) line(x + px * k, y + py * k, x + qx * k, y + qy * k, w, colour)
      px = qx; py = qy
    }
  } else if (f[1] == "ring") {
    ring(x + f[2] * k, y + f[3] * k, f[4] * k, f[4] * k, w, colour)
  } else if (f[1] == "dot") {
    ellipse(x + f[2] * k, y + f[3] * k, f[4] * k, f[4] * k, colour)
  } else if (f[1] == "clay") {
    if (face != "") ellipse(x + f[2] * k, y + f[3] * k, f[4] * k, f[4] * k, face)
  } else if (f[1] == "wedge") {
    sign_wedge(x + f[2] * k, y + f[3] * k, x + f[4] * k, y + f[5] * k, (n >= 6 ? f[6] : 1) * k, w, colour)
  } else {
    print "signs.awk: unknown stroke " f[1] > "/dev/stderr"; exit 1
  }
}

# A stylus wedge: a triangle 11 long and 11 wide (times head) at (x1, y1)
# pointing to (x2, y2), and the tail on from its middle.
function sign_wedge(x1, y1, x2, y2, head, w, colour,    dx, dy, len, ux, uy, hl, hw) {
  dx = x2 - x1; dy = y2 - y1; len = sqrt(dx * dx + dy * dy)
  ux = dx / len; uy = dy / len
  hl = 11 * head; hw = 5.5 * head
  poly(colour, sprintf("%.2f %.2f %.2f %.2f %.2f %.2f", x1 - uy * hw, y1 + ux * hw, x1 + ux * hl, y1 + uy * hl,
                       x1 + uy * hw, y1 - ux * hw))
  line(x1 + ux * hl * 0.5, y1 + uy * hl * 0.5, x2, y2, w, colour)
}
