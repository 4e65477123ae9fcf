// The demo's roof in the engine's own process on the headless System: Zarin
// plays there with the story of chapters 1 to 3 behind her. The view stays
// locked to the bottom of the picture; the oilcan frees the dial plate's three
// collars, which slide along their tracks into line; Wendok's call dims the
// lighthouse; the telescope's view opens and closes again; the Lantern Star's
// click gives "Stargazer" and a fifth of the game and takes Zarin down to the
// hall, where the saved positions put Tamsel and Pim back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/hash.h"
#include "core/mode_stack.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/main_menu.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/achievements.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/pushed_megas.h"

namespace kz8test {
namespace {

// The story so far: chapters 1 to 3 played, Zarin sent up the ladder.
const char* const STORY_SO_FAR[] = {"game_started",  "pim_moved",   "pim_fed",    "archive_open",  "archive_lit",
                                    "telegram_read", "tablet_read", "map_marked", "current_player"};

// Where the view shows a world point on the screen.
float screenX(float worldX) { return kz8_world_to_screen_x(worldX) + g_location->m_camera.scrollX(); }
float screenY(float worldY) { return kz8_world_to_screen_y(worldY) + g_location->m_camera.scrollY(); }

// The roof's picture (roof_layers.awk): the foot of the parapet and the caps
// of the railing's posts, world y.
constexpr float ROOF_PARAPET_FOOT = 1530.0f;
constexpr float ROOF_RAILING_TOP = 2020.0f;

// A box about a character's feet at scale 1, screen pixels.
struct FigureBox {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  bool empty = true;
  void add(float x, float y, float width, float height) {
    left = empty ? x : std::min(left, x);
    top = empty ? y : std::min(top, y);
    right = empty ? x + width : std::max(right, x + width);
    bottom = empty ? y + height : std::max(bottom, y + height);
    empty = false;
  }
  // The box with its feet at (x, y), drawn at scale s, overlaps the rectangle.
  bool overlaps(float x, float y, float s, float rectLeft, float rectTop, float rectRight, float rectBottom) const {
    return x + left * s < rectRight && x + right * s > rectLeft && y + top * s < rectBottom && y + bottom * s > rectTop;
  }
};

void addSequenceFrames(FigureBox& box, const StreamData& stream, StreamSequence sequence, float dx, float dy) {
  const float s = stream.scale();
  for (int f = 0; f < sequence.frameCount(); ++f) {
    const StreamRect r = stream.rect(sequence.rectIndex(f));
    if (!r.empty()) box.add((r.x + dx) * s, (r.y + dy) * s, r.width * s, r.height * s);
  }
}

// Zarin as she is drawn anywhere on the roof, from every frame of her eight
// directions and of her phone, as trimmed when they were packed (her crouch
// is only played at the telescope): standing, from the sequences she stands,
// turns and walks in and the call; drawn, with her talking bodies and heads
// too, whose gestures reach further out for a moment.
struct ZarinFigure {
  FigureBox standing;
  FigureBox drawn;
};

ZarinFigure zarinsFigure() {
  std::vector<std::string> packs;
  for (int d = 0; d < NUM_DIRS; ++d) packs.push_back("zarin" + std::to_string(d));
  packs.push_back("zarin_phone");
  ZarinFigure figure;
  for (const std::string& pack : packs) {
    PackedAnimation* animation = g_resourceCaches->getPackedAnimation(DataManager::megaPath(pack.c_str()), 0);
    EXPECT_NE(animation, nullptr) << pack;
    if (!animation) continue;
    const StreamData& stream = animation->stream();
    for (int e = 0; e < stream.entryCount(); ++e) {
      const StreamEntry entry = stream.entry(e);
      addSequenceFrames(figure.standing, stream, entry.main(), 0.0f, 0.0f);
      addSequenceFrames(figure.drawn, stream, entry.main(), 0.0f, 0.0f);
      for (int b = 0; b < entry.bodyCount(); ++b) {
        const StreamSequence body = entry.body(b);
        addSequenceFrames(figure.drawn, stream, body, 0.0f, 0.0f);
        if (!body.hasHeadAnchors()) continue;
        for (int f = 0; f < body.frameCount(); ++f)
          for (int h = 0; h < entry.headCount(); ++h)
            addSequenceFrames(figure.drawn, stream, entry.head(h), body.headAnchor(f).x, body.headAnchor(f).y);
      }
    }
  }
  return figure;
}

class RoofDemo : public ChapterTest {
 protected:
  // A developer start on the roof (no hall opening), then the story's globals
  // and the hall on the return stack; each test enters the roof again with
  // the globals it needs.
  void SetUp() override {
    // The game alone: this start leaves the interface to the life cycle.
    DemoGameTest::SetUp();
    if (IsSkipped()) return;
    // No recordings: lines last as their texts ask on the simulated clock.
    g_audioManager->setSpeechLanguage("none");
    waitForMainMenu(34);
    // The pointer away from the top band (which opens the system menu).
    system()->queueMouseMove(640, 400);
    newGame(ROOF, 1);
    g_screenEffects->start(FADE_DOWN, 0.5f);
    ASSERT_TRUE(stepUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && g_ui; }));
    ASSERT_TRUE(untilPlayable()) << state() << " location " << (g_location ? g_location->name() : "none");
    for (const char* global : STORY_SO_FAR) g_globalVars->setGVar(global, 1);
    g_game->m_pushedLocations = {HALL};
  }

  // The roof loaded again with the globals as they stand; until Zarin may act.
  void enterRoof() {
    g_game->setLocation(ROOF);
    step();
    ASSERT_TRUE(listenUntil([] { return g_location && !g_game->m_changePending && !g_screenEffects->inEffect(); }));
    ASSERT_TRUE(listenUntil([] {
      return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY;
    })) << state();
    ASSERT_EQ(g_location->name(), ROOF);
  }

  GameObject& object(const char* name) {
    GameObject* found = g_location->findObject(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  // The collar lifted at its hotspot and dropped with its hotspot moved by
  // (dx, dy) world units; until the scene that answers the drop ends.
  void drag(const char* collar, float dx, float dy) {
    int x = 0, y = 0;
    ASSERT_TRUE(hotspotPoint(collar, &x, &y));
    click(x, y);
    ASSERT_EQ(g_ui->m_mode, UI_MODE_LIFT_DRAG) << collar;
    click(x + static_cast<int>(std::lround(kz8_world_to_screen_x(dx))),
          y + static_cast<int>(std::lround(kz8_world_to_screen_y(dy))));
    g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
    ASSERT_TRUE(untilPlayable()) << collar << ": " << state();
  }
  // The same along its track to the middle of a column.
  void slide(const char* collar, int column) {
    const int now = g_globalVars->getGVar((std::string(collar) + "_now").c_str());
    drag(collar, 72.0f * static_cast<float>(column - now), 0.0f);
  }

  // Steps until done() holds, noting every sound started on any channel.
  template <typename Done>
  bool listenUntil(Done done, int limit = 3000) {
    return stepUntil(
        [&] {
          for (int c = 0; c < NUM_AUDIO_CHANNELS; ++c)
            if (!g_audioManager->channelSound(c).empty()) m_heard.insert(g_audioManager->channelSound(c));
          return done();
        },
        limit);
  }
  bool heard(const std::string& sound) const { return m_heard.count(sound) != 0; }
  bool heardAnyOf(const std::string& group) const {
    for (const char* n : {"_1", "_2", "_3"})
      if (heard(group + n)) return true;
    return false;
  }

  // Zarin's handset, then the contact, in her phone's view.
  void phone(const char* contact) {
    ASSERT_TRUE(openInventory());
    ASSERT_TRUE(clickEntry("zarin_phone"));
    ASSERT_TRUE(stepUntil([contact] {
      for (int i = 0; i < g_inventory->slotCount(); ++i)
        if (g_inventory->slot(i).name == contact) return true;
      return false;
    }, 200)) << state();
    ASSERT_TRUE(clickEntry(contact));
    ASSERT_TRUE(untilPlayable(6000)) << state();
  }

  // The telescope used, until its view waits for a click.
  void lookThroughTelescope() {
    ASSERT_TRUE(clickObject("telescope"));
    ASSERT_TRUE(untilPlayable()) << state();
  }

  std::set<std::string> m_heard;
};

TEST_F(RoofDemo, ZarinComesUpTheHatchToTamselsShoutAndTheViewStaysOnTheRoof) {
  g_globalVars->setGVar("roof_entry", 1);
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* line : {"roof_zar_arrive_1", "roof_tam_oov_1", "roof_zar_arrive_2"}) EXPECT_TRUE(said(line)) << line;
  EXPECT_EQ(g_globalVars->getGVar("roof_visited"), 1);
  EXPECT_EQ(g_globalVars->getGVar("roof_entry"), 0);
  EXPECT_EQ(g_game->m_activePlayerName, "zarin");
  EXPECT_EQ(g_audioManager->currentMusic(), "roof_wind");
  EXPECT_EQ(g_audioManager->channelSound(g_audioManager->mapSfxChannel(2)), "wind_loop");

  // The bottom of the 1440-pixel picture stays at the bottom of the screen
  // wherever Zarin walks; sideways the view follows her.
  Camera& camera = g_location->m_camera;
  const float bottom = -(kz8_world_to_screen_y(2160.0f) - static_cast<float>(g_system->logicalHeight()));
  EXPECT_NEAR(camera.scrollY(), bottom, 0.5f);
  const float before = camera.scrollX();
  click(static_cast<int>(screenX(900.0f)) + 600, static_cast<int>(screenY(2000.0f)));
  ASSERT_TRUE(listenUntil([] { return g_location->findObject("zarin")->givePosition()->x > 1600.0f; })) << state();
  ASSERT_TRUE(untilPlayable());
  EXPECT_LT(camera.scrollX(), before - 100.0f) << "the view follows her east";
  EXPECT_NEAR(camera.scrollY(), bottom, 0.5f);
  EXPECT_TRUE(heardAnyOf("step_metal")) << "her steps on the tin";
  EXPECT_FALSE(heardAnyOf("step_wood")) << "she kept off the platform";

  // The weathervane's first turn as the roof loaded: its two squeaks in turn.
  EXPECT_TRUE(heard("vane_creak_1"));
  EXPECT_TRUE(heard("vane_creak_2"));
}

// (A picture the roof names and the build left out stops the load itself.)
TEST_F(RoofDemo, EveryWalkPointIsOnAFreeCellOfTheRoof) {
  for (const Waypoint& point : g_location->m_walkPoints) {
    EXPECT_TRUE(g_location->isPointInWalkArea(point.x, point.y, "walk_roof")) << point.name;
    EXPECT_FALSE(g_location->m_router.isBlockedAt(point.x, point.y)) << point.name;
  }
  for (const char* point : {"wp_telescope", "wp_panel"}) {
    const WorldPoint at = g_location->giveNamedWalkPoint(point, kz8_hash(point));
    EXPECT_TRUE(g_location->isPointInWalkArea(at.x, at.y, "walk_platform")) << point;
  }
}

// Where the roof lets Zarin stand, the view at the bottom of the picture
// shows all of her: her head below the screen's top, her shoes off the
// parapet and clear of the railing, her body within the picture's sides (a
// talking gesture may reach past them for a moment). Routes end in the walk
// grid's free cells, which lie inside the walk areas; every point of those is
// tried on both scale lines (a script's walk keeps the line she had, so the
// platform's larger one crosses the tin too).
TEST_F(RoofDemo, ZarinStaysWhollyInTheViewWhereverTheRoofLetsHerStand) {
  const Router& router = g_location->m_router;
  auto inWalkArea = [](float x, float y) {
    for (int i = 0; i < g_location->m_walkAreas.count(); ++i)
      if (g_location->isPointInWalkAreaIndex(x, y, static_cast<size_t>(i))) return true;
    return false;
  };
  int outside = 0;
  std::string firstCell;
  for (int row = 0; row < router.rows(); ++row) {
    for (int column = 0; column < router.columns(); ++column) {
      const float left = 96.0f * static_cast<float>(column), top = router.topY() + 24.0f * static_cast<float>(row);
      if (router.isBlockedAt(left + 48.0f, top + 12.0f)) continue;
      const bool inside = inWalkArea(left + 1.0f, top + 1.0f) && inWalkArea(left + 95.0f, top + 1.0f) &&
                          inWalkArea(left + 1.0f, top + 23.0f) && inWalkArea(left + 95.0f, top + 23.0f);
      if (!inside && outside++ == 0) firstCell = std::to_string(column) + ", " + std::to_string(row);
    }
  }
  EXPECT_EQ(outside, 0) << "free cells outside the walk areas, first at column, row " << firstCell;

  const ZarinFigure figure = zarinsFigure();
  ASSERT_FALSE(figure.drawn.empty);
  const float viewTop = g_location->m_backgroundHeight - static_cast<float>(g_system->logicalHeight());
  ASSERT_NEAR(-g_location->m_camera.scrollY(), viewTop, 0.5f) << "the view at the bottom of the picture";
  const float parapet = kz8_world_to_screen_y(ROOF_PARAPET_FOOT);
  const float railing = kz8_world_to_screen_y(ROOF_RAILING_TOP);
  for (int i = 0; i < g_location->m_walkAreas.count(); ++i) {
    const PolyArea& area = g_location->m_walkAreas.area(i);
    float x0 = area.point(0).x, x1 = x0, y0 = area.point(0).y, y1 = y0;
    for (int k = 1; k < area.count(); ++k) {
      x0 = std::min(x0, area.point(k).x);
      x1 = std::max(x1, area.point(k).x);
      y0 = std::min(y0, area.point(k).y);
      y1 = std::max(y1, area.point(k).y);
    }
    for (const char* line : {"roof", "platform"}) {
      const LocationScale& scale = g_location->m_scales[g_location->findScale(line)];
      int misses = 0;
      std::string first;
      for (float y = y0; y <= y1; y += 4.0f) {
        for (float x = x0; x <= x1; x += 8.0f) {
          if (!g_location->isPointInWalkAreaIndex(x, y, static_cast<size_t>(i))) continue;
          const float s = scale.slope * y + scale.intercept;
          const float sx = kz8_world_to_screen_x(x), sy = kz8_world_to_screen_y(y);
          const bool whole = sy + figure.drawn.top * s >= viewTop && sy > parapet &&
                             sy + figure.drawn.bottom * s <= railing && sx + figure.standing.left * s >= 0.0f &&
                             sx + figure.standing.right * s <= g_location->m_backgroundWidth;
          if (!whole && misses++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
        }
      }
      EXPECT_EQ(misses, 0) << area.name() << " on the " << line << " line, first at " << first;
    }
  }
}

// After the oil Zarin stands at the telescope's stand point, beside the dial
// plate: neither there nor at the plate's own stand point does her figure, at
// the platform's (larger) scale, cover the plate, which holds the collars'
// tracks.
TEST_F(RoofDemo, ZarinWorksTheTelescopeFromBesideTheDialPlate) {
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(g_inventory->addItem("zarin", "oilcan", 0, false));
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(useOn("oilcan", "telescope"));
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(g_globalVars->getGVar("rings_oiled"), 1);
  const WorldPoint stand = g_location->giveNamedWalkPoint("wp_telescope", kz8_hash("wp_telescope"));
  const Mega& zarin = static_cast<Mega&>(object("zarin"));
  EXPECT_NEAR(zarin.m_feet.x, stand.x, 1.0f);
  EXPECT_NEAR(zarin.m_feet.y, stand.y, 1.0f);
  EXPECT_EQ(zarin.m_direction,
            kz8_mega_direction_index(g_location->giveNamedWalkPointDir("wp_telescope", kz8_hash("wp_telescope"))));

  Animation* plate = object("dial_panel").animation();
  ASSERT_NE(plate, nullptr);
  const float left = plate->frameXOffset(0), top = plate->frameYOffset(0);
  const float right = left + static_cast<float>(plate->frameWidth(0));
  const float bottom = top + static_cast<float>(plate->frameHeight(0));
  const FigureBox figure = zarinsFigure().standing;
  ASSERT_FALSE(figure.empty);
  const LocationScale& platform = g_location->m_scales[g_location->findScale("platform")];
  for (const char* name : {"wp_telescope", "wp_panel"}) {
    const WorldPoint p = g_location->giveNamedWalkPoint(name, kz8_hash(name));
    EXPECT_FALSE(figure.overlaps(kz8_world_to_screen_x(p.x), kz8_world_to_screen_y(p.y),
                                 platform.slope * p.y + platform.intercept, left, top, right, bottom))
        << name;
  }
}

// Every thing on the roof that answers the pointer has a look of its own; a
// look at each one in the view says its line, never the fallback for things
// without one.
TEST_F(RoofDemo, EveryLookableThingOnTheRoofHasALookLineOfItsOwn) {
  // All of them live at once: the collars still rusted, the Lantern Star out.
  g_globalVars->setGVar("lighthouse_dark", 1);
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    const GameObject* thing = g_location->giveObject(static_cast<int>(i));
    if (!thing->m_live || !thing->m_hotspotLive) continue;
    EXPECT_TRUE(g_location->scriptEngine()->hasScript(("look-zarin-" + thing->m_name).c_str())) << thing->m_name;
  }
  const struct {
    const char* object;
    const char* line;
  } LOOKS[] = {
      {"hatch", "roof_zar_hatch_look_1"},
      {"catwalk_west", "roof_zar_catwalk_1"},
      {"telescope", "roof_zar_telescope_look_1"},
      {"dial_panel", "roof_zar_panel_1"},
      {"ring_outer", "roof_zar_ring_outer_look_1"},
      {"ring_middle", "roof_zar_ring_middle_look_1"},
      {"ring_inner", "roof_zar_ring_inner_look_1"},
      {"lighthouse", "roof_zar_lighthouse_2"},
      {"weathervane", "roof_zar_vane_1"},
  };
  for (const auto& look : LOOKS) {
    ASSERT_TRUE(clickObject(look.object, true)) << look.object;
    ASSERT_TRUE(untilPlayable()) << look.object << ": " << state();
    EXPECT_TRUE(said(look.line)) << look.object;
  }
  for (const char* fallback : {"glob_zar_nothing_1", "glob_zar_nothing_2", "glob_zar_nothing_3"})
    EXPECT_FALSE(said(fallback)) << fallback;
}

TEST_F(RoofDemo, TheOiledCollarsSlideIntoLineAndTheGameSaves) {
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  // Rusted: a click is a line, nothing lifts.
  ASSERT_TRUE(clickObject("ring_outer"));
  ASSERT_TRUE(untilPlayable());
  EXPECT_TRUE(said("roof_zar_rings_stiff_1"));
  EXPECT_NE(object("ring_outer").m_hotspotType, HOTSPOT_TYPE_LIFT);

  ASSERT_TRUE(g_inventory->addItem("zarin", "oilcan", 0, false));
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(useOn("oilcan", "telescope"));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(said("roof_zar_oil_1"));
  EXPECT_EQ(g_globalVars->getGVar("rings_oiled"), 1);
  for (const char* collar : {"ring_outer", "ring_middle", "ring_inner"})
    EXPECT_EQ(object(collar).m_hotspotType, HOTSPOT_TYPE_LIFT) << collar;
  ASSERT_FALSE(g_saveFileManager->isSlotUsed(AUTOSAVE_SLOT_NUMBER));

  // The outer collar from column 4 to 2: it moves two columns, its prefix
  // marks the new column and frees the old.
  slide("ring_outer", 2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g_globalVars->getGVar("ring_outer_now"), 2);
  EXPECT_EQ(g_globalVars->getGVar("outer_col2"), 1);
  EXPECT_EQ(g_globalVars->getGVar("outer_col4"), 0);
  EXPECT_NEAR(object("ring_outer").m_positionOffset.x, 0.0f, 0.5f);
  EXPECT_NEAR(object("ring_outer").m_positionOffset.y, 0.0f, 0.5f);

  // The roof loaded again (down the hatch and back up): each collar stays in
  // the column it was left in.
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_NEAR(object("ring_outer").m_positionOffset.x, 0.0f, 0.5f);
  EXPECT_NEAR(object("ring_middle").m_positionOffset.x, -72.0f, 0.5f);
  EXPECT_EQ(object("ring_outer").m_hotspotType, HOTSPOT_TYPE_LIFT);

  // The middle one from 1 to 2: two in line are not three.
  slide("ring_middle", 2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g_globalVars->getGVar("ring_middle_now"), 2);
  EXPECT_EQ(g_globalVars->getGVar("rings_aligned"), 0);

  // The inner one (in 3): dropped on the telescope's tube above its track it
  // finds nothing there and stays where it was.
  drag("ring_inner", -72.0f, -580.0f);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(said("glob_zar_lift_fail_1"));
  EXPECT_EQ(g_globalVars->getGVar("ring_inner_now"), 3);
  EXPECT_NEAR(object("ring_inner").m_positionOffset.x, 72.0f, 0.5f);
  EXPECT_FALSE(said("roof_zar_rings_1"));
  EXPECT_FALSE(g_saveFileManager->isSlotUsed(AUTOSAVE_SLOT_NUMBER));

  slide("ring_inner", 2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g_globalVars->getGVar("ring_inner_now"), 2);
  EXPECT_EQ(g_globalVars->getGVar("inner_col2"), 1);
  EXPECT_EQ(g_globalVars->getGVar("inner_col3"), 0);
  EXPECT_EQ(g_globalVars->getGVar("rings_aligned"), 1);
  EXPECT_TRUE(said("roof_zar_rings_1"));
  EXPECT_TRUE(said("roof_zar_rings_2"));
  for (const char* collar : {"ring_outer", "ring_middle", "ring_inner"})
    EXPECT_FALSE(object(collar).m_hotspotLive) << collar;
  EXPECT_TRUE(g_saveFileManager->isSlotUsed(AUTOSAVE_SLOT_NUMBER)) << "aligned: an autosave";

  // A reload keeps the collars in line.
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  const float x = object("ring_outer").m_positionOffset.x;
  for (const char* collar : {"ring_middle", "ring_inner"}) EXPECT_EQ(object(collar).m_positionOffset.x, x) << collar;
}

TEST_F(RoofDemo, WendoksCallDimsTheLighthouseOnceTheCollarsAreInLine) {
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  // Too early: a line, and the light stays on.
  phone("phone_wendok");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(said("ph_zar_wen_early_1"));
  EXPECT_EQ(g_globalVars->getGVar("lighthouse_dark"), 0);
  EXPECT_TRUE(g_location->m_lights[0].isLit());

  g_globalVars->setGVar("rings_oiled", 1);
  g_globalVars->setGVar("rings_aligned", 1);
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(g_location->m_backgroundLayers[1], "roof_harbour_beam");
  EXPECT_FALSE(object("lantern_star").m_hotspotLive);
  phone("phone_wendok");
  ASSERT_FALSE(HasFatalFailure());
  for (const char* line : {"ph_zar_wen_1", "ph_wen_1", "ph_zar_wen_2", "ph_wen_2", "sfx_foghorn", "roof_zar_dark_1"})
    EXPECT_TRUE(said(line)) << line;
  EXPECT_EQ(g_globalVars->getGVar("lighthouse_dark"), 1);
  EXPECT_FALSE(g_location->m_lights[0].isLit()) << "the lighthouse's light is off";
  EXPECT_TRUE(g_location->m_lights[1].isLit()) << "the moon's is not";
  EXPECT_EQ(g_location->m_backgroundLayers[1], "roof_harbour_dark");
  EXPECT_TRUE(object("lantern_star").m_hotspotLive);
  EXPECT_TRUE(g_saveFileManager->isSlotUsed(AUTOSAVE_SLOT_NUMBER));

  // The roof loaded again is still dark.
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g_location->m_backgroundLayers[1], "roof_harbour_dark");
  EXPECT_FALSE(g_location->m_lights[0].isLit());
}

TEST_F(RoofDemo, TheTelescopesViewOpensAndTheStarEndsTheChapterInTheHall) {
  for (const char* global : {"rings_oiled", "rings_aligned", "lighthouse_dark", "roof_visited"})
    g_globalVars->setGVar(global, 1);
  // The hall's side: where its ladder saved Tamsel and Pim.
  g_pushedMegas->setLocationName(HALL);
  g_pushedMegas->add("tamsel", 3500, 910, 2, true);
  g_pushedMegas->add("pim", 3380, 1000, 6, true);
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());

  lookThroughTelescope();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(said("roof_vo_scope_1"));
  EXPECT_TRUE(g_game->m_telescopeMode);
  EXPECT_TRUE(object("eyepiece").m_rendered);
  EXPECT_EQ(g_location->m_camera.m_y.lockMode, SCROLL_LOCK_NONE);
  EXPECT_GT(g_location->m_camera.m_zoom, 0.25f);
  ASSERT_TRUE(g_location->m_backButtonShown);

  // The back button reloads the roof: the view is over, Zarin at the telescope.
  click(static_cast<int>(g_ui->m_locationBackButton->centreX()), static_cast<int>(g_ui->m_locationBackButton->centreY()));
  ASSERT_TRUE(stepUntil([] { return !g_game->m_telescopeMode && !g_game->m_changePending; })) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_FALSE(object("eyepiece").m_rendered);
  EXPECT_FALSE(g_location->m_backButtonShown);
  const WorldPoint stand = g_location->giveNamedWalkPoint("wp_telescope", kz8_hash("wp_telescope"));
  EXPECT_EQ(object("zarin").givePosition()->x, stand.x);
  EXPECT_EQ(object("zarin").givePosition()->y, stand.y);

  // Through the telescope again, the view moved onto the star, and a click.
  lookThroughTelescope();
  ASSERT_FALSE(HasFatalFailure());
  const int percent = g_game->m_percent;
  ASSERT_EQ(achievementPercent("ACH_STARGAZER"), 0);
  ASSERT_TRUE(clickObject("lantern_star")) << "the star in the eyepiece's circle";
  // Its music, and the wind drops once Zarin's queue gets there.
  ASSERT_TRUE(stepUntil([] { return g_globalVars->getGVar("star_seen") == 1; })) << state();
  EXPECT_EQ(g_audioManager->currentMusic(), "lantern_star");
  EXPECT_EQ(g_audioManager->channelSound(g_audioManager->mapSfxChannel(2)), "");
  ASSERT_TRUE(stepUntil([] { return g_location && g_location->name() == std::string(HALL); }, 6000)) << state();
  for (const char* line : {"roof_vo_star_1", "roof_tam_oov_2", "roof_vo_star_2"}) EXPECT_TRUE(said(line)) << line;
  EXPECT_EQ(achievementPercent("ACH_STARGAZER"), 100);
  EXPECT_EQ(g_game->m_percent, percent + 20);
  EXPECT_EQ(g_globalVars->getGVar("star_seen"), 1);
  EXPECT_EQ(g_globalVars->getGVar("gallery_entry"), 2);
  EXPECT_FALSE(g_game->m_telescopeMode);
  EXPECT_TRUE(g_game->m_pushedLocations.empty());
  // Tamsel and Pim stand where the ladder left them.
  EXPECT_EQ(g_location->findObject("tamsel")->givePosition()->x, 3500.0f);
  EXPECT_EQ(g_location->findObject("tamsel")->givePosition()->y, 910.0f);
  EXPECT_EQ(g_location->findObject("pim")->givePosition()->x, 3380.0f);
  EXPECT_EQ(g_pushedMegas->locationName(), PUSHED_MEGAS_RESTORED_LOCATION);
}

// Through the eyepiece a drag starts only from open sky: a press on a star
// answers the star, and one inside the eyepiece's window must be held still
// past a click's half second. With either star in view most of the window is
// sky, and a press there, held and moved, pans the view.
TEST_F(RoofDemo, TheEyepieceLeavesSkyBetweenTheStarsToDragTheViewFrom) {
  for (const char* global : {"rings_oiled", "rings_aligned", "lighthouse_dark", "roof_visited"})
    g_globalVars->setGVar(global, 1);
  enterRoof();
  ASSERT_FALSE(HasFatalFailure());
  lookThroughTelescope();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(g_game->m_telescopeMode);
  Camera& camera = g_location->m_camera;
  const int cx = g_system->logicalWidth() / 2, cy = g_system->logicalHeight() / 2;
  constexpr int WINDOW = 130;  // inside the eyepiece's round window (137 pixels at 720 lines)
  for (const char* star : {"gull_stars", "lantern_star"}) {
    const WorldPoint* hotspot = object(star).giveHotspot();
    camera.lookAtPoint(hotspot->x, hotspot->y, 0, 0);
    step();
    int points = 0, answering = 0, skyX = cx, skyY = cy, nearest = WINDOW * WINDOW + 1;
    for (int dy = -WINDOW; dy <= WINDOW; dy += 10) {
      for (int dx = -WINDOW; dx <= WINDOW; dx += 10) {
        if (dx * dx + dy * dy > WINDOW * WINDOW) continue;
        moveTo(cx + dx, cy + dy);
        ++points;
        if (g_ui->m_hoveredObject != NO_OBJECT) {
          ++answering;
        } else if (dx * dx + dy * dy < nearest) {
          nearest = dx * dx + dy * dy;
          skyX = cx + dx;
          skyY = cy + dy;
        }
      }
    }
    EXPECT_GT(answering, 0) << star << " answers in the eyepiece";
    EXPECT_LE(2 * answering, points) << star << ": at least half the window is sky";

    moveTo(skyX, skyY);
    ASSERT_EQ(g_ui->m_hoveredObject, NO_OBJECT) << star;
    const float beforeX = camera.scrollX(), beforeY = camera.scrollY();
    system()->queueInput({skyX, skyY, INPUT_LEFT_DOWN, 0});
    for (int i = 0; i < 40 && g_ui->m_mode != UI_MODE_CAMERA_DRAG; ++i) step();
    ASSERT_EQ(g_ui->m_mode, UI_MODE_CAMERA_DRAG) << star << ": a held press on the sky";
    system()->queueMouseMove(skyX + 40, skyY + 40);
    step();
    EXPECT_TRUE(camera.scrollX() != beforeX || camera.scrollY() != beforeY) << star << ": the view moved";
    system()->queueInput({skyX + 40, skyY + 40, INPUT_LEFT_UP, 0});
    step();
    EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY) << star;
  }
}

}  // namespace
}  // namespace kz8test
