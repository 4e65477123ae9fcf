// The carried inventory a combination started from comes back after the
// combination's scene however quickly and however long its line is clicked
// away: a line skipped while the panel still fades out, a press held across
// the scene's end, a press and release in one frame, and a scene that ends
// with "dismiss_inventory" (as the demo's sardines do). The press that skips
// the line must not also reach the inventory that comes back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "inventory_fixtures.h"
#include "speech_fixtures.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/speech_functions.h"

namespace kz8test {
namespace {

const char* const EMPTY_FALLBACKS =
    ".funct table\n"
    ".script \"default-interact-script-missing-tamsel\"\n.scene\n    end\n"
    ".script \"default-carry-fail-tamsel\"\n.scene\n    end\n"
    ".script \"default-lift-fail-tamsel\"\n.scene\n    end\n";

// The demo's combination: input off, the line, maybe the dismiss, the end.
std::string combineScene(bool dismiss) {
  return ".script \"blank_label_pencil_combine\"\n.scene\n    call ui_off\n"
         "    call speak_wait \"tamsel\" \"combined\"\n" +
         std::string(dismiss ? "    call dismiss_inventory\n" : "") + "    end\n";
}

constexpr int HELD_PAST_END = -1;

// When the presses come, in frames of frameMs.
struct SkipTiming {
  const char* label;
  bool dismiss;       // the scene ends with "dismiss_inventory"
  int releaseAfter;   // frames from the combining press to its release
  int skipAfter;      // frames from the armed skip to the skipping press
  int holdFrames;     // frames the skipping press is held; 0: released in its own frame;
                      // HELD_PAST_END: until two frames after the scene's end
  uint32_t frameMs;
};

std::ostream& operator<<(std::ostream& out, const SkipTiming& row) { return out << row.label; }

class InventoryReopenAfterSkip : public InventoryTest, public testing::WithParamInterface<SkipTiming> {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    setTexts("combined\tCrank, crank, open! Pim will smell this from the roof.\n");
    writeSpeechArchive(m_data.path(), {{"combined", speechVoiceOgg(3000)}});
    addFile("globals/inventory.xml",
            "<inventory><connectable-item>pencil</connectable-item>"
            "<connectable-item>blank_label</connectable-item></inventory>");
    setGlobalsScript(EMPTY_FALLBACKS + combineScene(GetParam().dismiss));
    world();
    kz8_install_speech_functions();
    give("tamsel", {"pencil", "blank_label"});
    openCarried();
  }

  void step() {
    frame(GetParam().frameMs);
    m_trace << ui().m_mode << "/" << inv().state() << " ";
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // What each frame left: the interface's mode and the inventory's state.
  std::string trace() const { return "modes/states: " + m_trace.str(); }

  std::ostringstream m_trace;
};

TEST_P(InventoryReopenAfterSkip, TheInventoryComesBackAndTheSkippingPressDoesNotCloseIt) {
  const SkipTiming& row = GetParam();
  GameObject& tamsel = object("tamsel");
  auto [pencilX, pencilY] = slotCentre("pencil");
  auto [labelX, labelY] = slotCentre("blank_label");

  // The pencil picked up and let go over the panel, then pressed on the label.
  press(pencilX, pencilY);
  step();
  release(pencilX, pencilY);
  step();
  ASSERT_EQ(ui().m_mode, UI_MODE_ITEM_HELD);
  press(labelX, labelY);
  step();
  ASSERT_EQ(scenes(), std::vector<std::string>{"G:blank_label_pencil_combine"});
  ASSERT_TRUE(ui().m_reopenInventory);
  steps(row.releaseAfter - 1);
  release(labelX, labelY);
  step();

  // The line arms the skip once the button is up.
  for (int i = 0; i < 30 && ui().m_mode != UI_MODE_SPEECH_SKIP; ++i) step();
  ASSERT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP) << trace();
  ASSERT_TRUE(tamsel.m_speaking);
  ASSERT_FALSE(inv().isClosed()) << "the panel still fades out: " << trace();
  steps(row.skipAfter);
  if (row.holdFrames == 0) {
    system().queueInput({640, 360, INPUT_LEFT_DOWN | INPUT_LEFT_UP, 0});
    step();
  } else if (row.holdFrames == HELD_PAST_END) {
    press(640, 360);
    step();
    for (int i = 0; i < 60 && !scenes().empty(); ++i) step();
    steps(2);
    ASSERT_TRUE(scenes().empty()) << trace();
    EXPECT_TRUE(inv().state() == INV_OPENING || inv().isOpen()) << "the held press left the panel alone: " << trace();
    EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_RELEASE) << "waiting for the release";
    release(640, 360);
    step();
  } else {
    press(640, 360);
    steps(row.holdFrames);
    release(640, 360);
    step();
  }
  EXPECT_FALSE(tamsel.m_speaking) << "the press skipped the line";

  for (int i = 0; i < 120 && !(scenes().empty() && inv().isOpen() && ui().m_mode == UI_MODE_INVENTORY); ++i) step();
  EXPECT_TRUE(scenes().empty()) << trace();
  EXPECT_TRUE(ui().m_inputOn);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY) << trace();
  EXPECT_TRUE(inv().isOpen()) << trace();
  EXPECT_EQ(g_systemMenu->state(), INV_OPEN) << "the modern layout's system menu comes back with it";

  // The inventory answers the next click: the label is picked up.
  press(labelX, labelY);
  step();
  EXPECT_EQ(ui().m_mode, UI_MODE_ITEM_PICKED);
}

// Frames of 60 ms are what the play-through's window ran at under load (two
// logic steps a frame); 16 ms frames give most frames no logic step.
INSTANTIATE_TEST_SUITE_P(
    Timings, InventoryReopenAfterSkip,
    testing::Values(SkipTiming{"SameFrameClickAtOnce", false, 2, 0, 0, 60},
                    SkipTiming{"SameFrameClickAFrameLater", false, 2, 1, 0, 60},
                    SkipTiming{"SameFrameClickAtOnceThenDismiss", true, 2, 0, 0, 60},
                    SkipTiming{"SameFrameClickQuickRelease", true, 1, 0, 0, 60},
                    SkipTiming{"HumanClick", false, 2, 2, 6, 16},
                    SkipTiming{"HumanClickThenDismiss", true, 6, 2, 2, 60},
                    SkipTiming{"HeldPastTheEnd", false, 2, 2, HELD_PAST_END, 16},
                    SkipTiming{"HeldPastTheEndThenDismiss", true, 2, 1, HELD_PAST_END, 60}),
    [](const testing::TestParamInfo<SkipTiming>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kz8test
