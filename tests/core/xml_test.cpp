// The nesting walk that keeps deep documents from TinyXML's recursive parser:
// on every construct TinyXML reads in its own way (UTF-8 sequences that
// swallow the next bytes, quotes TinyXML does not take for quotes, markup
// inside comments, CDATA, declarations, unknown markup, entities) the walk
// counts exactly the depth of the tree TinyXML builds, and a document nested
// deeper than the limit is refused without being parsed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/xml.h"

namespace {

// The depth of the elements TinyXML built under node (the root element is 1).
int treeDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
    deepest = std::max(deepest, treeDepth(child));
  return node->ToElement() ? deepest + 1 : deepest;
}

// TinyXML's own parse of a text whose elements are known to nest shallowly.
int parsedDepth(const std::string& text) {
  TiXmlDocument document;
  document.Parse(text.c_str());
  return treeDepth(&document);
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string DECLARATION = "<?xml version=\"1.0\" ?>";  // no encoding: TinyXML reads UTF-8 after it

struct Case {
  const char* what;
  std::string text;
  int depth;  // what TinyXML builds
};

const Case CASES[] = {
    {"an empty element", "<a/>", 1},
    {"a plain body", DECLARATION + "<a><b/><c>x</c></a>", 2},
    {"elements inside a comment", "<a><!-- <b><c><d> --></a>", 1},
    {"elements inside CDATA", "<a><![CDATA[<b><c>]]></a>", 1},
    {"'>' and '/' inside quoted values", "<a x=\"1>2\" y='/'><b>", 2},
    {"stray end tags before the root", "</a></a></a><b><c>", 2},
    {"an unterminated start tag", "<a><b><c", 3},
    {"a three-byte sequence that swallows '<!' of a comment",
     DECLARATION + "<r>\xe2<!--<a><a><a><a>--></a></a></a></a></r>", 5},
    {"a two-byte sequence that swallows the '<' of CDATA",
     DECLARATION + "<r>\xc3<![CDATA[<a><a><a>]]></a></a></a></r>", 4},
    {"a sequence that swallows the '<' of a processing instruction",
     DECLARATION + "<r>\xe2<?pi <a><a><a>?></a></a></a></r>", 4},
    {"a sequence inside a quoted value that swallows its closing quote",
     DECLARATION + "<r a=\"\xe2\"x\"><a><a><a>\"</a></a></a></r>", 4},
    {"a '>' and a comment start inside the declaration's quoted version",
     "<?xml version=\"><!--\" ?><r><a><a><a></a></a></a></r>-->", 4},
    {"a DOCTYPE with an internal subset ends the document",
     "<!DOCTYPE r [<!ELEMENT r ANY>]><r><a><a></a></a></r>", 0},
    {"an unknown markup ends at its first '>'", "<r><!DOCTYPE x \"<!--\"><a><a></a></a>--></r>", 3},
    {"a character reference is text, not markup", DECLARATION + "<r>&#60;a&#x3c;a&lt;a<a/></r>", 2},
    {"'<' followed by white space is unknown markup", "<r>< a>< a><a/></r>", 2},
    {"a legacy encoding reads one byte at a time",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><r>\xe2<!--<a><a>--></r>", 1},
    {"a byte-order mark selects UTF-8 without a declaration",
     "\xef\xbb\xbf<r>\xe2<!--<a><a>--></a></a></r>", 3},
    {"a lead byte right before the end", DECLARATION + "<r><a>\xf0", 2},
    {"a repeated attribute stops the parse", "<r><a x=\"1\" x=\"2\"><b><c/></b></a></r>", 2},
};

TEST(XmlNesting, TheWalkCountsTheDepthTinyXmlBuilds) {
  for (const Case& c : CASES) {
    EXPECT_EQ(kz8_xml_nesting_depth(c.text.c_str()), c.depth) << c.what;
    EXPECT_EQ(parsedDepth(c.text), c.depth) << c.what;
  }
}

TEST(XmlNesting, TheWalkStopsOncePastTheLimit) {
  const std::string deep = "<r>" + repeat("<a>", 5000);
  EXPECT_EQ(kz8_xml_nesting_depth(deep.c_str(), 10), 11);
  EXPECT_EQ(kz8_xml_nesting_depth(deep.c_str(), 100000), 5001);
}

// Each of these once reached TinyXML's recursion 200 000 levels deep, past
// the end of the stack, in the few kilobytes a compressed save holds.
TEST(XmlNesting, ADocumentNestedPastTheLimitIsRefusedUnparsed) {
  const std::string elements = repeat("<a>", 200000);
  const std::string texts[] = {
      "<r>" + elements,
      DECLARATION + "<r>\xe2<!--" + elements + "--></r>",
      DECLARATION + "<r a=\"\xe2\"x\">" + elements + "\"/>",
  };
  for (const std::string& text : texts) {
    KZ8::XMLDocument document;
    EXPECT_EQ(document.Parse(text.c_str()), nullptr);
    EXPECT_TRUE(document.Error());
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_PARSING_ELEMENT);
    EXPECT_EQ(document.FirstChild(), nullptr);
  }
}

TEST(XmlNesting, ADocumentAtTheLimitParses) {
  std::string text = repeat("<a>", 4) + repeat("</a>", 4);
  KZ8::XMLDocument document;
  document.setMaxNesting(4);
  document.Parse(text.c_str());
  EXPECT_FALSE(document.Error());
  EXPECT_NE(document.RootElement(), nullptr);
  document.setMaxNesting(3);
  document.Parse(text.c_str());
  EXPECT_TRUE(document.Error());
  EXPECT_EQ(document.RootElement(), nullptr);
}

}  // namespace
