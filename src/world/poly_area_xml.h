// Writing polygon files ("locations/<location>/<name>.xml"): the one writer of
// the format, used by the polygon editors' print and by the data tool's
// "polygon" command. It takes whole-unit points rather than a PolyArea, so the
// tool can write a polygon that no location has loaded. The reader
// (PolyArea::load) shares only the element names in poly_area.h with it, so a
// round trip catches either side misreading them.
#pragma once

#include <string>
#include <vector>

struct PolyFileNode {
  int x = 0;  // world units
  int y = 0;
};

// The file's text: the XML declaration and root "polygon" with one "node"
// element per point, in order, without a closing copy of the first point,
// indented as TinyXML prints a document.
std::string kz8_polygon_file_text(const std::vector<PolyFileNode>& nodes);
