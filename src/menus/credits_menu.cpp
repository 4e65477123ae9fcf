// The credits (see credits_menu.h).
#include "menus/credits_menu.h"

#include <memory>
#include <string>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/xml.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "menus/menu_element.h"
#include "menus/menu_screen.h"
#include "system/system.h"

namespace {

constexpr Colour HEADING_COLOUR = {255, 255, 255, 255};
constexpr Colour NAME_COLOUR = {180, 180, 180, 255};
constexpr float LINE_GAP = 0.5f;     // of the line step, between lines
constexpr float DRAWN_ABOVE = 1.5f;  // lines above -1.5 line steps are done with

std::vector<CreditLine>* s_creditLine = nullptr;
bool s_running = false;
float s_lineStep = 0.0f;  // the heading font's line height

// The archive the credits list belongs in, with the rest of "globals/".
constexpr const char* CREDITS_ARCHIVE = "general";

// The fonts' descriptions, where FontManager reads them.
constexpr const char* FONT_FOLDER = "graphics/common/fonts/";

// A credits font the data lacks leaves the credits empty; asking the font
// manager for it would end the game instead.
Font* creditsFont(int id) {
  std::string description = std::string(FONT_FOLDER) + FontManager::fileName(id) + ".xml";
  return DataManager::fileExists(description.c_str()) ? FontManager::getFont(id) : nullptr;
}

float logicalHeight() { return g_system ? static_cast<float>(g_system->logicalHeight()) : 0.0f; }

void freeCredits() {
  if (!s_creditLine) return;
  for (CreditLine& line : *s_creditLine) delete line.text;
  delete s_creditLine;
  s_creditLine = nullptr;
  s_running = false;
}

// The credits screen frees the list when it goes, also when it is deleted
// while the lines still scroll (shutdown, or every menu closed at once).
class CreditsScreen : public MenuScreen {
 public:
  ~CreditsScreen() override { freeCredits(); }
};

// The click that stops the credits counts only once they show: the ending's
// movie is skipped with clicks, and a player's last clicks at it (or after it)
// land on the credits as they begin, which then ended before a line was seen.
class CreditsClickCatcher : public MenuClickCatcher {
 public:
  explicit CreditsClickCatcher(MenuScreen* screen) : MenuClickCatcher(stopCredits, screen) {}
  bool update(float dt) override { return kz8_credits_showing() && MenuClickCatcher::update(dt); }
};

// A line's text, or null for an element that ends the list.
MenuText* makeLine(KZ8::XMLElement* element, float* height) {
  const std::string& kind = element->ValueStr();
  MenuText* text = new MenuText(element->GetText() ? element->GetText() : "");
  if (kind == "blank") {
    *height = s_lineStep;
    return text;
  }
  if (kind == "heading") {
    text->setFont(SizePicker::creditsHeadingFont());
    text->setColourRGBA(HEADING_COLOUR);
  } else if (kind == "name") {
    text->setFont(SizePicker::creditsNameFont());
    text->setColourRGBA(NAME_COLOUR);
  } else {
    delete text;
    return nullptr;
  }
  text->centreHorizontally();
  *height = static_cast<float>(text->getHeight());
  return text;
}

void readLines(const char* xmlText) {
  KZ8::XMLDocument doc;
  doc.Parse(xmlText);
  // A file without its root (or not XML at all) is an empty list.
  KZ8::XMLElement* root = doc.Error() ? nullptr : doc.FirstChildElement("credits");
  if (!root) return;
  float y = logicalHeight() + s_lineStep;  // below the bottom edge
  for (KZ8::XMLElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
    float height = 0.0f;
    MenuText* text = makeLine(element, &height);
    if (!text) break;
    s_creditLine->push_back({y, text});
    y += LINE_GAP * s_lineStep + height;
  }
}

}  // namespace

MenuScreen* buildCreditsMenu() {
  MenuScreen* screen = new CreditsScreen();
  MenuTicker* ticker = new MenuTicker(scrollCredits, screen, CREDITS_TICK_SECONDS);
  MenuClickCatcher* catcher = new CreditsClickCatcher(screen);
  loadCredits();
  screen->addElement(ticker);
  screen->addElement(catcher);
  return screen;
}

void loadCredits() {
  KZ8_CHECK(!s_creditLine);
  Font* heading = creditsFont(SizePicker::creditsHeadingFont());
  Font* name = creditsFont(SizePicker::creditsNameFont());
  if (!heading || !name) return;
  s_lineStep = static_cast<float>(heading->lineHeight());
  s_creditLine = new std::vector<CreditLine>();
  FileBuffer text(DataManager::loadFile(CREDITS_PATH));
  // The message is the one players have always seen for a missing credits
  // list, followed by the archive that lacks it.
  if (!text)
    kz8_fatal(kz8_format("Couldn't open font file! (%s)", DataManager::absence(CREDITS_PATH, CREDITS_ARCHIVE).c_str()));
  readLines(text.get());
  if (!s_creditLine->empty()) s_running = true;
}

void scrollCredits(void* data) {
  MenuScreen* screen = static_cast<MenuScreen*>(data);
  if (!s_running) {
    freeCredits();
    screen->close();
    return;
  }
  float bottom = logicalHeight() + s_lineStep;
  for (CreditLine& line : *s_creditLine) {
    if (line.y <= -DRAWN_ABOVE * s_lineStep) continue;
    if (line.y < bottom) {
      line.text->setY(static_cast<int>(line.y));
      line.text->render(0.0f);
    }
    line.y -= 1.0f;
  }
  if (s_creditLine->back().y < -s_lineStep) s_running = false;
}

void stopCredits(void*) { s_running = false; }

const std::vector<CreditLine>* kz8_credit_lines() { return s_creditLine; }
bool kz8_credits_running() { return s_running; }

bool kz8_credits_showing() {
  return s_creditLine && !s_creditLine->empty() && s_creditLine->front().y < logicalHeight();
}
