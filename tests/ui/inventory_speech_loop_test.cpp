// Speech loops run by the interpreter with the real inventory and interface:
// subjects chosen with the pointer take their branches until the back subject
// ends the loop; a subject the scene does not answer runs the globals'
// fallback as a sub-scene and the loop starts over; a nested level returns to
// its parent; the runner waiting for the menu stays the same runner when an
// earlier one goes; menus nested past level 16 are a script error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "world/location.h"
#include "world/player_history.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

const char* const GLOBALS =
    ".funct table\n"
    ".script \"default-interact-script-missing-tamsel\"\n.scene\n    end\n"
    ".script \"default-carry-fail-tamsel\"\n.scene\n    end\n"
    ".script \"default-lift-fail-tamsel\"\n.scene\n    end\n"
    ".script \"tamsel-uncaught-speech-item-missing\"\n.scene\n    inc $missing\n    end\n";

// Subjects a, b (with a nested level of its own) and c, which nothing answers.
const char* const TALK =
    ".script \"talk\"\n.scene\n"
    "    call new_custom_speech_menu_with_exit\n"
    "    call subject \"a\"\n    call subject \"b\"\n    call subject \"c\"\n"
    "    speech_loop\n"
    "    call start_custom_speech_menu\n"
    "    if_chosen_subject \"a\" else @not_a\n"
    "    inc $took_a\n"
    "not_a:\n"
    "    if_chosen_subject \"b\" else @not_b\n"
    "    inc $took_b\n"
    "    call new_custom_speech_menu\n"
    "    call subject \"b1\"\n    call subject \"b2\"\n    call add_exit_button\n"
    "    speech_loop\n"
    "    call start_custom_speech_menu\n"
    "    if_chosen_subject \"b1\" else @not_b1\n"
    "    inc $took_b1\n"
    "not_b1:\n"
    "    if_chosen_subject \"b2\" else @not_b2\n"
    "not_b2:\n"
    "    end_loop\n"
    "    inc $back_in_parent\n"
    "not_b:\n"
    "    if_speech_menu_exited else @go_on\n"
    "    inc $exited\n"
    "go_on:\n"
    "    end_loop\n"
    "    set $done = 1\n"
    "    end\n"
    ".script \"short\"\n.scene\n    wait_global $step 1\n    end\n";

class SpeechLoop : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    addGlobals("tamsel_phone zarin_phone use_count took_a took_b took_b1 back_in_parent exited done missing");
    setGlobalsScript(GLOBALS);
  }
  void startTalk() {
    world(TALK);
    g_sceneManager->addScene(g_location->scriptEngine()->getScript("talk"), false);
    waitForMenu();
  }
  // Frames until the menu is open and answering.
  void waitForMenu() {
    for (int i = 0; i < 40 && !(ui().m_mode == UI_MODE_SPEECH_MENU && inv().isOpen()); ++i) frame();
    ASSERT_EQ(ui().m_mode, UI_MODE_SPEECH_MENU);
    ASSERT_TRUE(inv().isOpen());
    frame();  // the layout of the open menu
  }
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    for (int i = 0; i < inv().slotCount(); ++i)
      names.push_back(inv().slot(i).name + (inv().slot(i).greyed ? "(grey)" : ""));
    return names;
  }
  void choose(const std::string& subject) {
    auto [x, y] = slotCentre(subject);
    press(x, y);
    frame();
    release(x, y);
    frames(3);  // the scene's next logic step
  }
};

TEST_F(SpeechLoop, ChosenSubjectsTakeTheirBranchesUntilTheBackSubjectEndsTheLoop) {
  startTalk();
  EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c", "back_button"}));
  choose("a");
  EXPECT_EQ(global("took_a"), 1);
  EXPECT_EQ(g_playerHistory->events().back().type, UIM_SPEECH_CHOOSE);
  EXPECT_EQ(g_playerHistory->events().back().first, "a");
  waitForMenu();
  EXPECT_EQ(shown(), (std::vector<std::string>{"a(grey)", "b", "c", "back_button"}));
  choose("back_button");
  frames(3);
  EXPECT_EQ(g_playerHistory->events().back().type, UIM_SPEECH_EXIT);
  EXPECT_EQ(global("exited"), 1);
  EXPECT_EQ(global("done"), 1);
  EXPECT_EQ(global("took_a"), 1);
  EXPECT_TRUE(scenes().empty());
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  EXPECT_TRUE(ui().m_inputOn);
}

TEST_F(SpeechLoop, AnUnansweredSubjectRunsTheFallbackAndTheLoopStartsOver) {
  startTalk();
  choose("c");
  waitForMenu();
  EXPECT_EQ(global("missing"), 1);
  EXPECT_EQ(global("took_a"), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c(grey)", "back_button"}));
}

TEST_F(SpeechLoop, ANestedLevelReturnsToItsParent) {
  startTalk();
  choose("b");
  waitForMenu();
  EXPECT_EQ(inv().level(), 3);
  EXPECT_EQ(shown(), (std::vector<std::string>{"b1", "b2", "back_button"}));
  choose("b1");
  waitForMenu();
  choose("b2");
  waitForMenu();
  // Both inner subjects used: the inner loop ended and the parent asks again.
  EXPECT_EQ(global("took_b1"), 1);
  EXPECT_EQ(global("back_in_parent"), 1);
  EXPECT_EQ(inv().level(), 2);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b(grey)", "c", "back_button"}));
  EXPECT_EQ(global("missing"), 0);
}

TEST_F(SpeechLoop, TheWaitingRunnerIsFoundAgainWhenAnEarlierRunnerEnds) {
  world(TALK);
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("short"), false);
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("talk"), false);
  waitForMenu();
  EXPECT_EQ(g_sceneManager->speechMenuRunner(), 1);
  g_globalVars->setGVar("step", 1);
  frames(3);
  EXPECT_EQ(scenes(), std::vector<std::string>{"L:talk"});
  EXPECT_EQ(g_sceneManager->speechMenuRunner(), 0);
  choose("a");
  EXPECT_EQ(global("took_a"), 1);
}

// subject (name, most uses): greyed once chosen most uses - 1 times on this
// clicked object ("none" here) by this player.
TEST_F(SpeechLoop, ASubjectWithMostUsesIsGreyedOnceUsedEnough) {
  world(".script \"menu\"\n.scene\n    call new_custom_speech_menu\n    call subject \"x\" 3\n"
        "    call subject \"y\" 3\n    call un_grey \"y\"\n    end\n");
  g_speechHistory->set("tamsel-none-x", 2);
  g_speechHistory->set("tamsel-none-y", 2);
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("menu"), false);
  frames(4);
  EXPECT_TRUE(inv().item(inv().level(), 0).greyed);
  EXPECT_FALSE(inv().item(inv().level(), 1).greyed);
  g_speechHistory->set("tamsel-none-x", 1);
  inv().clearSpeechMenus();
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("menu"), false);
  frames(4);
  EXPECT_FALSE(inv().item(inv().level(), 0).greyed);
}

TEST_F(SpeechLoop, AMenuNestedPastLevelSixteenIsAScriptError) {
  std::string deep = ".script \"deep\"\n.scene\n";
  for (int i = 0; i < MAX_inv_level; ++i) deep += "    call new_custom_speech_menu\n";
  world(deep + "    end\n");
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("deep"), false);
  EXPECT_DEATH(frames(4), "SCRIPT \\[deep\\] speech menu nested too deep");
}

}  // namespace
}  // namespace kz8test
