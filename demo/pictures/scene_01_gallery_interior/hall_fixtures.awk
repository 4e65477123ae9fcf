# Fixtures that the main background paints and a prop sprite paints again on
# top of it, so that the two match exactly.

# The marble plinth of the tablet case (the case prop stands on it and covers
# it, so that a character behind the plinth is hidden by it).
function plinth() {
  rect(1704, 722, 192, 142, "8F8A80")
  line(1740, 730, 1740, 860, 3, "7A766E"); line(1860, 730, 1860, 860, 3, "7A766E")
  rect(1694, 710, 212, 16, "A9A397")
  rect(1698, 860, 204, 20, "7A766E")
  outline(box(1694, 710, 212, 170), 3, "20303A")
}

# The reception desk's top, on which the lamp, the sardine tin, the pencil and
# the blank label stand; the desk prop is its front, from y 746 down.
function desktop() {
  poly("8A5A33", "2428 704 2852 704 2872 748 2408 748")
  line(2428, 704, 2852, 704, 3, "20303A")
  line(2428, 704, 2408, 748, 3, "20303A"); line(2852, 704, 2872, 748, 3, "20303A")
}
