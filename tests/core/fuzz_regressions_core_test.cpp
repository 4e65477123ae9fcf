// XML text that ends inside a multi-byte UTF-8 sequence: TinyXML steps over
// the sequence's claimed length, past the text's NUL, and once read on into
// whatever memory followed (a sanitizer's heap-buffer-overflow; here the
// bytes after the NUL became part of the document). The engine's document
// parses a padded copy, so nothing after the text counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/xml.h"

namespace {

// The printed document after parsing text with other bytes behind its NUL.
std::string parsedWithBytesBehind(const std::string& text, const std::string& behind) {
  std::string buffer = text + '\0' + behind + '\0';
  KZ8::XMLDocument document;
  document.Parse(buffer.c_str());
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.Str();
}

TEST(XmlDocument, NothingBehindTheTextsEndIsRead) {
  const char* const texts[] = {
      "<?xml version=\"1.0\" ?>\n<grid>\xe0\x16",          // a three-byte sequence cut short
      "<?xml version=\"1.0\" ?>\n<polygon><node x=\"1\"/>\xf0",  // a four-byte one on the last byte
      "<?xml version=\"1.0\" ?>\n<grid><block x=\"1\" y=\"2\"/></grid>",  // sound, for comparison
  };
  for (const char* text : texts) {
    std::string alone = parsedWithBytesBehind(text, "");
    EXPECT_EQ(parsedWithBytesBehind(text, "<guard x=\"1\"/>"), alone) << text;
    EXPECT_EQ(alone.find("guard"), std::string::npos) << text;
  }
}

TEST(XmlDocument, ParseAnswersAPlaceInTheCallersText) {
  const std::string text = "<grid><block x=\"1\" y=\"2\"/></grid>  ";
  KZ8::XMLDocument document;
  const char* end = document.Parse(text.c_str());
  ASSERT_FALSE(document.Error());
  ASSERT_NE(end, nullptr);
  EXPECT_GE(end, text.c_str());
  EXPECT_LE(end, text.c_str() + text.size());
  EXPECT_STREQ(document.RootElement()->FirstChildElement("block")->Attribute("y"), "2");
}

}  // namespace
