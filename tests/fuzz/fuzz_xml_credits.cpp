// Fuzzing target: the credits list ("globals/credits.xml"), read with both
// credits fonts present, then scrolled until it ends.
#include <string>

#include "fuzz_support.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "menus/credits_menu.h"
#include "menus/menu_screen.h"

namespace {

constexpr int MAX_FRAMES = 200;  // of scrolling per input

// A font of printable ASCII glyphs 8 x 12, without a texture page.
std::string fontDescription() {
  std::string xml = "<font><info face=\"fuzz\" size=\"24\" outline=\"0\"/>"
                    "<common lineHeight=\"16\" base=\"12\" scaleW=\"16\" scaleH=\"16\" pages=\"1\" packed=\"0\"/>"
                    "<chars count=\"95\">";
  for (int code = 32; code < 127; ++code)
    xml += "<char id=\"" + std::to_string(code) +
           "\" x=\"0\" y=\"0\" width=\"8\" height=\"12\" xoffset=\"0\" yoffset=\"2\" xadvance=\"9\"/>";
  return xml + "</chars><kernings count=\"0\"/></font>";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initSystem();
  SizePicker::init();
  FontManager::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string s_font = fontDescription();
  static const std::string s_heading =
      std::string("graphics/common/fonts/") + FontManager::fileName(SizePicker::creditsHeadingFont()) + ".xml";
  static const std::string s_name =
      std::string("graphics/common/fonts/") + FontManager::fileName(SizePicker::creditsNameFont()) + ".xml";
  return kz8fuzz::run([&] {
    const uint8_t* font = reinterpret_cast<const uint8_t*>(s_font.data());
    kz8fuzz::mountResources({{"globals/credits.xml", data, size},
                             {s_heading.c_str(), font, s_font.size()},
                             {s_name.c_str(), font, s_font.size()}});
    // Each input starts from no credits: a rejected one may have left its list,
    // which a frame after the stop frees.
    if (kz8_credit_lines()) {
      MenuScreen leftover;
      stopCredits(&leftover);
      scrollCredits(&leftover);
    }
    MenuScreen* screen = buildCreditsMenu();
    for (int frame = 0; frame < MAX_FRAMES && kz8_credits_running(); ++frame) scrollCredits(screen);
    stopCredits(screen);
    delete screen;
  });
}
