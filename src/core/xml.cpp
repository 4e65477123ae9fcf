// The engine's XML document: TinyXML's, parsed over a zero-padded copy once a
// walk by TinyXML's own reading rules has bounded its nesting (see xml.h).
#include "core/xml.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// More than the longest step TinyXML takes past a NUL (a four-byte sequence
// started on the text's last byte), with room to spare.
constexpr size_t XML_TEXT_PADDING = 16;

// The byte-order mark TinyXML looks for at the start of a document.
constexpr unsigned char BOM[3] = {0xEF, 0xBB, 0xBF};

std::vector<char> paddedCopy(const char* text) {
  size_t length = strlen(text);
  std::vector<char> padded(length + XML_TEXT_PADDING, 0);
  memcpy(padded.data(), text, length);
  return padded;
}

// TinyXML 2.6's parse of a document (TiXmlDocument::Parse, TiXmlElement::Parse
// and TiXmlElement::ReadValue), step for step, with the recursion into child
// elements replaced by a stack of the open elements' end tags. Everything
// else is TinyXML's own code: Identify names the markup at a position, the
// nodes that hold no elements (comments, declarations, text and CDATA,
// unknown markup) and the attributes parse themselves into throw-away
// objects, and the readers of white space, names and end tags are
// TiXmlBase's. A document is derived from only to reach those.
//
// Every way TinyXML's parse ends (an error, or a position at the text's end)
// shows here as a null or a position at a NUL, after which nothing more is
// read: TinyXML goes no deeper after either.
class NestingWalk : public TiXmlDocument {
 public:
  NestingWalk(TiXmlEncoding encoding, int stopAbove) : m_encoding(encoding), m_stopAbove(stopAbove) {}

  int walk(const char* p) {
    if (!p || !*p) return 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
    if (m_encoding == TIXML_ENCODING_UNKNOWN && bytes[0] == BOM[0] && bytes[1] == BOM[1] && bytes[2] == BOM[2])
      m_encoding = TIXML_ENCODING_UTF8;
    p = SkipWhiteSpace(p, m_encoding);
    while (p && *p && !tooDeep()) {
      std::unique_ptr<TiXmlNode> node(Identify(p, m_encoding));
      if (!node) break;
      p = node->ToElement() ? element(p) : node->Parse(p, nullptr, m_encoding);
      if (m_encoding == TIXML_ENCODING_UNKNOWN && node->ToDeclaration())
        m_encoding = declaredEncoding(node->ToDeclaration()->Encoding());
      p = SkipWhiteSpace(p, m_encoding);
    }
    return m_deepest;
  }

 private:
  bool tooDeep() const { return m_deepest > m_stopAbove; }

  // As the document reads its first declaration's encoding.
  static TiXmlEncoding declaredEncoding(const char* name) {
    if (*name == 0 || StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
        StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN))
      return TIXML_ENCODING_UTF8;
    return TIXML_ENCODING_LEGACY;
  }

  // TiXmlElement::Parse up to the end of the start tag: the position after
  // ">" (content follows, *empty false) or after "/>" (*empty true).
  const char* startTag(const char* p, std::string* endTag, bool* empty) const {
    p = SkipWhiteSpace(p, m_encoding);
    if (!p || !*p || *p != '<') return nullptr;
    p = SkipWhiteSpace(p + 1, m_encoding);
    std::string name;
    p = ReadName(p, &name, m_encoding);
    if (!p || !*p) return nullptr;
    *endTag = "</" + name;
    std::unordered_set<std::string> attributes;
    while (p && *p) {
      p = SkipWhiteSpace(p, m_encoding);
      if (!p || !*p) return nullptr;
      if (*p == '/') {
        ++p;
        if (*p != '>') return nullptr;
        *empty = true;
        return p + 1;
      }
      if (*p == '>') {
        *empty = false;
        return p + 1;
      }
      TiXmlAttribute attribute;
      p = attribute.Parse(p, nullptr, m_encoding);
      if (!p || !*p) return nullptr;
      // A second attribute of the same name is an error.
      if (!attributes.insert(attribute.NameTStr()).second) return nullptr;
    }
    return nullptr;
  }

  // After TiXmlElement::ReadValue has answered p: the element's end tag.
  const char* endTag(const char* p, const std::string& tag) const {
    if (!p || !*p || !StringEqual(p, tag.c_str(), false, m_encoding)) return nullptr;
    p = SkipWhiteSpace(p + tag.length(), m_encoding);
    return p && *p == '>' ? p + 1 : nullptr;
  }

  // One element at p with all it holds; the position after it, or null.
  const char* element(const char* p) {
    std::vector<std::string> open;  // the end tags of the elements entered
    bool entering = true;           // p is at an element's start; else inside open.back()'s content
    const char* withWhiteSpace = p;
    while (true) {
      if (entering) {
        // One more level of TinyXML's recursion, whether or not its start tag reads.
        m_deepest = std::max(m_deepest, static_cast<int>(open.size()) + 1);
        if (tooDeep()) return nullptr;
        std::string tag;
        bool empty = false;
        p = startTag(p, &tag, &empty);
        if (!p) return nullptr;
        if (!empty) {
          open.push_back(tag);
          withWhiteSpace = p;
          p = SkipWhiteSpace(p, m_encoding);
          entering = false;
          continue;
        }
        if (open.empty()) return p;
        entering = false;
      } else {
        // TiXmlElement::ReadValue: text and nodes until an end tag.
        bool childElement = false;
        while (p && *p && !childElement) {
          if (*p != '<') {
            TiXmlText text("");
            p = text.Parse(IsWhiteSpaceCondensed() ? p : withWhiteSpace, nullptr, m_encoding);
          } else if (StringEqual(p, "</", false, m_encoding)) {
            break;
          } else {
            std::unique_ptr<TiXmlNode> node(Identify(p, m_encoding));
            if (!node) return nullptr;
            if (node->ToElement()) {
              childElement = true;
              continue;
            }
            p = node->Parse(p, nullptr, m_encoding);
          }
          withWhiteSpace = p;
          p = SkipWhiteSpace(p, m_encoding);
        }
        if (childElement) {
          entering = true;
          continue;
        }
        p = endTag(p, open.back());
        if (!p) return nullptr;
        open.pop_back();
        if (open.empty()) return p;
      }
      // Back in the parent's content after a child element, as ReadValue
      // goes on after the child's Parse.
      withWhiteSpace = p;
      p = SkipWhiteSpace(p, m_encoding);
    }
  }

  TiXmlEncoding m_encoding;
  int m_stopAbove;
  int m_deepest = 0;
};

int nestingDepthOfPadded(const char* padded, int stopAbove, TiXmlEncoding encoding) {
  return NestingWalk(encoding, stopAbove).walk(padded);
}

}  // namespace

int kz8_xml_nesting_depth(const char* text, int stopAbove, TiXmlEncoding encoding) {
  if (!text) return 0;
  std::vector<char> padded = paddedCopy(text);
  return nestingDepthOfPadded(padded.data(), stopAbove, encoding);
}

namespace KZ8 {

const char* XMLDocument::Parse(const char* text, TiXmlParsingData* data, TiXmlEncoding encoding) {
  if (!text) return TiXmlDocument::Parse(text, data, encoding);
  size_t length = strlen(text);
  std::vector<char> padded = paddedCopy(text);
  if (nestingDepthOfPadded(padded.data(), m_maxNesting, encoding) > m_maxNesting) {
    Clear();
    ClearError();
    SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
    return nullptr;
  }
  const char* end = TiXmlDocument::Parse(padded.data(), data, encoding);
  if (!end) return nullptr;
  size_t offset = static_cast<size_t>(end - padded.data());
  return text + (offset < length ? offset : length);
}

}  // namespace KZ8
