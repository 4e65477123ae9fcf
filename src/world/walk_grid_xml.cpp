// Walk grid files: turning blocked-cell flags into the file's text.
#include "world/walk_grid_xml.h"

#include "core/log.h"
#include "core/xml.h"
#include "world/router.h"

std::string kz8_grid_file_text(const WalkGridCells& grid) {
  KZ8_CHECK(grid.columns >= 0 && grid.rows >= 0 &&
            grid.blocked.size() == static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows));
  KZ8::XMLDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new KZ8::XMLElement(GRID_FILE_ROOT);
  doc.LinkEndChild(root);
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      if (!grid.blocked[static_cast<size_t>(row) * grid.columns + column]) continue;
      auto* block = new KZ8::XMLElement(GRID_FILE_BLOCK);
      block->SetAttribute("x", column);
      block->SetAttribute("y", row);
      root->LinkEndChild(block);
    }
  }
  // The printer's defaults (four-space indent, "\n") are what the editor's
  // files have always had; Print and SaveFile produce the same text.
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return printer.Str();
}
