// The engine's XML node types are TinyXML's. Readers walk the children of
// their root element in document order and skip comments.
//
// TinyXML 2.6 steps over a multi-byte UTF-8 sequence by the length its first
// byte claims, also when the text ends inside the sequence, and then reads on
// past the text's terminating NUL. KZ8::XMLDocument therefore parses a copy of
// the text followed by zero bytes, where such a file stops (with TinyXML's own
// error or a shorter document) instead of reading memory beyond the text.
#pragma once

#include <tinyxml.h>

namespace KZ8 {

using XMLNode = TiXmlNode;
using XMLElement = TiXmlElement;

class XMLDocument : public TiXmlDocument {
 public:
  using TiXmlDocument::TiXmlDocument;

  // As TiXmlDocument::Parse; the answer points into text, as TinyXML's does.
  const char* Parse(const char* text, TiXmlParsingData* data = nullptr,
                    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) override;
};

}  // namespace KZ8
