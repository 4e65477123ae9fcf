// The cipher puzzle: its fixed cipher (a golden table worked out apart from the
// engine's generator), the draw's ends, the message layout and keyboard, the
// clicks with their autosaves, the solved rule and the saved guesses, and the
// script functions that start and stop it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/util.h"
#include "core/xml.h"
#include "engine/game.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "support/fake_game_services.h"
#include "ui/minigame_encryption.h"
#include "ui_fixture.h"
#include "ui_gl_fixture.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const TELEGRAM =
    "the tablet is a star map stop read it tonight stop the lantern star returns at one stop oskavendrill";

std::string plainLetters(const MinigameEncryption& puzzle) {
  std::string out;
  for (const CipherLetter& letter : puzzle.letters()) out += static_cast<char>(letter.plain);
  return out;
}

std::string cipherLetters(const MinigameEncryption& puzzle) {
  std::string out;
  for (const CipherLetter& letter : puzzle.letters()) out += static_cast<char>(letter.cipher);
  return out;
}

// Computed apart from the engine (the generator and the draw written out anew,
// the draw's products in exact fractions): a change of seed, generator,
// precision or lower-casing changes these, and with them every saved guess.
TEST(CipherDraw, TheSameMessageAlwaysGivesTheGoldenCipher) {
  struct Row {
    const char* message;
    const char* plain;   // entries in order of first appearance
    const char* cipher;
    bool fallback;
  };
  const Row rows[] = {
      {TELEGRAM, "theablisrmpodngukv", "btsmphgklvndiareuo", false},
      {"Hello World", "helowrd", "eholrdw", false},
      {"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", "thequickbrownfxjmpsvlazydg", "cofxbteaykgvsriwhulndqjzmp",
       false},
      // The draw strands the last entry on itself for three letters: the fallback.
      {"cab cab", "cab", "bca", true},
      {"dcba", "dcba", "abdc", true},
      {"ab", "ab", "ba", false},
      {"zz z", "z", "z", true},
  };
  for (const Row& row : rows) {
    MinigameEncryption puzzle;
    puzzle.setupText(row.message, "golden");
    EXPECT_EQ(plainLetters(puzzle), row.plain) << row.message;
    EXPECT_EQ(cipherLetters(puzzle), row.cipher) << row.message;
    EXPECT_EQ(puzzle.usedFallback(), row.fallback) << row.message;
  }
}

// Messages of 2 to 80 distinct letters (ASCII, accented, Greek): among them the
// sizes where the draw alone never ends.
TEST(CipherDraw, EveryCipherIsAPermutationWithoutFixedPoints) {
  std::u16string alphabet;
  for (char16_t c = u'a'; c <= u'z'; ++c) alphabet += c;
  for (char16_t c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) alphabet += c;
  for (char16_t c = 0x3B1; c <= 0x3C9; ++c) alphabet += c;
  int fallbacks = 0;
  for (size_t n = 2; n <= 80; ++n) {
    std::vector<CipherLetter> letters(n);
    for (size_t i = 0; i < n; ++i) letters[i].plain = alphabet[i];
    fallbacks += kz8_cipher_draw(letters);
    std::set<uint16_t> images;
    for (size_t i = 0; i < n; ++i) {
      EXPECT_NE(letters[i].cipher, letters[i].plain) << n << " letters, entry " << i;
      images.insert(letters[i].cipher);
    }
    EXPECT_EQ(images.size(), n) << n << " letters";
    for (uint16_t image : images)
      EXPECT_NE(std::find_if(letters.begin(), letters.end(), [&](const CipherLetter& l) { return l.plain == image; }),
                letters.end());
  }
  EXPECT_GT(fallbacks, 0);  // the stuck sizes are among them
}

TEST(CipherDraw, LowerCasingDoesNotFollowTheLocale) {
  setlocale(LC_ALL, "C");
  const uint16_t pairs[][2] = {{'A', 'a'}, {'Z', 'z'},     {'a', 'a'},      {0xC9, 0xE9},   {0xD7, 0xD7},
                               {0xDE, 0xFE}, {0x100, 0x101}, {0x139, 0x13A},  {0x178, 0xFF},  {0x391, 0x3B1},
                               {0x3A2, 0x3A2}, {0x410, 0x430}, {0x401, 0x451}, {'1', '1'},    {0x20AC, 0x20AC}};
  for (const auto& pair : pairs) EXPECT_EQ(kz8_cipher_lower(pair[0]), pair[1]) << std::hex << pair[0];
}

TEST(CipherDraw, ATextThatIsNotUtf8OrTooLongIsFatalNamingItsKey) {
  MinigameEncryption puzzle;
  EXPECT_EXIT(puzzle.setupText("bad \xff", "telegram_broken"), testing::ExitedWithCode(1),
              rx("Cipher text 'telegram_broken'"));
  std::string longText(MAX_WIDE_TEXT, 'a');
  EXPECT_EXIT(puzzle.setupText(longText.c_str(), "telegram_long"), testing::ExitedWithCode(1),
              rx("Cipher text 'telegram_long'"));
}

TEST(CipherDraw, TheKeyboardHoldsTheAlphabetThenTheMessagesOtherLetters) {
  MinigameEncryption puzzle;
  puzzle.setupText("Ein Bär tanzt", "keys");
  ASSERT_EQ(puzzle.keys().size(), 27u);
  EXPECT_EQ(puzzle.keys()[0].letter, 'a');
  EXPECT_EQ(puzzle.keys()[25].letter, 'z');
  EXPECT_EQ(puzzle.keys()[26].letter, 0xE4);
}

// ---------------------------------------------------------------------------
// In the game
// ---------------------------------------------------------------------------

class CipherTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    addGlobals("telegram_solved");
    setTexts(std::string("telegram\t") + TELEGRAM + "\nshort\tab ba\n");
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    setLocation("<active-player-name>tamsel</active-player-name><object>tamsel</object>",
                ".script \"open\"\n.scene\n    call init_encrypt \"telegram\"\n    end\n"
                ".script \"close\"\n.scene\n    call end_encrypt\n    end\n");
    start();  // the puzzle is the process's, made with the other services
    kz8_install_puzzle_functions();
  }

  MinigameEncryption& puzzle() { return *g_minigame_encryption; }
  void open() {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("open"), false));
    frames(2, 34);
  }
  void layout() { puzzle().layout(*SizePicker::puzzleFont(), 1280.0f, 720.0f); }
  const CipherKey& key(uint16_t letter) {
    for (const CipherKey& k : puzzle().keys())
      if (k.letter == letter) return k;
    ADD_FAILURE() << "no key " << letter;
    return puzzle().keys()[0];
  }
  // The first message character whose plain letter is given.
  const CipherChar& character(uint16_t plain) {
    for (const CipherChar& c : puzzle().message())
      if (c.code == plain) return c;
    ADD_FAILURE() << "no character " << plain;
    return puzzle().message()[0];
  }
  // Gives a plain letter to the cipher letter of another plain letter.
  void assign(uint16_t plain, uint16_t guess) {
    puzzle().click(character(plain).hitX, character(plain).hitY);
    puzzle().click(key(guess).x, key(guess).y);
  }
  const CipherLetter& entry(uint16_t plain) { return puzzle().letters()[puzzle().entryOf(plain)]; }

  FakeGameServices m_game;  // the autosaves asked for
};

TEST_F(CipherTest, InitEncryptOpensThePuzzleInModeTwentyFourAndEndEncryptGivesTheInterfaceBack) {
  open();
  EXPECT_TRUE(puzzle().isActive());
  EXPECT_EQ(ui().m_mode, UI_MODE_CIPHER);
  EXPECT_EQ(plainLetters(puzzle()), "theablisrmpodngukv");
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("close"), false));
  frames(3, 34);
  EXPECT_FALSE(puzzle().isActive());
  // The mode's step finds its puzzle gone and enables the interface.
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  const int before = m_game.count("autosave");
  click(640, 600);
  EXPECT_EQ(m_game.count("autosave"), before);
}

TEST_F(CipherTest, EndEncryptWithoutThePuzzleObjectIsFatal) {
  delete g_minigame_encryption;
  g_minigame_encryption = nullptr;
  EXPECT_EXIT(
      {
        g_sceneManager->addScene(g_location->scriptEngine()->getScript("close"), false);
        frames(2, 34);
      },
      testing::ExitedWithCode(1), rx("#end_encrypt finds g_minigame_encryption does not exists - panic panic"));
}

TEST_F(CipherTest, ClicksInModeTwentyFourSelectAndAssignWithOneAutosaveEach) {
  open();
  frame();  // drawn once: the layout is in place
  const CipherChar& t = character('t');
  click(static_cast<int>(t.hitX), static_cast<int>(t.hitY));
  EXPECT_EQ(puzzle().selected(), entry('t').cipher);
  EXPECT_EQ(m_game.count("autosave"), 1);
  const CipherKey& k = key('t');
  click(static_cast<int>(k.x), static_cast<int>(k.y));
  EXPECT_TRUE(entry('t').guessed);
  EXPECT_EQ(entry('t').guess, 't');
  EXPECT_EQ(m_game.count("autosave"), 2);
  click(5, 5);  // far from everything
  EXPECT_EQ(m_game.count("autosave"), 2);
}

// A press and its release in one frame (a tap) are a click on the puzzle.
TEST_F(CipherTest, ATapInModeTwentyFourSelectsAndAssigns) {
  open();
  frame();  // drawn once: the layout is in place
  const CipherChar& t = character('t');
  system().queueInput({static_cast<int>(t.hitX), static_cast<int>(t.hitY), INPUT_LEFT_DOWN | INPUT_LEFT_UP, 0});
  frame();
  EXPECT_EQ(puzzle().selected(), entry('t').cipher);
  const CipherKey& k = key('t');
  system().queueInput({static_cast<int>(k.x), static_cast<int>(k.y), INPUT_LEFT_DOWN | INPUT_LEFT_UP, 0});
  frame();
  EXPECT_TRUE(entry('t').guessed);
  EXPECT_EQ(m_game.count("autosave"), 2);
}

TEST_F(CipherTest, AClickFortyPixelsFromEverythingDoesNothing) {
  open();
  layout();
  puzzle().click(character('t').hitX, character('t').hitY);
  const CipherKey& a = puzzle().keys()[0];  // leftmost of the upper row
  const int saves = m_game.count("autosave");
  puzzle().click(a.x - 40.0f, a.y);
  EXPECT_FALSE(entry('t').guessed);
  EXPECT_EQ(m_game.count("autosave"), saves);
  puzzle().click(a.x - 39.5f, a.y);
  EXPECT_TRUE(entry('t').guessed);
  EXPECT_EQ(entry('t').guess, 'a');
}

// A message long enough to come down to the keyboard: a point between a
// character and a key, within reach of both, selects.
TEST_F(CipherTest, ACharacterBeatsAKeyWithinReachOfBoth) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "abcd ";
  puzzle().setupText(text.c_str(), "long");
  layout();
  const CipherChar* near = nullptr;
  const CipherKey* nearKey = nullptr;
  for (const CipherChar& c : puzzle().message()) {
    if (c.code == CIPHER_BLANK) continue;
    for (const CipherKey& k : puzzle().keys()) {
      float dx = c.hitX - k.x, dy = c.hitY - k.y;
      if (dx * dx + dy * dy < 40.0f * 40.0f) {
        near = &c;
        nearKey = &k;
      }
    }
  }
  ASSERT_NE(near, nullptr) << "the message does not reach the keyboard";
  puzzle().click(0.5f * (near->hitX + nearKey->x), 0.5f * (near->hitY + nearKey->y));
  EXPECT_EQ(puzzle().selected(), entry(near->code).cipher);
  for (const CipherLetter& letter : puzzle().letters()) EXPECT_FALSE(letter.guessed);
}

TEST_F(CipherTest, APlainLetterGivenTwiceMovesAndTheBoardIsSolvedOnlyWhenEveryEntryShowsItsLetter) {
  open();
  layout();
  const std::string plain = plainLetters(puzzle());
  // All but 't' right; then 't' takes 'h' from its holder and gets its own.
  for (char c : plain)
    if (c != 't') assign(c, c);
  EXPECT_EQ(global("telegram_solved"), 0);
  assign('t', 'h');
  EXPECT_FALSE(entry('h').guessed);
  EXPECT_EQ(entry('h').guess, 'h');  // kept, but no longer shown
  assign('t', 't');
  EXPECT_EQ(global("telegram_solved"), 0) << "'h' shows no guess";
  assign('h', 'h');
  EXPECT_EQ(global("telegram_solved"), 1);
}

TEST_F(CipherTest, TheKeyboardHasTwoCentredRowsOfHalfTheKeys) {
  struct Row {
    const char* text;
    size_t first, second;
  };
  const Row rows[] = {{"the quick brown fox jumps over the lazy dog", 13, 13}, {"ein bär", 13, 14}};
  for (const Row& row : rows) {
    puzzle().setupText(row.text, "keys");
    layout();
    const std::vector<CipherKey>& keys = puzzle().keys();
    ASSERT_EQ(keys.size(), row.first + row.second);
    const float upper = keys[0].y, lower = keys.back().y;
    EXPECT_LT(upper, lower);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_FLOAT_EQ(keys[i].y, i < row.first ? upper : lower) << i;
    // Both rows centred alike, a quarter key left of the screen's middle (the
    // rows start half a pitch per key left of it).
    const float k = keys[1].x - keys[0].x;  // the pitch, 1.5 keys
    EXPECT_NEAR(0.5f * (keys[0].x + keys[row.first - 1].x), 640.0f - k / 6.0f, 0.01f);
    EXPECT_NEAR(0.5f * (keys[row.first].x + keys.back().x), 640.0f - k / 6.0f, 0.01f);
  }
}

TEST_F(CipherTest, TheMessageWrapsAfterItsLastBlankAndALongWordBreaksWhereTheLineEnds) {
  struct Row {
    std::string text;
  };
  const Row rows[] = {{TELEGRAM}, {std::string(300, 'x')}, {"a " + std::string(120, 'y') + " b"}};
  for (const Row& row : rows) {
    puzzle().setupText(row.text.c_str(), "wrap");
    layout();
    float lastY = 0.0f;
    int lines = 0;
    for (const CipherChar& c : puzzle().message()) {
      EXPECT_LT(c.layoutX, 0.98f * 1280.0f);
      EXPECT_GE(c.layoutY, lastY);  // lines only go down: nothing is laid out again above
      if (c.layoutY > lastY) ++lines;
      lastY = c.layoutY;
    }
    EXPECT_GT(lines, 1) << row.text;
  }
  // The telegram's words stay whole: a line never begins right after a letter.
  puzzle().setupText(TELEGRAM, "wrap");
  layout();
  const std::vector<CipherChar>& m = puzzle().message();
  for (size_t i = 1; i < m.size(); ++i)
    if (m[i].layoutY > m[i - 1].layoutY) { EXPECT_EQ(m[i - 1].code, CIPHER_BLANK) << i; }
}

TEST_F(CipherTest, SavedGuessesComeBackOnTheSameCipherAtTheNextSetup) {
  open();
  layout();
  assign('t', 't');
  assign('o', 'x');
  puzzle().click(character('s').hitX, character('s').hitY);
  TiXmlElement body("tl3_save_game");
  puzzle().save(&body);

  std::vector<std::string> names;
  for (const TiXmlElement* e = body.FirstChildElement(); e; e = e->NextSiblingElement()) names.push_back(e->Value());
  EXPECT_EQ(names, (std::vector<std::string>{"encryption", "encryption", "encryption-selected"}));
  const TiXmlElement* first = body.FirstChildElement("encryption");
  EXPECT_EQ(std::string(first->Attribute("initial")), std::to_string(entry('t').cipher));
  EXPECT_EQ(std::string(first->Attribute("user")), "116");

  MinigameEncryption restored;
  for (const TiXmlElement* e = body.FirstChildElement("encryption"); e; e = e->NextSiblingElement("encryption")) {
    int initial = 0, user = 0;
    e->QueryIntAttribute("initial", &initial);
    e->QueryIntAttribute("user", &user);
    restored.restoreGuess(static_cast<uint16_t>(initial), static_cast<uint16_t>(user));
  }
  int selected = 0;
  body.FirstChildElement("encryption-selected")->QueryIntAttribute("selected", &selected);
  restored.restoreSelected(static_cast<uint16_t>(selected));
  restored.setupText(TELEGRAM, "telegram");
  EXPECT_EQ(restored.selected(), puzzle().selected());
  EXPECT_FLOAT_EQ(restored.keyboardAlpha(), 255.0f);
  for (size_t i = 0; i < restored.letters().size(); ++i) {
    EXPECT_EQ(restored.letters()[i].guessed, puzzle().letters()[i].guessed) << i;
    if (restored.letters()[i].guessed) { EXPECT_EQ(restored.letters()[i].guess, puzzle().letters()[i].guess); }
  }
  EXPECT_TRUE(restored.pendingGuesses().empty());
}

TEST_F(CipherTest, ALocationChangeDeactivatesThePuzzleAndKeepsItsGuesses) {
  open();
  layout();
  assign('t', 't');
  g_game->setLocation(UI_LOCATION);
  frames(2);
  EXPECT_FALSE(puzzle().isActive());
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  EXPECT_TRUE(entry('t').guessed);
}

// ---------------------------------------------------------------------------
// Drawn for real (Xvfb, Mesa's software renderer)
// ---------------------------------------------------------------------------

class CipherGL : public DrawnForReal<CipherTest> {
 protected:
  // Pixels of a colour family in a box around a point.
  int count(float cx, float cy, int half, bool (*match)(const Rgb&)) const {
    int n = 0;
    for (int y = static_cast<int>(cy) - half; y <= static_cast<int>(cy) + half; ++y)
      for (int x = static_cast<int>(cx) - half; x <= static_cast<int>(cx) + half; ++x) n += match(at(x, y));
    return n;
  }
};

TEST_F(CipherGL, TheKeysAndTheSelectedLetterInRedAreDrawn) {
  open();
  frame();
  const CipherChar t = character('t');
  const CipherChar h = character('h');
  puzzle().click(t.hitX, t.hitY);
  frames(30);  // the keyboard comes up to full strength
  shoot();
  const CipherKey& first = puzzle().keys()[0];
  const CipherKey& second = puzzle().keys()[1];
  const float k = (second.x - first.x) / 1.5f;
  for (const CipherKey& key : puzzle().keys())
    EXPECT_EQ(at(static_cast<int>(key.x - 0.5f * k) + 2, static_cast<int>(key.y - 0.5f * k) + 2),
              (Rgb{140, 140, 140}))
        << static_cast<char>(key.letter);
  auto red = [](const Rgb& c) { return c.r > 150 && c.g < 60 && c.b < 60; };
  EXPECT_GT(count(t.hitX, t.hitY, 12, red), 5) << "the selected letter";
  EXPECT_EQ(count(h.hitX, h.hitY, 8, red), 0) << "another letter";
}

}  // namespace
}  // namespace kz8test
