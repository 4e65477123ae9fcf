// Fuzzing target: a font description, read, then measured, wrapped and drawn
// (with a texture page of its stated size) over texts that reach its glyphs,
// kerning pairs and the missing-glyph fallback.
#include <memory>

#include "fuzz_support.h"
#include "graphics/font.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initSystem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    // The font owns its page once made; a rejected description leaves it here.
    std::unique_ptr<Texture2D> page(g_system->createTexture(64, 64, 4));
    Font font(kz8fuzz::asText(data, size), page.get(), "fuzz.xml");
    page.release();
    static const char* const TEXTS[] = {"", "AV To", "Kessa's key?", "\xc3\xa9t\xc3\xa9 \xe2\x80\x94 ok",
                                        "a b c d e f g h i j k l m n o p q r s t u v w x y z", "\xff\xfe"};
    for (const char* text : TEXTS) {
      font.textWidth(text);
      font.countLines(text, 40);
      font.drawWrappedText(text, 10.0f, 10.0f, 40, Colour(), ALIGN_CENTRE);
      font.drawTextBox(text, 0.0f, 0.0f, Colour(), Colour());
    }
    for (uint16_t code : {0, 32, 63, 65, 0xffff}) font.glyphBottom(code);
  });
}
