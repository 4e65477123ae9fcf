// Polygon files: turning a point list into the file's text.
#include "world/poly_area_xml.h"

#include "core/xml.h"
#include "world/poly_area.h"

std::string kz8_polygon_file_text(const std::vector<PolyFileNode>& nodes) {
  KZ8::XMLDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* polygon = new KZ8::XMLElement(POLY_FILE_ROOT);
  doc.LinkEndChild(polygon);
  for (const PolyFileNode& point : nodes) {
    auto* node = new KZ8::XMLElement(POLY_FILE_NODE);
    node->SetAttribute("x", point.x);
    node->SetAttribute("y", point.y);
    polygon->LinkEndChild(node);
  }
  // The printer's defaults (four-space indent, "\n") are what the editor's
  // output has always had: Print gives the same text.
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return printer.Str();
}
