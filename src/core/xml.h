// The engine's XML node type is TinyXML's node. Readers walk the children of
// their root element in document order and skip comments.
#pragma once

#include <tinyxml.h>

namespace KZ8 {
using XMLNode = TiXmlNode;
using XMLElement = TiXmlElement;
using XMLDocument = TiXmlDocument;
}  // namespace KZ8
