// The engine's XML node types are TinyXML's. Readers walk the children of
// their root element in document order and skip comments.
//
// TinyXML 2.6 steps over a multi-byte UTF-8 sequence by the length its first
// byte claims, also when the text ends inside the sequence, and then reads on
// past the text's terminating NUL. KZ8::XMLDocument therefore parses a copy of
// the text followed by zero bytes, where such a file stops (with TinyXML's own
// error or a shorter document) instead of reading memory beyond the text.
//
// TinyXML also parses nested elements by recursion, one level of the machine's
// stack per level of the document: a few kilobytes of "<a><a><a>..." would
// overflow the stack. Before TinyXML sees a text, KZ8::XMLDocument walks it by
// TinyXML's own reading rules (which markup ends where, how UTF-8 sequences
// and entities are stepped over, when the parse stops) without recursion, and
// refuses a text whose elements would nest deeper than the document's limit.
// A guard with rules of its own would not do: wherever the two read a text
// differently (a comment opened inside a UTF-8 sequence, a quote TinyXML does
// not take for one), elements the guard never sees reach the parser.
#pragma once

#include <tinyxml.h>

namespace KZ8 {

using XMLNode = TiXmlNode;
using XMLElement = TiXmlElement;

// Deeper nesting than any file of the engine has, shallow enough for
// TinyXML's recursion on any thread's stack.
constexpr int MAX_XML_NESTING = 256;

class XMLDocument : public TiXmlDocument {
 public:
  using TiXmlDocument::TiXmlDocument;

  // As TiXmlDocument::Parse; the answer points into text, as TinyXML's does.
  // A text whose elements nest deeper than the limit is not parsed: the
  // document is left empty with TinyXML's element error, and the answer is null.
  const char* Parse(const char* text, TiXmlParsingData* data = nullptr,
                    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) override;

  void setMaxNesting(int levels) { m_maxNesting = levels; }
  int maxNesting() const { return m_maxNesting; }

 private:
  int m_maxNesting = MAX_XML_NESTING;
};

}  // namespace KZ8

// The deepest nesting of elements TinyXML 2.6 reaches when it parses text
// (the root element is level 1): the depth of the tree it builds, which is
// also the depth of its recursion, counted without recursion and over the
// same zero-padded copy KZ8::XMLDocument parses. The walk stops where
// TinyXML's parse stops, or as soon as the depth passes stopAbove.
int kz8_xml_nesting_depth(const char* text, int stopAbove = KZ8::MAX_XML_NESTING,
                          TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
