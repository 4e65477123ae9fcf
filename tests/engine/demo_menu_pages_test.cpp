// The demo's main menu as a player reads it, on a real window (Xvfb, Mesa):
// the menu's white texts stand on the dark night sky of its picture, never on
// the moon or a lit window (each page is drawn with its texts hidden, and the
// picture under every text is read back), and so do the hint screen's over
// the same picture, with every hint's answers shown one by one; the credits it
// opens tell nothing of how the story ends; the visual settings' display
// button follows Alt+Return. Skips without an X display or without the demo
// data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/demo_frame.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "menus/credits_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "world/hints.h"

namespace kz8test {
namespace {

// Brighter than this (r + g + b) is no ground for white text: the night sky
// is darker all over, the moon and the lit windows far brighter. A star or two
// under a text is a few pale pixels.
constexpr int PALE = 450;
constexpr int MAX_PALE_PIXELS = 30;

// The texts of the open page that stand on pale ground, one line each.
std::vector<std::string> textsOnPaleGround() {
  std::vector<MenuText*> texts;
  for (MenuElement* element : g_menuManager->top()->elements())
    if (auto* text = dynamic_cast<MenuText*>(element); text && !text->isHidden() && !text->getText().empty())
      texts.push_back(text);
  for (MenuText* text : texts) text->setHidden(true);
  const Frame ground = drawMenu();
  for (MenuText* text : texts) text->setHidden(false);
  std::vector<std::string> problems;
  for (const MenuText* text : texts) {
    int pale = 0;
    const int x0 = std::max(0, text->getX()), y0 = std::max(0, text->getY());
    const int x1 = std::min(g_system->displayWidth(), text->getX() + text->getWidth());
    const int y1 = std::min(g_system->displayHeight(), text->getY() + text->getHeight());
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) pale += brightness(ground, x, y) > PALE;
    if (pale > MAX_PALE_PIXELS)
      problems.push_back("\"" + text->getText() + "\" over " + std::to_string(pale) + " pale pixels");
  }
  return problems;
}

// The words of text of five letters or more, lower-cased; without the names
// (the capitalised words) when common is true.
std::set<std::string> wordsOf(const std::string& text, bool common) {
  std::set<std::string> words;
  std::string word;
  bool name = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (std::isalpha(c)) {
      if (word.empty()) name = std::isupper(c);
      word += static_cast<char>(std::tolower(c));
      continue;
    }
    if (word.size() >= 5 && !(common && name)) words.insert(word);
    word.clear();
  }
  return words;
}

using DemoMenuPages = DemoWindowTest;

TEST_F(DemoMenuPages, TheMenusTextsStandOnTheDarkSky) {
  start();
  const struct {
    const char* page;
    std::vector<const char*> buttons;  // pressed from the first page
  } pages[] = {{"the first page", {}},
               {"New game", {"main_menu_new_game"}},
               {"Options", {"main_menu_options"}},
               {"Game and profiles", {"main_menu_options", "main_menu_game_settings"}}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.page);
    for (const char* button : page.buttons) ASSERT_TRUE(onscreen::click(button)) << button;
    onscreen::runFor(300);
    for (const std::string& problem : textsOnPaleGround()) ADD_FAILURE() << page.page << ": " << problem;
    // Back to the first page.
    for (size_t i = 0; i < page.buttons.size(); ++i) ASSERT_TRUE(onscreen::click("menu_button_back"));
    onscreen::runFor(300);
  }
}

// The globals set so that the hint's conditions all hold.
void holdHintConditions(const Hint& hint) {
  for (const HintCondition& condition : hint.conditions)
    g_globalVars->setGVar(condition.global.c_str(),
                          condition.kind == HINT_EQUALS ? condition.value : condition.value + 1);
}

// The hint screen's texts are read over the same picture, whatever the hint
// and however many of its answers are shown; and the button that shows the
// first answer does not speak of one shown before it.
TEST_F(DemoMenuPages, TheHintScreensTextsStandOnTheDarkSky) {
  start();
  newGameIn(HALL, 1);
  ASSERT_TRUE(onscreen::runUntil([this] { return inGame() && g_sceneManager->runnerCount() == 0; }));
  ASSERT_TRUE(TextTable::has("menu_button_next_hint"));
  const std::string label = TextTable::get("menu_button_next_hint");
  for (const char* earlier : {"another", "Another", "more", "again"})
    EXPECT_EQ(label.find(earlier), std::string::npos) << "\"" << label << "\" offers the first answer as one more";
  ASSERT_FALSE(g_hints->hints().empty());
  for (const Hint& hint : g_hints->hints()) {
    SCOPED_TRACE(hint.id);
    g_hints->setStartHint(hint.id.c_str());
    holdHintConditions(hint);
    g_hints->refresh();
    ASSERT_TRUE(g_hints->hintChosen());
    ASSERT_EQ(g_hints->hints()[static_cast<size_t>(g_hints->currentIndex())].id, hint.id);
    MenuManager::runMenu(MENU_TYPE_HINTS);  // the system menu's hints entry
    for (int shown = g_hints->answersShown();; ++shown) {
      onscreen::pushMouse(SDL_MOUSEMOTION, 1279, 719);  // the pointer away from the texts
      onscreen::runFor(300);
      for (const std::string& problem : textsOnPaleGround())
        ADD_FAILURE() << shown << " answers shown: " << problem;
      if (shown == g_hints->answerCount()) break;
      ASSERT_TRUE(onscreen::click("menu_button_next_hint")) << shown;
    }
    ASSERT_TRUE(onscreen::click("menu_button_back"));
    ASSERT_TRUE(onscreen::runUntil([this] { return inGame(); }));
  }
}

// A player may open the credits before she has finished the story: they share
// no word of its ending's lines but the names of its people and places (and
// short words).
TEST_F(DemoMenuPages, TheCreditsFromTheMenuKeepTheEndingsSecret) {
  start();
  std::set<std::string> ending;
  for (const char* key : {"ending_line_01", "ending_line_02"}) {
    ASSERT_TRUE(TextTable::has(key)) << key;
    for (const std::string& word : wordsOf(TextTable::get(key), true)) ending.insert(word);
  }

  ASSERT_TRUE(onscreen::click("main_menu_options"));
  ASSERT_TRUE(onscreen::click("main_menu_more"));
  ASSERT_TRUE(onscreen::click("main_menu_credits"));
  ASSERT_TRUE(onscreen::runUntil([] { return kz8_credit_lines() != nullptr; }));
  ASSERT_FALSE(kz8_credit_lines()->empty());
  for (const CreditLine& line : *kz8_credit_lines())
    for (const std::string& word : wordsOf(line.text->getText(), false))
      EXPECT_EQ(ending.count(word), 0u) << "\"" << line.text->getText() << "\" tells the ending's \"" << word << "\"";
}

// The label of the visual settings' display button, as the open page shows it.
std::string displayButtonLabel() {
  const std::string windowed = TextTable::get("main_menu_windowed"), full = TextTable::get("main_menu_full_screen");
  for (MenuElement* element : g_menuManager->top()->elements())
    if (auto* button = dynamic_cast<MenuButton*>(element)) {
      const std::string label = button->label().getText();
      if (label == windowed || label == full) return label;
    }
  return "no display button";
}

// Alt+Return while the page is open switches the display: the page says so.
TEST_F(DemoMenuPages, TheDisplayButtonFollowsAltReturn) {
  start();
  ASSERT_TRUE(onscreen::click("main_menu_options"));
  ASSERT_TRUE(onscreen::click("main_menu_visual_settings"));
  onscreen::runFor(100);
  EXPECT_EQ(displayButtonLabel(), TextTable::get("main_menu_windowed"));
  for (const char* key : {"main_menu_full_screen", "main_menu_windowed"}) {
    onscreen::pushKey(SDLK_RETURN, KMOD_LALT);
    onscreen::runFor(100);
    EXPECT_EQ(g_configManager->getInt("fullscreen"), std::string(key) == "main_menu_full_screen" ? 1 : 0);
    EXPECT_EQ(displayButtonLabel(), TextTable::get(key)) << "after Alt+Return";
  }
}

}  // namespace
}  // namespace kz8test
