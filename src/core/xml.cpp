// The engine's XML document: TinyXML's, parsed over a zero-padded copy (see xml.h).
#include "core/xml.h"

#include <cstring>
#include <vector>

namespace {

// More than the longest step TinyXML takes past a NUL (a four-byte sequence
// started on the text's last byte), with room to spare.
constexpr size_t XML_TEXT_PADDING = 16;

}  // namespace

namespace KZ8 {

const char* XMLDocument::Parse(const char* text, TiXmlParsingData* data, TiXmlEncoding encoding) {
  if (!text) return TiXmlDocument::Parse(text, data, encoding);
  size_t length = strlen(text);
  std::vector<char> padded(length + XML_TEXT_PADDING, 0);
  memcpy(padded.data(), text, length);
  const char* end = TiXmlDocument::Parse(padded.data(), data, encoding);
  if (!end) return nullptr;
  size_t offset = static_cast<size_t>(end - padded.data());
  return text + (offset < length ? offset : length);
}

}  // namespace KZ8
