// Walk grid files: parsing the blocked cells into a Router.
#include "world/walk_grid.h"

#include <string>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/xml.h"
#include "world/router.h"

bool kz8_read_grid_file(Router& router, const char* path) {
  if (!DataManager::fileExists(path)) return false;
  size_t size = 0;
  char* xmlData = DataManager::loadFile(path, &size);
  KZ8_CHECK(xmlData);
  FileBuffer owner(xmlData);
  kz8_parse_grid(router, xmlData, size, path);
  return true;
}

void kz8_parse_grid(Router& router, const char* bytes, size_t size, const char* name) {
  // A buffer is only NUL-terminated when its archive path contains ".xml", so
  // the parser gets a terminated copy of exactly the file's bytes.
  KZ8::XMLDocument doc;
  doc.Parse(std::string(bytes, size).c_str());
  if (doc.Error()) kz8_fatal(kz8_format("Grid file %s: %s (line %d)", name, doc.ErrorDesc(), doc.ErrorRow()));

  const KZ8::XMLElement* grid = doc.FirstChildElement(GRID_FILE_ROOT);
  if (!grid) return;
  for (const KZ8::XMLNode* node = grid->FirstChild(); node; node = node->NextSibling()) {
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    const KZ8::XMLElement* element = node->ToElement();
    if (!element) continue;
    int x = 0;
    int y = 0;
    if (element->QueryIntAttribute("x", &x) != TIXML_SUCCESS || element->QueryIntAttribute("y", &y) != TIXML_SUCCESS)
      kz8_fatal(kz8_format("Grid file %s: <%s> without integer x and y (line %d)", name, element->Value(),
                           element->Row()));
    router.block(x, y);
  }
}
