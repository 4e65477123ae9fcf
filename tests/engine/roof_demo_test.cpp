// The demo's roof in the engine's own process on the headless System: Zarin
// plays there with the story of chapters 1 to 3 behind her. The view stays
// locked to the bottom of the picture; the oilcan frees the dial plate's three
// collars, which slide along their tracks into line; Wendok's call dims the
// lighthouse; the telescope's view opens and closes again; the Lantern Star's
// click gives "Stargazer" and a fifth of the game and takes Zarin down to the
// hall, where the saved positions put Tamsel and Pim back. At the end, on a
// real window, what the eyepiece shows is read from the drawn frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/hash.h"
#include "core/mode_stack.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_frame.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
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
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/achievements.h"
#include "world/camera.h"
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

  // Steps until the answer to an interaction is over; true when it said a
  // line, took Zarin to another place or lifted a collar (which is put back
  // where it was).
  bool answered() {
    std::set<std::string> lines;
    if (g_ui->m_mode == UI_MODE_LIFT_DRAG) {
      click(static_cast<int>(g_ui->m_pointerX), static_cast<int>(g_ui->m_pointerY));
      return untilPlayable();
    }
    const bool done = stepUntil([&lines] {
      noteSpeechLines(&lines);
      return (g_location && g_location->name() != std::string(ROOF)) ||
             (g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY);
    });
    return done && (!lines.empty() || g_location->name() != std::string(ROOF));
  }

  // The item picked up in the open inventory and carried out of its panel.
  bool carryOut(const char* item) {
    if (!clickEntry(item) || g_ui->m_mode != UI_MODE_ITEM_HELD) return false;
    const InventoryPanel& panel = g_inventory->panel();
    moveTo(static_cast<int>((panel.left + panel.right) / 2), static_cast<int>(panel.top) - 40);
    return stepUntil([] { return g_ui->m_mode == UI_MODE_ITEM_CARRIED; }, 50);
  }

  // The telescope's view centred on the thing's hotspot (as near as its
  // limits allow), the pointer on it there; false when it does not answer.
  bool pointAtInTheEyepiece(const char* name, int* x, int* y) {
    const WorldPoint* hotspot = object(name).giveHotspot();
    if (!hotspot) return false;
    Camera& camera = g_location->m_camera;
    camera.lookAtPoint(hotspot->x, hotspot->y, 0, 0);
    step();
    float sx = kz8_world_to_screen_x(hotspot->x) + camera.scrollX();
    float sy = kz8_world_to_screen_y(hotspot->y) + camera.scrollY();
    camera.worldToScreen(sx, sy);
    *x = static_cast<int>(std::lround(sx));
    *y = static_cast<int>(std::lround(sy));
    moveTo(*x, *y);
    return g_ui->m_hoveredObject != NO_OBJECT && g_location->slot(g_ui->m_hoveredObject).m_name == name;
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
  // East past the dial plate, whose front is no place to stand: the way
  // runs behind its foot, over the platform's planks.
  const float before = camera.scrollX();
  click(static_cast<int>(screenX(900.0f)) + 660, static_cast<int>(screenY(2000.0f)));
  ASSERT_TRUE(listenUntil([] { return g_location->findObject("zarin")->givePosition()->x > 1800.0f; })) << state();
  ASSERT_TRUE(untilPlayable());
  EXPECT_LT(camera.scrollX(), before - 100.0f) << "the view follows her east";
  EXPECT_NEAR(camera.scrollY(), bottom, 0.5f);
  EXPECT_TRUE(heardAnyOf("step_metal")) << "her steps on the tin";
  EXPECT_TRUE(heardAnyOf("step_wood")) << "and on the platform's planks";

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

// The dial plate's picture as it is drawn (screen pixels, the view at the top
// left of the picture) and its depth: Zarin is drawn over it only with her
// feet lower on the screen than its own depth.
struct PlatePicture {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f, depth = 0.0f;
};

PlatePicture platePicture(GameObject& plate) {
  Animation* picture = plate.animation();
  EXPECT_NE(picture, nullptr);
  PlatePicture p;
  if (!picture) return p;
  p.left = picture->frameXOffset(0);
  p.top = picture->frameYOffset(0);
  p.right = p.left + static_cast<float>(picture->frameWidth(0));
  p.bottom = p.top + static_cast<float>(picture->frameHeight(0));
  p.depth = plate.m_hasYSort ? plate.m_ySort : p.bottom;
  return p;
}

// After the oil Zarin stands at the telescope's stand point, beside the dial
// plate. At no stand point of the roof (the scripts' route targets among
// them) does her figure, on either scale line (a script's walk keeps the
// line she had), overlap the plate's picture, which holds the collars'
// tracks; and wherever a walk may end (any point of a free cell of the walk
// grid: a floor click walks her to the free cell below it), her figure is
// either clear of the plate's picture or drawn behind it.
TEST_F(RoofDemo, ZarinNeverStandsOverTheDialPlate) {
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

  const PlatePicture plate = platePicture(object("dial_panel"));
  const FigureBox figure = zarinsFigure().standing;
  ASSERT_FALSE(figure.empty);
  const LocationScale* lines[] = {&g_location->m_scales[g_location->findScale("roof")],
                                  &g_location->m_scales[g_location->findScale("platform")]};
  auto overPlate = [&](float x, float y, const LocationScale& line) {
    return figure.overlaps(kz8_world_to_screen_x(x), kz8_world_to_screen_y(y), line.slope * y + line.intercept,
                           plate.left, plate.top, plate.right, plate.bottom);
  };
  ASSERT_GE(g_location->m_walkPoints.size(), 6u);
  for (const Waypoint& point : g_location->m_walkPoints)
    for (const LocationScale* line : lines) EXPECT_FALSE(overPlate(point.x, point.y, *line)) << point.name;

  const Router& router = g_location->m_router;
  int drawnOver = 0;
  std::string first;
  for (int row = 0; row < router.rows(); ++row) {
    for (int column = 0; column < router.columns(); ++column) {
      const float left = 96.0f * static_cast<float>(column), top = router.topY() + 24.0f * static_cast<float>(row);
      if (router.isBlockedAt(left + 48.0f, top + 12.0f)) continue;
      for (float y = top; y < top + 24.0f; y += 4.0f) {
        for (float x = left; x < left + 96.0f; x += 8.0f) {
          const bool inFront = kz8_world_to_screen_y(y) >= plate.depth;
          for (const LocationScale* line : lines) {
            if (!inFront || !overPlate(x, y, *line)) continue;
            if (drawnOver++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
          }
        }
      }
    }
  }
  EXPECT_EQ(drawnOver, 0) << "points where a walk ends with Zarin drawn over the plate, first at " << first;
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

// Every live thing of the roof answers, in each state the roof is met in: a
// click says a line or does something (a collar lifts, the hatch leads
// down, the telescope's view opens), and the oilcan used on it says a line
// (Zarin's own for things it does not fit). The sky's things are tried
// through the eyepiece, the view centred on each.
TEST_F(RoofDemo, EveryThingOnTheRoofAnswersAClickAndTheOilcan) {
  const struct {
    const char* name;
    std::vector<const char*> globals;
  } STATES[] = {
      {"rusted", {}},
      {"oiled", {"rings_oiled"}},
      {"aligned, the lighthouse dark", {"rings_oiled", "rings_aligned", "lighthouse_dark"}},
  };
  ASSERT_TRUE(g_inventory->addItem("zarin", "oilcan", 0, false));
  for (const auto& roofState : STATES) {
    SCOPED_TRACE(roofState.name);
    for (const char* global : roofState.globals) g_globalVars->setGVar(global, 1);
    enterRoof();
    ASSERT_FALSE(HasFatalFailure());
    // The things the roof's view shows; the telescope last (its oil and its
    // view change the roof).
    std::vector<std::string> things;
    for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
      const GameObject* thing = g_location->giveObject(static_cast<int>(i));
      if (!thing->m_live || !thing->m_hotspotLive || thing->m_name == "telescope") continue;
      int x = 0, y = 0;
      ASSERT_TRUE(hotspotPoint(thing->m_name.c_str(), &x, &y));
      if (y >= 0 && y < g_system->logicalHeight()) things.push_back(thing->m_name);
    }
    g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
    things.push_back("telescope");
    ASSERT_GE(things.size(), 6u);
    for (const std::string& thing : things) {
      SCOPED_TRACE(thing);
      if (thing != "telescope") {
        ASSERT_TRUE(openInventory());
        ASSERT_TRUE(useOn("oilcan", thing.c_str()));
        EXPECT_TRUE(answered()) << "the oilcan";
      }
      ASSERT_TRUE(clickObject(thing.c_str()));
      EXPECT_TRUE(answered()) << "a click";
      if (g_location->name() != std::string(ROOF)) {
        g_game->m_pushedLocations = {HALL};
        enterRoof();
      }
      ASSERT_FALSE(HasFatalFailure());
    }
  }
  // Through the eyepiece (the last state's telescope opened it).
  ASSERT_TRUE(g_game->m_telescopeMode);
  for (const char* thing : {"lighthouse", "gull_stars"}) {
    SCOPED_TRACE(thing);
    ASSERT_TRUE(openInventory());
    ASSERT_TRUE(carryOut("oilcan"));
    int x = 0, y = 0;
    ASSERT_TRUE(pointAtInTheEyepiece(thing, &x, &y));
    click(x, y);
    EXPECT_TRUE(answered()) << "the oilcan";
    ASSERT_TRUE(pointAtInTheEyepiece(thing, &x, &y));
    click(x, y);
    EXPECT_TRUE(answered()) << "a click";
  }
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


// ---------------------------------------------------------------------------
// The eyepiece on a real window (Xvfb, Mesa), windowed at the logical size:
// what its circle shows is read from the drawn frame.
// ---------------------------------------------------------------------------

// The things of the sky, which the eyepiece is for; every other thing of the
// roof belongs to the roof.
bool isSkyThing(const std::string& name) {
  for (const char* sky : {"lantern_star", "gull_stars", "lighthouse", "eyepiece"})
    if (name == sky) return true;
  return false;
}

// The eyepiece's round window about the screen's centre, logical pixels (137
// at 720 lines), less its soft rim.
constexpr int EYEPIECE_WINDOW = 130;
// The roof's picture (roof_layers.awk): the top of the parapet, the horizon
// and the lighthouse's lamp, world units.
constexpr float ROOF_PARAPET_TOP = 1470.0f;
constexpr float ROOF_HORIZON = 1330.0f;
constexpr float LAMP_X = 1700.0f, LAMP_Y = 1124.0f;
// A channel sum that tells a changed pixel; the lit lamp's brightness (its
// glass is near white, the unlit one a dull grey).
constexpr int CHANGED = 24;
constexpr int LIT = 600;

class RoofEyepiece : public DemoWindowTest {
 protected:
  // The roof with the collars in line and Zarin at the telescope, the
  // lighthouse lit or dark; until Zarin may act.
  void enter(int lighthouseDark) {
    ASSERT_NO_FATAL_FAILURE(start());
    newGame(ROOF, 1);
    for (const char* global : STORY_SO_FAR) g_globalVars->setGVar(global, 1);
    for (const char* global : {"rings_oiled", "rings_aligned", "roof_visited"}) g_globalVars->setGVar(global, 1);
    g_globalVars->setGVar("lighthouse_dark", lighthouseDark);
    g_screenEffects->start(FADE_DOWN, 0.2f);
    ASSERT_TRUE(onscreen::runSkippingLines([] { return onTheRoof() && playable(); }, 120));
  }

  static bool onTheRoof() {
    return g_modeStack->topMode() == MODE_GAME && g_location && g_location->name() == std::string(ROOF) &&
           !g_screenEffects->inEffect();
  }
  static bool playable() {
    return g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY;
  }
  // A scene of the roof or of the globals script started as the interface
  // starts one; until it is over.
  static void play(const char* scene, bool global) {
    KessaScript* script = global ? g_game->globalsScript() : g_location->scriptEngine();
    ASSERT_TRUE(g_sceneManager->addScene(script->getScript(scene), global)) << scene;
    ASSERT_TRUE(onscreen::runSkippingLines([] { return playable(); }, 120)) << scene;
  }
  // The pointer off the eyepiece's window, where neither it nor its label
  // covers what the checks read.
  static void pointerAside() {
    onscreen::pushMouse(SDL_MOUSEMOTION, 60, 60);
    onscreen::frames(2);
  }

  // The world point a window pixel shows on the roof's own layer.
  static WorldPoint worldAt(int x, int y) {
    const Camera& camera = g_location->m_camera;
    float sx = static_cast<float>(x), sy = static_cast<float>(y);
    camera.screenToWorld(sx, sy);
    return WorldPoint{kz8_screen_to_world_x(sx - camera.scrollX()), kz8_screen_to_world_y(sy - camera.scrollY())};
  }
  // Calls f(x, y) for every third pixel inside the eyepiece's window.
  template <typename F>
  static void inTheWindow(F f) {
    const int cx = g_system->logicalWidth() / 2, cy = g_system->logicalHeight() / 2;
    for (int dy = -EYEPIECE_WINDOW; dy <= EYEPIECE_WINDOW; dy += 3)
      for (int dx = -EYEPIECE_WINDOW; dx <= EYEPIECE_WINDOW; dx += 3)
        if (dx * dx + dy * dy <= EYEPIECE_WINDOW * EYEPIECE_WINDOW) f(cx + dx, cy + dy);
  }
  static int difference(const Frame& a, const Frame& b, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * g_system->displayWidth() + x) * 4;
    return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
  }
  // The brightest r + g + b within a few pixels of a window point.
  static int brightestNear(const Frame& frame, float x, float y) {
    int best = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx)
        best = std::max(best, brightness(frame, static_cast<int>(x) + dx, static_cast<int>(y) + dy));
    return best;
  }

  // What the view shows through the eyepiece that is not the sky's: one line
  // for each roof thing drawn in its window, the roof's own painting, a
  // hotspot of the roof that answers there, and the harbour's layer drawn in
  // the sky (the lighthouse out, it has nothing to show there).
  static std::vector<std::string> roofInTheEyepiece() {
    std::vector<std::string> problems;
    pointerAside();
    const Frame seen = kz8test::drawGame();
    for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
      Mega& thing = g_location->slot(static_cast<int>(i));
      if (isSkyThing(thing.m_name) || !thing.m_rendered) continue;
      thing.m_rendered = false;
      const Frame without = kz8test::drawGame();
      thing.m_rendered = true;
      int shown = 0;
      inTheWindow([&](int x, int y) { shown += difference(seen, without, x, y) > CHANGED; });
      if (shown > 0) problems.push_back(thing.m_name + " drawn in " + std::to_string(shown) + " pixels");
    }
    std::string& main = g_location->m_backgroundLayers[0];
    const std::string shownMain = main;
    main = "roof_main";
    const Frame roof = kz8test::drawGame();
    main = shownMain;
    std::string& harbour = g_location->m_backgroundLayers[1];
    const std::string shownHarbour = harbour;
    harbour = "no_such_layer";
    const Frame noHarbour = kz8test::drawGame();
    harbour = shownHarbour;
    int painted = 0, roofPixels = 0, harbourInSky = 0;
    std::set<std::string> answering;
    inTheWindow([&](int x, int y) {
      const WorldPoint at = worldAt(x, y);
      if (at.y >= ROOF_PARAPET_TOP) {
        ++roofPixels;
        painted += difference(seen, roof, x, y) <= CHANGED;
      }
      if (at.y < ROOF_HORIZON - 40.0f) harbourInSky += difference(seen, noHarbour, x, y) > CHANGED;
      g_ui->m_pointerX = static_cast<float>(x);
      g_ui->m_pointerY = static_cast<float>(y);
      g_ui->updateHover();
      if (g_ui->m_hoveredObject == NO_OBJECT) return;
      const std::string name = g_location->slot(g_ui->m_hoveredObject).m_name;
      if (!isSkyThing(name)) answering.insert(name);
    });
    if (painted * 100 > roofPixels)
      problems.push_back("the roof's painting in " + std::to_string(painted) + " of " + std::to_string(roofPixels) +
                         " pixels below the parapet's top");
    if (harbourInSky > 0) problems.push_back("the harbour's layer in " + std::to_string(harbourInSky) + " sky pixels");
    for (const std::string& name : answering) problems.push_back(name + " answers the pointer");
    return problems;
  }
};

// The eyepiece looks at the sky and the harbour, never at the roof it stands
// on: at its opening, right above the lighthouse and dragged as far down and
// to the sides as the view goes, its window shows none of the roof's things or
// painting, only the sky's things answer the pointer there, and the dark
// harbour leaves nothing in the sky to take for a star.
TEST_F(RoofEyepiece, SeesOnlyTheSkyAsFarAsItsViewGoes) {
  enter(1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NO_FATAL_FAILURE(play("action-zarin-telescope", false));
  ASSERT_TRUE(g_game->m_telescopeMode);
  Camera& camera = g_location->m_camera;
  // Each view: looked at a world point (or left where it is, x < 0), then
  // dragged as far as it goes to a side on each axis (-1, 1; 0: not).
  const struct {
    const char* name;
    float lookX, lookY;
    int sideX, sideY;
  } VIEWS[] = {
      {"the opening view", -1.0f, 0.0f, 0, 0},  {"straight down", -1.0f, 0.0f, 0, -1},
      {"above the lighthouse", LAMP_X, LAMP_Y - 250.0f, 0, 0}, {"down at the lighthouse", LAMP_X, LAMP_Y, 0, -1},
      {"top left", -1.0f, 0.0f, 1, 1},        {"top right", -1.0f, 0.0f, -1, 1},
      {"bottom left", -1.0f, 0.0f, 1, -1},    {"bottom right", -1.0f, 0.0f, -1, -1},
  };
  for (const auto& view : VIEWS) {
    if (view.lookX >= 0.0f) camera.lookAtPoint(view.lookX, view.lookY, 0, 0);
    if (view.sideX != 0) camera.m_x.jumpTo(static_cast<float>(view.sideX) * 100000.0f);
    if (view.sideY != 0) camera.m_y.jumpTo(static_cast<float>(view.sideY) * 100000.0f);
    onscreen::frames(2);
    for (const std::string& problem : roofInTheEyepiece()) ADD_FAILURE() << view.name << ": " << problem;
  }
  // And looked straight at each thing of the roof that has a hotspot.
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    GameObject* thing = g_location->giveObject(static_cast<int>(i));
    const WorldPoint* hotspot = thing->giveHotspot();
    if (isSkyThing(thing->m_name) || !hotspot || (hotspot->x == 0.0f && hotspot->y == 0.0f)) continue;
    camera.lookAtPoint(hotspot->x, hotspot->y, 0, 0);
    onscreen::frames(2);
    for (const std::string& problem : roofInTheEyepiece()) ADD_FAILURE() << "at " << thing->m_name << ": " << problem;
  }
}

// The lighthouse's lamp is lit on the roof until Wendok's call puts it out;
// then it is dark on the roof and through the eyepiece.
TEST_F(RoofEyepiece, TheLighthousesLampGoesOutWithItsLight) {
  enter(0);
  ASSERT_FALSE(HasFatalFailure());
  const Camera& camera = g_location->m_camera;
  auto lampOnTheRoof = [&camera] {
    pointerAside();
    return brightestNear(kz8test::drawGame(), kz8_world_to_screen_x(LAMP_X) + camera.scrollX(),
                         kz8_world_to_screen_y(LAMP_Y) + camera.scrollY());
  };
  EXPECT_GT(lampOnTheRoof(), LIT) << "lit before the call";

  ASSERT_NO_FATAL_FAILURE(play("phone_wendok_examine", true));
  ASSERT_EQ(g_globalVars->getGVar("lighthouse_dark"), 1);
  ASSERT_TRUE(onscreen::framesUntil([&camera] { return camera.m_zoom == 0.0f; }, 400));
  EXPECT_LT(lampOnTheRoof(), LIT) << "out after the call";

  ASSERT_NO_FATAL_FAILURE(play("action-zarin-telescope", false));
  g_location->m_camera.lookAtPoint(LAMP_X, LAMP_Y, 0, 0);
  onscreen::frames(2);
  pointerAside();
  EXPECT_LT(brightestNear(kz8test::drawGame(), g_system->logicalWidth() / 2.0f, g_system->logicalHeight() / 2.0f), LIT)
      << "out in the eyepiece";
}

}  // namespace
}  // namespace kz8test
