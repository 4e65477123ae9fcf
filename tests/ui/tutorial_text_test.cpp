// The tutorial text from assembled scenes: the lines stacked from the top left,
// the continue button that holds the writing scene (UI mode 37) until it is
// clicked, the waiting runner followed through removals and taken over by a
// second button, the text's bottom, the switch "tutorial_mode", "voiceover_wait"
// writing lines in the tutorial, the tutorial's end by script or Escape, and
// the text in its dark box drawn for real under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "engine/game.h"
#include "graphics/font.h"
#include "graphics/screen_effects.h"
#include "menus/menu_element.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "ui/inventory.h"
#include "ui_fixture.h"
#include "ui_gl_fixture.h"
#include "world/location.h"
#include "world/speech_functions.h"

namespace kz8test {
namespace {

// Four scripts: "lesson" writes two lines, then waits on a continue button before setting $result;
// "second" adds one line and a button before setting $second; "ahead" only waits, so it sits
// before "lesson" among the runners and later leaves; "early" asks for a button right after
// reset_lineovers, with no line written.
const char* const TUTORIAL_SCRIPTS =
    ".script \"lesson\"\n.scene\n    call reset_lineovers\n"
    "    call voiceover_wait \"tutorial_guide\" \"tut_a\"\n"
    "    call voiceover_wait \"tutorial_guide\" \"tut_b\"\n"
    "    call tutorial_continue_button\n    set $result = 1\n    end\n"
    ".script \"second\"\n.scene\n    call voiceover_wait \"tutorial_guide\" \"tut_c\"\n"
    "    call tutorial_continue_button\n    set $second = 1\n    end\n"
    ".script \"ahead\"\n.scene\n    call scene_time_wait 300\n    end\n"
    ".script \"early\"\n.scene\n    call reset_lineovers\n    call tutorial_continue_button\n    end\n";

// Text keys and their lines, tab separated; tut_b is long enough to wrap within the 1240-pixel
// width the first test checks, and main_menu_continue gives the button its label.
const char* const TEXTS =
    "tut_a\tWelcome to the gallery.\n"
    "tut_b\tClick on the floor to walk there. Tamsel finds her own way around the benches and the cases, "
    "and a click on the floor while she walks sends her somewhere new at once.\n"
    "tut_c\tOne more line.\nmain_menu_continue\tContinue\n";

class TutorialText : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    addGlobals("second");
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    setTexts(TEXTS);
    // The location uses the "wide" background that the drawn tests compare pixels against.
    setLocation("<active-player-name>tamsel</active-player-name><background>wide</background><object>tamsel</object>",
                TUTORIAL_SCRIPTS);
    start();
    kz8_install_speech_functions();
    // Tutorial mode is on in every test, so voiceover_wait writes tutorial lines; the voiceover
    // test turns it off to reach the fatal parameter check.
    g_game->m_tutorialMode = true;
  }

  void startScene(const char* name) {
    // addScene must succeed, or the test stops here; every use in these files passes false as the
    // second argument.
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(name), false));
  }

  // Frames until the interface waits in the tutorial text's mode.
  void untilWaiting() {
    // At most 30 frames of 34 ms, about a second, before the assertion gives up.
    for (int i = 0; i < 30 && ui().m_mode != UI_MODE_TUTORIAL; ++i) frame(34);
    ASSERT_EQ(ui().m_mode, UI_MODE_TUTORIAL);
  }

  // Lines and buttons in the order scenes added them, so the last element is always the newest
  // button.
  const std::vector<MenuElement*>& elements() { return ui().m_tutorialElements; }

  void clickOn(const MenuElement* element) {
    // The element's centre, so the click lands on it whatever its size.
    const int x = element->getX() + element->getWidth() / 2, y = element->getY() + element->getHeight() / 2;
    moveTo(x, y);
    click(x, y);
  }

  // A script function called as the interpreter calls it, with the strings given.
  uint8_t call(const char* function, std::vector<const char*> strings) {
    // Integer arguments are all zero; only the string arguments come from the caller.
    int32_t ints[CALL_ARG_SLOTS] = {};
    const char* args[CALL_ARG_SLOTS] = {"", "", "", "", "", ""};
    // The given strings fill the leading slots in order; the rest stay empty strings.
    for (size_t i = 0; i < strings.size(); ++i) args[i] = strings[i];
    int row = kz8_script_function_row(function);
    EXPECT_GE(row, 0) << function;
    // The count handed over is the number of strings passed, so an empty list calls the handler
    // with zero arguments, as one voiceover_wait case needs.
    return g_scriptFunctions[row].handler(static_cast<unsigned>(strings.size()), ints, args);
  }
};

// ---------------------------------------------------------------------------
// Lines and the continue button
// ---------------------------------------------------------------------------

TEST_F(TutorialText, TheLinesStackFromTheTopLeftAndTheButtonHoldsTheSceneBelowThem) {
  // The bottom reads 0 while no line exists; the switch test also uses this to tell the text was
  // cleared.
  EXPECT_EQ(ui().tutorialTextBottom(), 0.0f) << "nothing written yet";
  startScene("lesson");
  untilWaiting();
  ASSERT_EQ(elements().size(), 3u) << "two lines and the button";
  auto* first = static_cast<MenuText*>(elements()[0]);
  auto* second = static_cast<MenuText*>(elements()[1]);
  MenuElement* button = elements()[2];
  EXPECT_EQ(first->getX(), 20);
  // Lines start at x 20 and y 10 and wrap at 1280 - 40, a 20-pixel margin on each side.
  EXPECT_EQ(first->getY(), 10);
  EXPECT_EQ(first->getText(), "Welcome to the gallery.");
  EXPECT_EQ(first->font(), FONT_GOSMICKSANS_24);
  EXPECT_EQ(first->wrapWidth(), 1280 - 40);
  const Colour yellow = first->colour();
  EXPECT_EQ(std::vector<int>({yellow.r, yellow.g, yellow.b, yellow.a}), std::vector<int>({250, 246, 0, 255}));
  ASSERT_GT(first->getHeight(), 0);
  EXPECT_EQ(second->getX(), 20);
  EXPECT_EQ(second->getY(), 10 + static_cast<int>(1.5f * first->getHeight()));
  EXPECT_GT(second->getHeight(), first->getHeight()) << "the long line wraps";
  EXPECT_EQ(button->getY(), second->getY() + static_cast<int>(1.5f * second->getHeight()));
  EXPECT_EQ(static_cast<MenuButtonTextual*>(button)->label().getText(), "Continue");
  EXPECT_EQ(ui().m_tutorialContinueButton, button);
  // The bottom is the button's top plus 1.5 of its height, kept as a float rather than truncated
  // like the positions.
  EXPECT_FLOAT_EQ(ui().tutorialTextBottom(), button->getY() + 1.5f * button->getHeight());

  // The scene waits, suspended, with input on and only the inventory held back.
  const int waiting = g_sceneManager->tutorialRunner();
  ASSERT_GE(waiting, 0);
  EXPECT_EQ(g_sceneManager->runner(waiting).m_state, SCENE_SUSPENDED);
  EXPECT_EQ(g_game->m_buttonFilter, BUTTON_FILTER_NO_INVENTORY);
  EXPECT_TRUE(ui().m_inputOn);
  // About a second of frames with no click leaves $result at 0, because the suspended scene does
  // not go on by itself.
  frames(30, 34);
  EXPECT_EQ(global("result"), 0);

  clickOn(button);
  // A few frames let the resumed scene reach its set and end.
  frames(3, 34);
  EXPECT_EQ(global("result"), 1);
  // The clicked button stays in the list but is switched off.
  EXPECT_FALSE(button->isEnabled());
}

TEST_F(TutorialText, TheWaitFollowsTheRunnerThroughARemovalAheadOfIt) {
  // "ahead" is added first, so it holds runner 0 and "lesson" gets runner 1.
  startScene("ahead");
  startScene("lesson");
  untilWaiting();
  ASSERT_EQ(g_sceneManager->tutorialRunner(), 1);
  // Up to 40 frames of 34 ms let "ahead" end and be removed, and the runners after it move down
  // one place.
  for (int i = 0; i < 40 && g_sceneManager->runnerCount() > 1; ++i) frame(34);
  ASSERT_EQ(g_sceneManager->runnerCount(), 1) << "the scene ahead is gone";
  // The recorded waiting runner moves down with it, so the click still resumes "lesson".
  EXPECT_EQ(g_sceneManager->tutorialRunner(), 0);
  clickOn(elements().back());
  frames(3, 34);
  EXPECT_EQ(global("result"), 1);
}

TEST_F(TutorialText, AClickAfterTheWaitingRunnerWentOnlyDisablesTheButton) {
  startScene("lesson");
  untilWaiting();
  // The waiting runner is forced to finished; the next frame removes it and leaves no runner at
  // all.
  g_sceneManager->runner(g_sceneManager->tutorialRunner()).m_state = SCENE_FINISHED;
  frame(34);
  ASSERT_EQ(g_sceneManager->runnerCount(), 0);
  EXPECT_EQ(g_sceneManager->tutorialRunner(), NO_RUNNER);
  clickOn(elements().back());
  frames(3, 34);
  EXPECT_FALSE(elements().back()->isEnabled());
  EXPECT_EQ(global("result"), 0);
}

// The second button takes the wait over; the first stays, and a click on
// either resumes the second scene.
TEST_F(TutorialText, ASecondButtonTakesTheWaitOver) {
  startScene("lesson");
  untilWaiting();
  // The first scene's button, kept so it can still be clicked after the second scene adds its own.
  MenuElement* firstButton = elements().back();
  startScene("second");
  // Two lines and a button from "lesson", then a line and a button from "second": five elements in
  // all.
  for (int i = 0; i < 30 && elements().size() < 5; ++i) frame(34);
  ASSERT_EQ(elements().size(), 5u);
  EXPECT_EQ(elements()[3]->getY(), firstButton->getY() + static_cast<int>(1.5f * firstButton->getHeight()))
      << "the new line goes below the first button";
  // The wait now belongs to runner 1, the "second" scene, not to "lesson" at 0.
  EXPECT_EQ(g_sceneManager->tutorialRunner(), 1);
  clickOn(firstButton);
  frames(3, 34);
  EXPECT_EQ(global("second"), 1);
  EXPECT_EQ(global("result"), 0) << "the first scene still waits";
  // The clicked first button stays enabled; only the newest one, which held the wait, is switched
  // off.
  EXPECT_TRUE(firstButton->isEnabled());
  EXPECT_FALSE(elements().back()->isEnabled());
}

TEST_F(TutorialText, AContinueButtonWithoutLinesIsFatal) {
  // The death test runs the scene in a child process, which must exit with code 1 and print the
  // message.
  EXPECT_EXIT(
      {
        startScene("early");
        frames(3, 34);
      },
      testing::ExitedWithCode(1), "must have text lines before continue button");
}

// ---------------------------------------------------------------------------
// The switch and the lines of voiceover_wait
// ---------------------------------------------------------------------------

TEST_F(TutorialText, OnlyOnSwitchesTheTutorialOnAndSwitchingItOffClearsTheText) {
  struct Case {
    std::vector<const char*> args;
    bool on;
  };
  // Matching is case sensitive: "On" switches off like "off" or no argument, while "on" followed
  // by an extra argument still switches on.
  const Case cases[] = {{{"on"}, true}, {{"On"}, false}, {{"off"}, false}, {{}, false}, {{"on", "x"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    // Each case starts in tutorial mode with one line written and the interface in mode 37, so
    // switching off has something to clear.
    g_game->m_tutorialMode = true;
    ui().addTutorialLine("tut_a");
    ui().m_mode = UI_MODE_TUTORIAL;
    EXPECT_EQ(call("tutorial_mode", c.args), 0);
    EXPECT_EQ(g_game->m_tutorialMode, c.on);
    EXPECT_EQ(elements().empty(), !c.on);
    EXPECT_EQ(ui().tutorialTextBottom() == 0.0f, !c.on);
    // One frame lets the interface leave mode 37 once the tutorial is off.
    frame();
    EXPECT_EQ(ui().m_mode, c.on ? UI_MODE_TUTORIAL : UI_MODE_PLAY) << "mode 37 ends with the tutorial";
    // reset_lineovers runs after each case, as the scripts call it before their first line.
    call("reset_lineovers", {});
  }
}

TEST_F(TutorialText, VoiceoverWaitWritesALineInTheTutorialWhateverItsParameters) {
  // With two arguments the second is looked up as a text key; with one or none the line shows the
  // not-found text.
  for (std::vector<const char*> args : {std::vector<const char*>{"tutorial_guide", "tut_c"},
                                        std::vector<const char*>{"tut_c"}, std::vector<const char*>{}}) {
    SCOPED_TRACE(args.size());
    const size_t before = elements().size();
    // voiceover_wait returns 1 here, while tutorial_mode and the end call return 0.
    EXPECT_EQ(call("voiceover_wait", args), 1);
    ASSERT_EQ(elements().size(), before + 1);
    const std::string expected = args.size() == 2 ? "One more line." : "Line not found!";
    EXPECT_EQ(static_cast<MenuText*>(elements().back())->getText(), expected);
  }
  // With tutorial mode off, a single argument is refused: the call exits with code 1 and the count
  // message.
  g_game->m_tutorialMode = false;
  EXPECT_EXIT(call("voiceover_wait", {"tut_c"}), testing::ExitedWithCode(1),
              "#voiceover_wait wrong parameter count 1 should be speaker, text");
}

// ---------------------------------------------------------------------------
// The tutorial's end
// ---------------------------------------------------------------------------

TEST_F(TutorialText, TheEndRestoresTheClassicLayoutAndGivesTheHandset) {
  for (bool wasClassic : {true, false}) {
    SCOPED_TRACE(wasClassic);
    // classic_inv is erased first, so only the end call decides whether it exists afterwards.
    g_configManager->erase("classic_inv");
    // was_classic_inv alone tells the two cases apart; the end removes it, so the second pass runs
    // without it.
    if (wasClassic) g_configManager->setInt("was_classic_inv", 1);
    g_game->m_inTutorial = true;
    g_game->m_autosaveAllowed = false;
    ASSERT_NE(g_inventory, nullptr);
    g_inventory->removeItem("tamsel", "tamsel_phone");  // a game starts with it
    ASSERT_FALSE(g_inventory->playerHolds("tamsel_phone"));
    EXPECT_EQ(call("post_tutorial_ui_mode_pop", {"any"}), 0);
    EXPECT_EQ(g_configManager->hasKey("classic_inv"), wasClassic);
    // With the old layout marked, classic_inv comes back with the value 42.
    if (wasClassic) { EXPECT_EQ(g_configManager->getInt("classic_inv"), 42); }
    EXPECT_FALSE(g_configManager->hasKey("was_classic_inv"));
    EXPECT_FALSE(g_game->m_tutorialMode);
    EXPECT_FALSE(g_game->m_inTutorial);
    EXPECT_TRUE(g_game->m_autosaveAllowed);
    EXPECT_TRUE(g_inventory->playerHolds("tamsel_phone"));
    bool handset = false;
    // Scans every slot of inventory 0 for tamsel's phone and takes that item's phone flag.
    for (int i = 0; i < MAX_inv_items; ++i) {
      const InventoryItem& item = g_inventory->item(0, i);
      if (item.present && item.name == "tamsel_phone" && item.owner == "tamsel") handset = item.phone;
    }
    EXPECT_TRUE(handset) << "given as the handset";
  }
}

TEST_F(TutorialText, EscapeInTheTutorialEndsItAndQuitsTheGame) {
  g_configManager->setInt("was_classic_inv", 1);
  g_game->m_inTutorial = true;
  // The stack depth before Escape, so the test can check that exactly one mode is pushed.
  const int top = g_modeStack->top;
  system().queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  frame();
  EXPECT_EQ(g_modeStack->top, top + 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_QUIT_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  // Escape runs the same end as the script call: the layout flag comes back from was_classic_inv
  // and both tutorial flags are cleared.
  EXPECT_EQ(g_configManager->getInt("classic_inv"), 42);
  EXPECT_FALSE(g_game->m_inTutorial);
  EXPECT_FALSE(g_game->m_tutorialMode);
}


// ---------------------------------------------------------------------------
// Drawn (a window under Xvfb, Mesa's software renderer; skipped without X)
// ---------------------------------------------------------------------------

const Rgb BACKGROUND = {0x20, 0x40, 0x60};  // the fixture's "wide" picture
// The background under black at alpha 200.
const Rgb BOXED = {0x20 * 55 / 255, 0x40 * 55 / 255, 0x60 * 55 / 255};

// The same fixture, drawn in a real window, so the tests can read the pixels that were drawn.
class TutorialTextGL : public DrawnForReal<TutorialText> {
 protected:
  static bool near(const Rgb& a, const Rgb& b) {
    // Each channel may differ by up to 2, allowing for rounding in blended colours.
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
  }

  // Pixels of the tutorial's yellow in a band of rows.
  int yellowIn(int top, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < GL_WIDTH; ++x) {
        Rgb c = at(x, y);
        // Yellow is judged loosely, with red and green above 200 and blue below 80; this takes in
        // the line colour 250, 246, 0 but not the white label.
        if (c.r > 200 && c.g > 200 && c.b < 80) ++count;
      }
    return count;
  }
};

TEST_F(TutorialTextGL, TheLinesAndTheButtonStandInADarkBoxFromTheTopLeftDownToTheText) {
  pushPointerMove(1000, 600);  // the pointer away from the text
  startScene("lesson");
  untilWaiting();
  // The frame is captured once the scene waits, with the lines and the button in place.
  shoot();
  const MenuElement* first = elements()[0];
  const MenuElement* second = elements()[1];
  const MenuElement* button = elements()[2];
  // Ten rows above the reported text bottom; the box must cover the rows just above this and none
  // just below it.
  const int bottom = static_cast<int>(ui().tutorialTextBottom()) - 10;
  EXPECT_EQ(at(5, 20), BACKGROUND) << "a margin of 10 left";
  EXPECT_EQ(at(1275, 20), BACKGROUND) << "and right";
  EXPECT_EQ(at(640, 5), BACKGROUND) << "and above";
  // Inside the box the background is darkened: black at alpha 200 leaves 55/255 of each channel,
  // so 0x20 becomes 32 * 55 / 255 = 6 in integer arithmetic.
  EXPECT_TRUE(near(at(1200, 12), BOXED)) << at(1200, 12);
  EXPECT_TRUE(near(at(1200, bottom - 2), BOXED)) << at(1200, bottom - 2);
  EXPECT_EQ(at(1200, bottom + 2), BACKGROUND) << "the box ends at the text's bottom";
  EXPECT_GT(yellowIn(first->getY(), first->getY() + first->getHeight()), 50) << "the first line";
  EXPECT_GT(yellowIn(second->getY(), second->getY() + second->getHeight()), 50) << "the second line";
  // From the button's top down to the box's end there is no yellow, because the label is white.
  EXPECT_EQ(yellowIn(button->getY(), bottom), 0) << "the button's label is not yellow";
  // The button: its half-transparent grey over the box, and its white label.
  auto over = [](int box) { return (63 * 127 + box * 128) / 255; };
  // Three pixels in from the button's corner, clear of its label.
  const Rgb inside = at(button->getX() + 3, button->getY() + 3);
  EXPECT_TRUE(near(inside, Rgb{over(BOXED.r), over(BOXED.g), over(BOXED.b)})) << inside;
  int white = 0;
  // Counts near-white pixels over the button's whole rectangle; more than 20 shows the label was
  // drawn.
  for (int y = button->getY(); y < button->getY() + button->getHeight(); ++y)
    for (int x = button->getX(); x < button->getX() + button->getWidth(); ++x)
      if (at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b > 200) ++white;
  EXPECT_GT(white, 20);
}

}  // namespace
}  // namespace kz8test
