// The in-game interface on the demo data, in the engine's own process on the
// headless System, driven by injected input: after the hall's opening, every
// object of the gallery hall shows its pointer and its name and its clicks
// start its scripts (each says its line), the
// interface sounds play on their channel at their volumes, a long press on
// empty floor drags the view, a floor click walks Tamsel, and Escape opens the
// main menu over the game and "Return to game" goes back. And on the real
// window (Xvfb, Mesa), the satchel button at rest shows on the dark archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/text_table.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_frame.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/main_menu.h"
#include "menus/menu_manager.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

class UiOnTheDemo : public DemoInterfaceTest {
 protected:
  void SetUp() override {
    DemoInterfaceTest::SetUp();
    if (IsSkipped()) return;
    enterTheHall();
  }

  void enterTheHall() {
    ASSERT_TRUE(newGameFromMainMenu("main_menu_straight_to_game", 16));
    // The prologue's message comes first; the hall shows once its fade is over.
    for (int i = 0; i < 1000 && !(g_modeStack->topMode() == MODE_GAME && g_ui && !g_screenEffects->inEffect()); ++i)
      frame();
    ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
    ASSERT_NE(g_ui, nullptr);
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_FALSE(g_screenEffects->inEffect());
    // The story's opening plays first.
    untilInputIsBack();
    ASSERT_EQ(g_sceneManager->runnerCount(), 0) << "the opening ends";
    ASSERT_TRUE(g_ui->m_inputOn);
  }

  void moveTo(int x, int y) {
    system()->queueMouseMove(x, y);
    frame();
  }

  void click(int x, int y, bool right = false) {
    system()->queueInput({x, y, right ? INPUT_RIGHT_DOWN : INPUT_LEFT_DOWN, 0});
    frame(50);
    system()->queueInput({x, y, right ? INPUT_RIGHT_UP : INPUT_LEFT_UP, 0});
    frame();
  }

  // Frames until the interface has input again (a scene ran and ended),
  // noting the lines said on the way.
  void untilInputIsBack() {
    for (int i = 0; i < 3000 && !(g_ui->m_inputOn && g_sceneManager->runnerCount() == 0); ++i) {
      frame(34);
      noteSpeechLines(&m_lines);
    }
  }

  // The view centred on the object (as near as the hall's edges allow), and the
  // screen point nearest its hotspot where the interface names it (a thing in
  // front, such as the cat on the cushion, may cover the point itself).
  void lookAt(GameObject& object, int slot, int* x, int* y) {
    const WorldPoint* hotspot = object.giveHotspot();
    Camera& camera = g_location->m_camera;
    camera.m_x.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(hotspot->x));
    frame();
    const int x0 = static_cast<int>(std::lround(kz8_world_to_screen_x(hotspot->x) + camera.scrollX())) + 2;
    const int y0 = static_cast<int>(std::lround(kz8_world_to_screen_y(hotspot->y) + camera.scrollY())) + 1;
    *x = x0;
    *y = y0;
    const float pointerX = g_ui->m_pointerX, pointerY = g_ui->m_pointerY;
    nearestHoverPoint(slot, x, y);
    g_ui->m_pointerX = pointerX;
    g_ui->m_pointerY = pointerY;
    g_ui->updateHover();
  }
  // Rings of growing distance round (*x, *y) until the interface's hover test
  // names slot there; the point stays as it is when none does.
  static void nearestHoverPoint(int slot, int* x, int* y) {
    for (int r = 0; r <= 160; r += 2)
      for (int dy = -r; dy <= r; dy += 2)
        for (int dx = -r; dx <= r; dx += 2) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          g_ui->m_pointerX = static_cast<float>(*x + dx);
          g_ui->m_pointerY = static_cast<float>(*y + dy);
          g_ui->updateHover();
          if (g_ui->m_hoveredObject != slot) continue;
          *x += dx;
          *y += dy;
          return;
        }
  }

  // The texture of the last sprite drawn this frame: the pointer.
  const Texture2D* lastSprite() const {
    std::vector<DrawCall> quads = system()->drawsOf(DrawKind::Quad);
    return quads.empty() ? nullptr : quads.back().texture;
  }
  const Texture2D* spriteTexture(const std::string& name) const {
    Animation* animation = g_resourceCaches->getAnimation(("ui/" + name).c_str(), 0);
    return animation ? animation->pages().current() : nullptr;
  }

  std::set<std::string> m_lines;  // text keys of the lines said
};

// The fallback's lines, one of which answers a click that no script takes.
const char* const FALLBACK = "";

struct HallRow {
  const char* object;
  const char* sprite;
  const char* labelKey;  // null: no label
  const char* right;     // the line a right click says (FALLBACK: the globals script's)
  const char* left;      // the line a left click says; null: not clicked here (a conversation)
};

// Right clicks first: the pick-ups are gone after their left click.
const HallRow HALL_ROWS[] = {
    {"zarin", "mouth", "object_name_scene_01_gallery_interior_zarin", "gal_tam_zarin_look_1", nullptr},
    {"door_archive", "hand_w", "object_name_scene_01_gallery_interior_door_archive", "gal_tam_door_look_1", "gal_tam_door_locked_1"},
    {"door_staff", "hand_n", "object_name_scene_01_gallery_interior_door_staff", "gal_tam_staff_door_look_1", "gal_tam_staff_door_1"},
    {"arch_east", "hand_ne", "object_name_scene_01_gallery_interior_arch_east", "gal_tam_east_wing_look_1", "gal_tam_east_wing_1"},
    {"door_main", "hand_s", "object_name_scene_01_gallery_interior_door_main", "gal_tam_main_door_look_1", "gal_tam_main_door_1"},
    {"stairs_basement", "hand_down", "object_name_scene_01_gallery_interior_stairs_basement", "gal_tam_basement_look_1",
     "gal_tam_basement_1"},
    {"ladder_roof", "hand_up", "object_name_scene_01_gallery_interior_ladder_roof", "gal_tam_ladder_look_1", "gal_tam_ladder_1"},
    {"tablet_case", "cogs", "object_name_scene_01_gallery_interior_tablet", "gal_tam_case_1", "gal_tam_case_2"},
    {"plaque_tablet", "eye", "object_name_scene_01_gallery_interior_plaque_tablet", "gal_tam_plaque_1",
     "gal_tam_plaque_1"},
    {"painting_harbour", "magnifying_glass", "object_name_scene_01_gallery_interior_painting_harbour",
     "gal_tam_painting_1", "gal_tam_touch_1"},
    {"bust_founder", "magnifying_glass", "object_name_scene_01_gallery_interior_bust_founder", "gal_tam_bust_1",
     "gal_tam_touch_1"},
    {"clock_wall", "magnifying_glass", "object_name_scene_01_gallery_interior_clock_wall", "gal_tam_clock_1",
     "gal_tam_touch_1"},
    {"gallery_window", "magnifying_glass", "object_name_scene_01_gallery_interior_gallery_window", "gal_tam_window_1",
     FALLBACK},
    {"bench_cushion", "cogs", "object_name_scene_01_gallery_interior_bench_cushion", "gal_tam_cushion_0",
     "gal_tam_cushion_0"},
    {"pim_dish", "cogs", "object_name_scene_01_gallery_interior_pim_dish", "gal_tam_dish_1", "gal_tam_dish_1"},
    {"desk", "cogs", "object_name_scene_01_gallery_interior_desk", "gal_tam_desk_1", "gal_tam_desk_1"},
    {"desk_lamp", "cogs", "object_name_scene_01_gallery_interior_desk_lamp", "gal_tam_lamp_1", "gal_tam_lamp_2"},
    {"sardine_tin", "pickup", "object_name_scene_01_gallery_interior_sardine_tin", "gal_tam_tin_look_1", "gal_tam_take_tin_1"},
    {"pencil", "pickup", "object_name_scene_01_gallery_interior_pencil", "gal_tam_pencil_look_1", "gal_tam_take_pencil_1"},
    {"blank_label", "pickup", "object_name_scene_01_gallery_interior_blank_label", "gal_tam_label_look_1", "gal_tam_take_label_1"},
    {"toolbag", "cogs", "object_name_scene_01_gallery_interior_toolbag", "gal_tam_toolbag_1", "gal_tam_toolbag_1"},
    {"mousehole", "pointer", nullptr, "gal_tam_mousehole_1", "dev_note_mousehole"},
};

TEST_F(UiOnTheDemo, EveryHallObjectShowsItsPointerAndNameAndItsClicksStartItsScripts) {
  for (const HallRow& row : HALL_ROWS) {
    SCOPED_TRACE(row.object);
    GameObject* object = g_location->findObject(row.object);
    ASSERT_NE(object, nullptr);
    const int slot = static_cast<int>(static_cast<Mega*>(object) - &g_location->slot(0));
    int x = 0, y = 0;
    lookAt(*object, slot, &x, &y);
    system()->clearRecord();
    moveTo(x, y);
    ASSERT_EQ(g_ui->m_hoveredObject, slot);
    EXPECT_EQ(lastSprite(), spriteTexture(row.sprite)) << "pointer " << row.sprite;
    const UILabel* label = nullptr;
    for (const UILabel& l : g_ui->m_labels)
      if (l.key == slot) label = &l;
    if (row.labelKey) {
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text, TextTable::get(row.labelKey));
    } else {
      EXPECT_EQ(label, nullptr);
    }
    for (bool right : {true, false}) {
      const char* expected = right ? row.right : row.left;
      if (!expected) continue;
      lookAt(*object, slot, &x, &y);
      moveTo(x, y);
      m_lines.clear();
      click(x, y, right);
      untilInputIsBack();
      if (expected == FALLBACK) {
        EXPECT_TRUE(m_lines.count("glob_tam_nothing_1") || m_lines.count("glob_tam_nothing_2") ||
                    m_lines.count("glob_tam_nothing_3"))
            << (right ? "right" : "left") << ": the fallback";
      } else {
        EXPECT_TRUE(m_lines.count(expected)) << (right ? "right: " : "left: ") << expected;
      }
    }
  }
  EXPECT_EQ(g_globalVars->getGVar("mousehole_found"), 1);
  EXPECT_EQ(g_globalVars->getGVar("seen_painting"), 1);
  EXPECT_EQ(g_globalVars->getGVar("tin_taken"), 1);
}

TEST_F(UiOnTheDemo, InterfaceSoundsPlayOnTheirChannelAtTheirVolumes) {
  int x = 0, y = 0;
  GameObject& desk = *g_location->findObject("desk");
  lookAt(desk, static_cast<int>(static_cast<Mega*>(&desk) - &g_location->slot(0)), &x, &y);
  moveTo(x, y);
  click(x, y);
  EXPECT_EQ(g_audioManager->channelSound(UI_SFX_CHANNEL), "UI_interact");
  EXPECT_FLOAT_EQ(g_audioManager->channelVolume(UI_SFX_CHANNEL), 0.05f);
  untilInputIsBack();
  // Empty floor in front of the desk.
  moveTo(x, y + 150);
  click(x, y + 150);
  EXPECT_EQ(g_audioManager->channelSound(UI_SFX_CHANNEL), "UI_floor_click");
  EXPECT_FLOAT_EQ(g_audioManager->channelVolume(UI_SFX_CHANNEL), 0.025f);
}

TEST_F(UiOnTheDemo, AFloorClickWalksTamsel) {
  GameObject* tamsel = g_location->findObject("tamsel");
  ASSERT_NE(tamsel, nullptr);
  const WorldPoint start = *tamsel->givePosition();
  // Empty floor to her left, inside the hall's walk area.
  const Camera& camera = g_location->m_camera;
  const int x = static_cast<int>(kz8_world_to_screen_x(start.x - 450) + camera.scrollX());
  const int y = static_cast<int>(kz8_world_to_screen_y(1000) + camera.scrollY());
  moveTo(x, y);
  ASSERT_EQ(g_ui->m_hoveredObject, NO_OBJECT);
  click(x, y);
  bool walked = false;
  for (int i = 0; i < 60 && !walked; ++i) {
    frame(34);
    walked = tamsel->isCurrentAction(ACTION_ROUTE);
  }
  EXPECT_TRUE(walked) << "a route was queued";
  for (int i = 0; i < 300 && tamsel->isCurrentAction(ACTION_ROUTE); ++i) frame(34);
  EXPECT_LT(tamsel->givePosition()->x, start.x - 300) << "she went left";
}

TEST_F(UiOnTheDemo, ALongPressOnEmptyFloorDragsTheView) {
  const Camera& camera = g_location->m_camera;
  const float before = camera.scrollX();
  // Low on the floor, clear of every hotspot.
  const int x = 300, y = 700;
  moveTo(x, y);
  ASSERT_EQ(g_ui->m_hoveredObject, NO_OBJECT);
  system()->queueInput({x, y, INPUT_LEFT_DOWN, 0});
  for (int i = 0; i < 40 && g_ui->m_mode != UI_MODE_CAMERA_DRAG; ++i) frame();
  ASSERT_EQ(g_ui->m_mode, UI_MODE_CAMERA_DRAG);
  system()->queueMouseMove(x + 300, y);
  frame();
  EXPECT_NE(camera.scrollX(), before) << "the view moved with the pointer";
  system()->queueInput({x + 300, y, INPUT_LEFT_UP, 0});
  frame();
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY);
}

TEST_F(UiOnTheDemo, EscapeOpensTheMainMenuAndReturnToGameComesBack) {
  system()->queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  frame();
  Modes modes = stack();
  ASSERT_GE(modes.size(), 3u);
  EXPECT_EQ(Modes(modes.end() - 3, modes.end()), Modes({MODE_GAME, MODE_MENU, MODE_GAME_TO_MENU}));
  for (int i = 0; i < 200 && g_modeStack->topMode() != MODE_MENU; ++i) frame();
  ASSERT_EQ(g_modeStack->topMode(), MODE_MENU);
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
  ASSERT_TRUE(clickMenuButton("menu_button_return_to_game", [this] { frame(); }));
  for (int i = 0; i < 300 && g_modeStack->topMode() != MODE_GAME; ++i) frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME);
  for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
  EXPECT_TRUE(g_ui->m_inputOn);
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY);
}

// The satchel button on the real window, at rest (half faded, the pointer
// away from it), over the dark archive: the player must still see it there.
// Its drawn pixels are read against the same frame drawn without it.
class HudOnTheDemo : public DemoWindowTest {};

TEST_F(HudOnTheDemo, TheSatchelButtonStandsOutOfTheDarkArchive) {
  start();
  newGameIn(ARCHIVE, 1);
  ASSERT_TRUE(onscreen::runUntil([this] { return inGame() && g_ui; }));
  ASSERT_TRUE(onscreen::runUntil([] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn; }));
  ASSERT_EQ(g_globalVars->getGVar("archive_lit"), 0);
  onscreen::pushMouse(SDL_MOUSEMOTION, 640, 400);
  UI_BUTTON& satchel = *g_ui->m_inventoryButton;
  ASSERT_TRUE(onscreen::runUntil([&satchel] {
    return satchel.m_far && satchel.m_holdTime == 0.0f && satchel.m_alpha == UI_BUTTON_FAR_ALPHA;
  }));
  const Frame with = drawGame();
  satchel.setHidden(true);
  const Frame without = drawGame();
  satchel.setHidden(false);
  // A pixel the button changes by less than this (r + g + b) is lost in the
  // dark around it.
  constexpr int SEEN_CHANGE = 120;
  const int cx = static_cast<int>(satchel.centreX()), cy = static_cast<int>(satchel.centreY());
  int seen = 0;
  for (int y = cy - 48; y < cy + 48; ++y)
    for (int x = cx - 48; x < cx + 48; ++x) {
      if (x < 0 || y < 0 || x >= g_system->displayWidth() || y >= g_system->displayHeight()) continue;
      const size_t i = (static_cast<size_t>(y) * g_system->displayWidth() + x) * 4;
      const int change = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                         std::abs(with[i + 2] - without[i + 2]);
      seen += change >= SEEN_CHANGE;
    }
  // About half the button's 96 x 96 frame.
  EXPECT_GE(seen, 2000) << "pixels of the satchel that stand out of the dark archive";
}

}  // namespace
}  // namespace kz8test
