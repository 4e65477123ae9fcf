# Helpers for the picture generators: each prints recipe lines (for world.awk)
# in reference units. Loaded before a generator: awk -f shapes.awk -f GEN.awk.

# --- Seeded random numbers ----------------------------------------------------
# Park-Miller: every product stays below 2^53, so any awk gives the same
# sequence (awk's own rand() differs between implementations).
function rnd_seed(seed) { rnd_state = seed % 2147483647; if (rnd_state <= 0) rnd_state += 2147483646 }
function rnd() { rnd_state = (rnd_state * 16807) % 2147483647; return (rnd_state - 1) / 2147483646 }
function rnd_range(lo, hi) { return lo + (hi - lo) * rnd() }

# --- Colours ------------------------------------------------------------------
function hex2(n) { n = int(n); if (n < 0) n = 0; if (n > 255) n = 255; return sprintf("%02X", n) }
# "RRGGBB" with an alpha of 0..255.
function alpha(rgb, a) { return rgb hex2(a) }

# --- Plain shapes ---------------------------------------------------------------
function rect(x, y, w, h, colour) { printf "rect %g %g %g %g %s\n", x, y, w, h, colour }
function ellipse(cx, cy, rx, ry, colour) { printf "ellipse %g %g %g %g %s\n", cx, cy, rx, ry, colour }
function ring(cx, cy, rx, ry, width, colour) { printf "ring %g %g %g %g %g %s\n", cx, cy, rx, ry, width, colour }
function line(x1, y1, x2, y2, width, colour) { printf "line %g %g %g %g %g %s\n", x1, y1, x2, y2, width, colour }
function vgrad(x, y, w, h, top, bottom) { printf "vgradient %g %g %g %g %s %s\n", x, y, w, h, top, bottom }
function hgrad(x, y, w, h, left, right) { printf "hgradient %g %g %g %g %s %s\n", x, y, w, h, left, right }
function roundrect(x, y, w, h, r, colour) { printf "roundrect %g %g %g %g %g %s\n", x, y, w, h, r, colour }
# A polygon from "x y x y ..." text.
function poly(colour, points) { print "polygon " colour " " points }

# The closed outline of "x y x y ..." points (the house style's dark edge on
# anything the player can use).
function outline(points, width, colour,    n, p, i, j) {
  n = split(points, p, " ")
  for (i = 1; i < n; i += 2) {
    j = (i + 2 <= n) ? i + 2 : 1
    line(p[i], p[i + 1], p[j], p[j + 1], width, colour)
  }
}

# A filled polygon with the dark outline.
function outlined(colour, points) { poly(colour, points); outline(points, 3, "20303A") }

# A rectangle's corner points as polygon text.
function box(x, y, w, h) { return x " " y " " (x + w) " " y " " (x + w) " " (y + h) " " x " " (y + h) }

# A soft glow: `steps` ellipses from the full radii inwards, each adding a
# little of the colour, so the middle is densest.
function glow(cx, cy, rx, ry, rgb, a, steps,    k, f) {
  for (k = 0; k < steps; ++k) {
    f = 1 - k / steps
    ellipse(cx, cy, rx * f, ry * f, alpha(rgb, a))
  }
}

# A smooth light: the colour (with its alpha at the centre) fading out to the
# ellipse without steps; a picture that has one should be dithered
# ("dither SEED"), so that its 8-bit levels show no rings either.
function radial(cx, cy, rx, ry, colour) { printf "radial %g %g %g %g %s\n", cx, cy, rx, ry, colour }

# A four-pointed sparkle of size s.
function sparkle(cx, cy, s, colour,    q) {
  q = s / 4
  poly(colour, (cx) " " (cy - s) " " (cx + q) " " (cy - q) " " (cx + s) " " (cy) " " (cx + q) " " (cy + q) " " \
               (cx) " " (cy + s) " " (cx - q) " " (cy + q) " " (cx - s) " " (cy) " " (cx - q) " " (cy - q))
}

# --- Arches -------------------------------------------------------------------
# Points of the half circle over an opening from x1 to x2 whose sides rise to
# `spring`: from the right side over the top to the left side.
function arch_points(x1, x2, spring, steps,    cx, r, k, a, out) {
  cx = (x1 + x2) / 2; r = (x2 - x1) / 2; out = ""
  for (k = 0; k <= steps; ++k) {
    a = 3.14159265358979 * k / steps
    out = out sprintf(" %.2f %.2f", cx + r * cos(a), spring - r * sin(a))
  }
  return substr(out, 2)
}

# An arched opening from x1 to x2, its sides rising from `bottom` to `spring`.
function arch(x1, x2, spring, bottom, colour) {
  poly(colour, x2 " " bottom " " arch_points(x1, x2, spring, 24) " " x1 " " bottom)
}

# Wall from `top` down to the arch over an opening (the opening stays empty).
function above_arch(x1, x2, spring, top, colour) {
  poly(colour, x1 " " top " " x2 " " top " " arch_points(x1, x2, spring, 24))
}

# A stone surround of the given width just outside an arched opening.
function arch_frame(x1, x2, spring, bottom, width, colour,    cx, r, k, a0, a1, rr) {
  cx = (x1 + x2) / 2; r = (x2 - x1) / 2; rr = r + width / 2
  for (k = 0; k < 24; ++k) {
    a0 = 3.14159265358979 * k / 24; a1 = 3.14159265358979 * (k + 1) / 24
    line(cx + rr * cos(a0), spring - rr * sin(a0), cx + rr * cos(a1), spring - rr * sin(a1), width, colour)
  }
  line(x1 - width / 2, spring, x1 - width / 2, bottom, width, colour)
  line(x2 + width / 2, spring, x2 + width / 2, bottom, width, colour)
}
