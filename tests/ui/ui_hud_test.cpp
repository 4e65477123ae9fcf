// The HUD: where its three buttons stand, which of them may be pressed, the
// location back button's script, the buttons' open/close frames, their pulse
// and alpha fade, the speech menu's back button; and the floating labels with
// the hover label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "engine/game.h"
#include "engine/game_owner.h"
#include "graphics/font.h"
#include "graphics/screen_effects.h"
#include "graphics/size_picker.h"
#include "menus/menu_screen.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

// tamsel is the active player; world() gives each of the five listed objects a definition.
const char* const HUD_OBJECTS =
    "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>named</object>"
    "<object>unnamed</object><object>hidden</object><object>pin</object>";

// Each x is 10 pixels right of its object's hotspot at the fixture's 2/3 scale: world 600, 900,
// 1200 and 1500 become 400, 600, 800 and 1000. HUD_ROW_Y is world 450 scaled to 300.
constexpr int NAMED_X = 410, UNNAMED_X = 610, HIDDEN_X = 810, HUD_PIN_X = 1010, HUD_ROW_Y = 300;

class UiHud : public UiTest {
 protected:
  // more is appended to the location's elements and scripts becomes its kasm. start() runs at the
  // end, so a test can stage nothing after calling this.
  void world(const std::string& more = "", const std::string& scripts = "") {
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("named", "<hotspot x=\"600\" y=\"450\" type=\"n\"/>");
    addObject("unnamed", "<hotspot x=\"900\" y=\"450\" type=\"cogs\"/>");
    addObject("hidden", "<hotspot x=\"1200\" y=\"450\" type=\"secret\"/>");
    addObject("pin", "<hotspot x=\"1500\" y=\"450\" type=\"lift\"/>");
    // "unnamed" gets no text, and "hidden" gets one even though its hotspot type is "secret".
    setTexts("object_name_uitest_named\tThe named door\nobject_name_uitest_hidden\tSecret\n"
             "object_name_uitest_pin\tPin\n");
    setLocation(HUD_OBJECTS + more, scripts);
    start();
  }
};

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

TEST_F(UiHud, TheButtonsStandAtTheBottomEdges) {
  world();
  // 640 - 32 centres the 64-pixel button on the 1280-wide screen, and 720 - 64 rests it on the
  // bottom edge.
  EXPECT_EQ(ui().m_backButton->getX(), 640 - 32);
  EXPECT_EQ(ui().m_backButton->getY(), 720 - 64);
  EXPECT_EQ(ui().m_backButtonHeight, 64);
  EXPECT_FALSE(ui().m_backButton->isEnabled()) << "nothing enables the back button";
  EXPECT_EQ(ui().m_inventoryButton->getX(), 10);
  EXPECT_EQ(ui().m_inventoryButton->getY(), 720 - 96);
  // The picture has four 96-pixel frames, and the width is that of one frame.
  EXPECT_EQ(UI::buttonImageWidth(ui().m_inventoryButton), 96) << "one frame of the four";
  EXPECT_EQ(ui().m_locationBackButton->getX(), 1203);  // trunc(1280 - 1.2 x 64)
  EXPECT_EQ(ui().m_locationBackButton->getY(), 649);   // trunc(720 - 1.1 x 64)
  // The HUD screen holds exactly the back, inventory and location back buttons.
  EXPECT_EQ(ui().m_hudScreen->elements().size(), 3u);
}

TEST_F(UiHud, TheClassicLayoutHidesTheInventoryButtonAndTucksTheBackButtonIn) {
  world();
  g_configManager->setInt("classic_inv", 1);
  GameOwner().recreateInterface();  // as the menu does after the change
  EXPECT_TRUE(ui().m_classicInventory);
  EXPECT_TRUE(ui().m_inventoryButton->isHidden());
  // In the classic layout the button sits flush in the corner: 1280 - 64 and 720 - 64.
  EXPECT_EQ(ui().m_locationBackButton->getX(), 1280 - 64);
  EXPECT_EQ(ui().m_locationBackButton->getY(), 720 - 64);
}

TEST_F(UiHud, TheFilterAndTheLocationDecideWhichButtonsWork) {
  world();
  EXPECT_TRUE(ui().m_inventoryButton->isEnabled());
  EXPECT_TRUE(ui().m_locationBackButton->isHidden()) << "the location shows no back button";
  // The filter takes effect only when refreshButtons applies it again.
  g_game->m_buttonFilter = BUTTON_FILTER_NO_INVENTORY;
  ui().refreshButtons();
  EXPECT_FALSE(ui().m_inventoryButton->isEnabled());
  // Showing the button sets the location's own flag, which the next assertion reads.
  ui().showBackButton();
  EXPECT_TRUE(g_location->m_backButtonShown);
  EXPECT_FALSE(ui().m_locationBackButton->isHidden());
  EXPECT_TRUE(ui().m_locationBackButton->isEnabled());
  // A refresh under the no-inventory filter leaves the shown back button enabled.
  ui().refreshButtons();
  EXPECT_TRUE(ui().m_locationBackButton->isEnabled());
  ui().hideBackButton();
  EXPECT_FALSE(g_location->m_backButtonShown);
  EXPECT_TRUE(ui().m_locationBackButton->isHidden());
  EXPECT_FALSE(ui().m_locationBackButton->isEnabled());
}

TEST_F(UiHud, TheInventoryButtonIsThePlayersOwn) {
  world();
  EXPECT_EQ(ui().m_inventoryButton->imageName(), "button_tamsel_inventory");
  g_game->m_activePlayerName = "zarin";
  ui().updateInventoryButton();
  EXPECT_EQ(ui().m_inventoryButton->imageName(), "button_zarin_inventory");
}

TEST_F(UiHud, TheLocationBackButtonStartsItsScriptAndTheReleaseIsNoClick) {
  world("<back-button>yes</back-button><back-button-script>leave</back-button-script>"
        "<floor-script>floor</floor-script>",
        ".script \"leave\"\n.scene\n    end\n.script \"floor\"\n.scene\n    end\n");
  frame();  // the button's centre is known once drawn
  EXPECT_FALSE(ui().m_locationBackButton->isHidden());
  // Adding 32, half the 64-pixel button, aims at its centre.
  const int x = ui().m_locationBackButton->getX() + 32, y = ui().m_locationBackButton->getY() + 32;
  moveTo(x, y);
  click(x, y);
  EXPECT_EQ(scenes(), std::vector<std::string>({"L:leave"})) << "no floor click with it";
  // The click is recorded in the player history as a back-button event.
  EXPECT_EQ(g_playerHistory->events().back().type, UIM_BACK_BUTTON);
}

// The game fading in from a menu takes no click, neither on a HUD button nor
// on the scene: the player aimed it at the menu's buttons. Once the picture is
// clear, both answer again.
TEST_F(UiHud, NoClickWhileTheGameFadesInFromAMenu) {
  world("<back-button>yes</back-button><back-button-script>leave</back-button-script>"
        "<floor-script>floor</floor-script>",
        ".script \"leave\"\n.scene\n    end\n.script \"floor\"\n.scene\n    end\n");
  frame();
  const struct {
    const char* what;
    int x, y;
    const char* scene;
  } targets[] = {
      {"the location back button", ui().m_locationBackButton->getX() + 32, ui().m_locationBackButton->getY() + 32,
       "L:leave"},
      {"the floor", 640, 500, "L:floor"},
  };
  for (const auto& target : targets) {
    SCOPED_TRACE(target.what);
    // The picture starts fully black and fades up over 0.5 s; since the fixture's frames do not
    // step the fade, it stays unfinished for the whole click.
    g_screenEffects->start(FADE_BLACK, 0.0f);
    g_screenEffects->start(FADE_UP, 0.5f);  // the fixture's frames do not step it
    // From here the interface takes no click until the fade ends.
    ui().holdInputWhileFadingIn();
    moveTo(target.x, target.y);
    click(target.x, target.y);
    // One more frame, so a scene started by the click would have shown up.
    frame();
    EXPECT_TRUE(scenes().empty()) << "a click as the game fades in";
    g_screenEffects->start(FADE_CLEAR, 0.0f);
    frames(20);  // the floor takes one click in a while
    click(target.x, target.y);
    EXPECT_EQ(scenes(), std::vector<std::string>({target.scene})) << "a click once it is clear";
    // Lets the scene started by the click finish, so the next target's first check begins with no
    // scene running.
    frames(3);
  }
}

// Nothing enables the button, but its action stands: it records leaving the
// speech menu only from a menu that has an exit.
TEST_F(UiHud, TheBackButtonRecordsLeavingOnlyAMenuWithAnExit) {
  world();
  for (bool exit : {false, true}) {
    SCOPED_TRACE(exit);
    // The speech menu is made again for each case, with or without an exit.
    g_inventory->newSpeechMenu(exit);
    const size_t events = g_playerHistory->events().size();
    // Calls the button's handler directly, since no click can reach a disabled button.
    UI::backButtonClicked(ui().m_hudScreen);
    // The history grows by one event with an exit and by none without.
    ASSERT_EQ(g_playerHistory->events().size(), events + (exit ? 1 : 0));
    if (exit) {
      EXPECT_EQ(g_playerHistory->events().back().type, UIM_BACK_BUTTON);
    }
  }
}

TEST_F(UiHud, DisabledButtonsFadeOut) {
  world();
  // 40 frames give the alpha time to settle at 128 with the pointer far away.
  frames(40);
  EXPECT_EQ(ui().m_inventoryButton->m_alpha, 128) << "far from the pointer";
  ui().disableButtons();
  frames(8);
  // Disabled, it drops 8 per frame: 128 - 8 x 8 = 64.
  EXPECT_EQ(ui().m_inventoryButton->m_alpha, 64);
  frames(10);
  // Ten more frames would go 16 below zero, and the alpha stops at 0.
  EXPECT_EQ(ui().m_inventoryButton->m_alpha, 0);
}

TEST_F(UiHud, ThePointerNearTheInventoryButtonBringsItUp) {
  world();
  frame();
  const int cx = static_cast<int>(ui().m_inventoryButton->centreX());
  const int cy = static_cast<int>(ui().m_inventoryButton->centreY());
  // The 96-pixel button's centre is its left edge 10 plus 48.
  EXPECT_EQ(cx, 10 + 48);
  moveTo(cx + 63, cy);  // 63 squared is below 4000
  EXPECT_FALSE(ui().m_inventoryButton->m_far);
  // 64 squared is 4096, above 4000, so the button counts as far.
  moveTo(cx + 64, cy);
  EXPECT_TRUE(ui().m_inventoryButton->m_far);
}

// A button of its own, outside the HUD, so the tests can call animate directly; it is deleted
// before the fixture's own teardown.
class UiButtonAnimation : public UiHud {
 protected:
  void SetUp() override {
    UiHud::SetUp();
    world();
    m_button = new UI_BUTTON("button_tamsel_inventory");
  }
  void TearDown() override {
    delete m_button;
    UiHud::TearDown();
  }
  UI_BUTTON* m_button = nullptr;
};

// Samples every 5 ms and keeps the peak and the trough within the first 0.8 s cycle; the 5 s limit
// ends the loop even if the pulse never stops.
TEST_F(UiButtonAnimation, TwoPulsesOfPointEightSecondsUpToOnePointTwoAndDownToPointNine) {
  m_button->m_state = UI_BUTTON_PULSE;
  float highest = 1.0f, lowest = 1.0f;
  float highestAt = 0.0f, lowestAt = 0.0f;
  float t = 0.0f;
  const float dt = 0.005f;
  while (m_button->m_state == UI_BUTTON_PULSE && t < 5.0f) {
    m_button->animate(dt, true);
    t += dt;
    if (t < 0.8f && m_button->m_scale > highest) {
      highest = m_button->m_scale;
      highestAt = t;
    }
    if (t < 0.8f && m_button->m_scale < lowest) {
      lowest = m_button->m_scale;
      lowestAt = t;
    }
  }
  EXPECT_NEAR(highest, 1.2f, 1e-4f);
  EXPECT_NEAR(highestAt, 0.2f, 0.006f);
  EXPECT_NEAR(lowest, 0.9f, 1e-4f);
  EXPECT_NEAR(lowestAt, 0.6f, 0.006f);
  EXPECT_NEAR(t, 1.6f, 0.006f) << "two cycles";
  EXPECT_EQ(m_button->m_state, UI_BUTTON_IDLE);
  EXPECT_EQ(m_button->m_scale, 1.0f);
}

TEST_F(UiButtonAnimation, APulseWaitsWhileItIsNotAllowed) {
  m_button->m_state = UI_BUTTON_PULSE;
  // With false as the second argument, 5 s of calls never move the phase from 0.
  for (int i = 0; i < 100; ++i) m_button->animate(0.05f, false);
  EXPECT_EQ(m_button->m_state, UI_BUTTON_PULSE);
  EXPECT_EQ(m_button->m_pulsePhase, 0.0f);
}

TEST_F(UiButtonAnimation, TheAlphaRisesHoldsAndSettles) {
  struct Step {
    const char* what;
    bool enabled, far, dim;
    int frames;
    float dt;
    int alpha;
  };
  // The steps run in sequence, each starting from the alpha the last one left. 10 x 8 from 0 gives
  // 80; 255 - 2 x 8 gives 239; 150 - 8 gives 142; 142 - 4 x 8 gives 110; and 110 + 3 x 8 would
  // pass 128, so it stops there.
  const Step steps[] = {
      {"enabled and near: up by 8", true, false, false, 10, 0.02f, 80},
      {"up to 255 at most", true, false, false, 40, 0.02f, 255},
      {"far: the full alpha holds for a second", true, true, false, 4, 0.25f, 255},
      {"then moves to 128 by 8 a frame", true, true, false, 2, 0.02f, 239},
      {"and stays there", true, true, false, 40, 0.02f, 128},
      {"dim: 150", true, true, true, 1, 0.02f, 150},
      {"far again: back down", true, true, false, 1, 0.02f, 142},
      {"disabled: down by 8", false, false, false, 4, 0.02f, 110},
      {"far from below 128: up to it", true, true, false, 3, 0.02f, 128},
      {"disabled: to 0 at least", false, false, false, 40, 0.02f, 0},
  };
  for (const Step& step : steps) {
    m_button->setEnabled(step.enabled);
    m_button->m_far = step.far;
    m_button->m_dim = step.dim;
    for (int i = 0; i < step.frames; ++i) m_button->animate(step.dt, true);
    EXPECT_EQ(m_button->m_alpha, step.alpha) << step.what;
  }
}

TEST_F(UiButtonAnimation, OpeningPlaysTheFramesForwardAndClosingBack) {
  m_button->m_state = UI_BUTTON_OPENING;
  std::vector<int> seen;
  for (int i = 0; i < 20 && m_button->m_state == UI_BUTTON_OPENING; ++i) {
    m_button->animate(0.05f, true);  // a frame every other call: 1/12 s has to pass
    seen.push_back(m_button->getFrame());
  }
  // With 0.05 s per call, a new frame shows every other call, from 0 up to the last frame, 3,
  // after which the state goes back to idle.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3}));
  EXPECT_EQ(m_button->m_state, UI_BUTTON_IDLE);
  m_button->m_state = UI_BUTTON_CLOSING;
  // With 0.1 s per call, each call passes 1/12 s, so closing steps back one frame per call down to
  // 0.
  for (int i = 0; i < 20 && m_button->m_state == UI_BUTTON_CLOSING; ++i) m_button->animate(0.1f, true);
  EXPECT_EQ(m_button->getFrame(), 0);
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

TEST_F(UiHud, LabelsAreReplacedByKeyAndFadeOneAtATime) {
  world();
  // Key 7, pointer-following; key 8 is a second, separate label.
  ui().setLabel("one", 10, 20, 7, true);
  ui().setLabel("two", 30, 40, 8, false);
  ui().m_labels[0].alpha = 5;
  // The same key replaces the first label's text, position and alpha in place, instead of adding a
  // third.
  ui().setLabel("uno", 11, 21, 7, false);
  ASSERT_EQ(ui().m_labels.size(), 2u);
  EXPECT_EQ(ui().m_labels[0].text, "uno");
  EXPECT_EQ(ui().m_labels[0].alpha, 255);
  EXPECT_TRUE(ui().m_labels[0].followsPointer) << "kept from when it was added";

  ui().m_labels[0].alpha = 10;
  ui().m_labels[1].alpha = 10;
  ui().drawLabels(0.01f);  // -32: both would fall below 0
  ASSERT_EQ(ui().m_labels.size(), 1u) << "one removed a frame";
  EXPECT_EQ(ui().m_labels[0].text, "two");
  // Only the first label under zero is removed this frame, and the next keeps its alpha untouched.
  EXPECT_EQ(ui().m_labels[0].alpha, 10) << "the one after it waits a frame";
  ui().drawLabels(0.01f);
  EXPECT_TRUE(ui().m_labels.empty());

  ui().setLabel("fading", 0, 0, 9, false);
  ui().drawLabels(0.05f);
  EXPECT_EQ(ui().m_labels[0].alpha, 95);  // 255 - 3200 x 0.05
}

TEST_F(UiHud, ALongLabelEndsFivePixelsInsideTheRightEdge) {
  world();
  // The label is drawn in SizePicker's label font, so the expected quads use the same one.
  Font* font = SizePicker::labelFont();
  ASSERT_NE(font, nullptr);
  const std::string text = "A rather long label for a hotspot";
  const int width = font->textWidth(text.c_str());
  ui().m_labels.clear();
  ui().setLabel(text, 1200, 100, 1, false);
  system().clearRecord();
  ui().drawLabels(0.0f);
  std::vector<DrawCall> label = system().drawsOf(DrawKind::Quad);
  system().clearRecord();
  // Where the 5-pixel margin puts the text: 1280 minus its width minus 5, at the same y.
  font->drawText(text.c_str(), static_cast<float>(1280 - width - 5), 100, Colour{255, 255, 255, 255});
  std::vector<DrawCall> expected = system().drawsOf(DrawKind::Quad);
  ASSERT_FALSE(label.empty());
  ASSERT_EQ(label.size(), expected.size());
  // Quad by quad, the label's x positions match the font's own drawing at the expected x.
  for (size_t i = 0; i < label.size(); ++i) EXPECT_FLOAT_EQ(label[i].params.x, expected[i].params.x) << i;
}

TEST_F(UiHud, TheHoverLabelNamesTheObjectFortyPixelsAboveThePointer) {
  world();
  struct Row {
    const char* what;
    int x;
    bool labelled;
    const char* text;
  };
  const Row rows[] = {
      {"a named object", NAMED_X, true, "The named door"},
      {"a key without a text: empty", UNNAMED_X, true, ""},
      {"a secret hotspot: none", HIDDEN_X, false, ""},
      {"a lift hotspot: none", HUD_PIN_X, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ui().m_labels.clear();
    moveTo(row.x, HUD_ROW_Y);
    ASSERT_NE(ui().m_hoveredObject, NO_OBJECT);
    const UILabel* label = nullptr;
    for (const UILabel& l : ui().m_labels)
      if (l.key == ui().m_hoveredObject) label = &l;
    ASSERT_EQ(label != nullptr, row.labelled);
    if (!label) continue;
    EXPECT_EQ(label->text, row.text);
    // The offset from the pointer: no horizontal shift and 40 pixels up.
    EXPECT_FLOAT_EQ(label->x, 0.0f);
    EXPECT_FLOAT_EQ(label->y, -40.0f);
    EXPECT_TRUE(label->followsPointer);
  }
  // Carrying an item, the label tells what it will be used on.
  ui().m_labels.clear();
  ui().m_mode = UI_MODE_ITEM_CARRIED;
  moveTo(NAMED_X, HUD_ROW_Y);
  // The hovered object and type are set by hand after the move, so the next frame labels it as a
  // target of the carried item.
  ui().m_hoveredObject = slotOf("named");
  ui().m_hoveredType = 3;
  frame();
  ASSERT_FALSE(ui().m_labels.empty());
  // In carried mode the name gets a " + " prefix and sits 30 pixels to the right.
  EXPECT_EQ(ui().m_labels.back().text, " + The named door");
  EXPECT_FLOAT_EQ(ui().m_labels.back().x, 30.0f);
}

}  // namespace
}  // namespace kz8test
