// The demo's hotspots against its pictures, on a real window (Xvfb, Mesa):
// in every location and the states a player meets it in, each object with a
// live hotspot answers the pointer wherever the player sees it. An object
// with a picture is found by drawing the frame with and without it (what
// changes is what the player sees of it, foregrounds and nearer objects
// taken off); a fixture painted into a background is given by the box its
// picture recipe paints. The pointer is put on every third pixel of that and
// the interface's own hover test must name the object; a pixel under a shown
// button of the interface (the satchel, the back button) is not reached, as
// the button takes the press there, and a thing seen only under one is out of
// the player's reach. Skips without an X display or without the demo data.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/mode_stack.h"
#include "engine/demo_frame.h"
#include "engine/demo_window_fixture.h"
#include "engine/seen_points.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/camera.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

// A walking character put somewhere before the check (where the story leaves it).
struct Placed {
  const char* object;
  float x, y;
  const char* direction;
};

// One state of one location: globals set before it loads, the views (the
// world point each centres), the painted fixtures and the objects that show
// nothing to point at.
struct Scene {
  const char* name;
  const char* location;
  std::vector<std::pair<const char*, int>> globals;
  std::vector<std::pair<float, float>> views;
  std::vector<PaintedBox> painted;
  std::vector<const char*> unseen;
  std::vector<Placed> placed;
};

// Share of an object's seen pixels under which it counts as not covered. A
// walking character answers at a point above its feet, whose reach of 40
// pixels leaves out the tips of a cat's ears and tail.
constexpr double MIN_COVERED = 0.95;
constexpr double MIN_COVERED_WALKING = 0.9;
constexpr int STEP = 3;  // pixels between the pointer's tries
// Fewer tries than this on screen: the object is judged in another view.
constexpr int MIN_TRIES = 20;
// The pointer's own picture (its frames change between two drawings) and
// the label that follows it are left out around the mouse.
constexpr int POINTER_BOX = 48;

// The object the interface hovers with the pointer at a window pixel (the
// window is the logical size), or -1.
int hoveredAt(int x, int y) {
  g_ui->m_pointerX = static_cast<float>(x);
  g_ui->m_pointerY = static_cast<float>(y);
  g_ui->updateHover();
  return g_ui->m_hoveredObject == NO_OBJECT ? -1 : g_ui->m_hoveredObject;
}

// Window pixels where the object shows (engine/seen_points.h), less the
// pointer's own picture and the label that follows it around the mouse.
PixelMask seenPixels(Mega& object, const Frame& with) {
  const int width = g_system->displayWidth();
  const int mouseX = g_ui->m_input.mouseX, mouseY = g_ui->m_input.mouseY;
  PixelMask seen = pixelsShowing(object, with);
  for (int y = std::max(0, mouseY - POINTER_BOX + 1); y < std::min(g_system->displayHeight(), mouseY + POINTER_BOX); ++y)
    for (int x = std::max(0, mouseX - POINTER_BOX + 1); x < std::min(width, mouseX + POINTER_BOX); ++x)
      seen[static_cast<size_t>(y) * width + x] = 0;
  return seen;
}

class DemoHotspots : public DemoWindowTest {
 protected:
  // A new game in the scene's location with its globals, faded in, its
  // opening over and input back.
  void enter(const Scene& scene) {
    newGame(scene.location, 0);
    for (const auto& [global, value] : scene.globals) g_globalVars->setGVar(global, value);
    g_screenEffects->start(FADE_DOWN, 0.2f);
    ASSERT_TRUE(onscreen::runSkippingLines(
        [&] {
          return inGame() && g_location->name() == scene.location && g_sceneManager->runnerCount() == 0 && g_ui &&
                 g_ui->m_inputOn;
        },
        120))
        << scene.name;
    for (const Placed& placed : scene.placed) {
      auto* mega = static_cast<Mega*>(g_location->findObject(placed.object));
      ASSERT_NE(mega, nullptr) << placed.object;
      mega->setPositionAndDirection(placed.x, placed.y, placed.direction);
    }
    onscreen::runFor(100);
  }

  // The view centred on a world point (as near as the edges allow).
  static void look(float x, float y) {
    Camera& camera = g_location->m_camera;
    camera.m_x.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(x));
    camera.m_y.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_y(y));
    onscreen::runFor(100);
  }

  // Every problem of one view, one line each.
  static std::vector<std::string> check(const Scene& scene) {
    std::vector<std::string> problems;
    const float pointerX = g_ui->m_pointerX, pointerY = g_ui->m_pointerY;
    const int width = g_system->displayWidth(), height = g_system->displayHeight();
    const Camera& camera = g_location->m_camera;
    const Frame frame = drawGame();
    // Where each drawn object shows.
    std::vector<PixelMask> seen(g_location->objectCount());
    for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
      Mega& object = g_location->slot(static_cast<int>(i));
      if (object.m_live && object.m_rendered && object.m_hasGraphic) seen[i] = seenPixels(object, frame);
    }
    const auto drawnAt = [&](int x, int y) {
      for (const PixelMask& s : seen)
        if (!s.empty() && s[static_cast<size_t>(y) * width + x]) return true;
      return false;
    };
    std::set<std::string> checked;
    for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
      Mega& object = g_location->slot(static_cast<int>(i));
      if (!object.m_live || !object.m_hotspotLive || object.m_name == g_game->m_activePlayerName) continue;
      if (seen[i].empty()) continue;
      int total = 0, hit = 0, reachable = 0;
      for (int y = 0; y < height; y += STEP)
        for (int x = 0; x < width; x += STEP) {
          if (!seen[i][static_cast<size_t>(y) * width + x]) continue;
          ++total;
          if (onHudButton(x, y)) continue;
          ++reachable;
          if (hoveredAt(x, y) == static_cast<int>(i)) ++hit;
        }
      if (total > 0 && reachable == 0)
        problems.push_back(object.m_name + " shows only under the interface's buttons");
      if (total < MIN_TRIES) continue;
      checked.insert(object.m_name);
      const bool point = object.m_walking && object.m_hotspotPolyCount == 0;
      if (hit < (point ? MIN_COVERED_WALKING : MIN_COVERED) * total)
        problems.push_back(object.m_name + " answers on " + std::to_string(hit) + " of " + std::to_string(total) +
                           " of its points");
    }
    // A fixture in two boxes is two entries; each is judged on its own.
    for (const PaintedBox& p : scene.painted) {
      const GameObject* object = g_location->findObject(p.object);
      if (!object || !object->m_live || !object->m_hotspotLive) {
        problems.push_back(std::string(p.object) + " has no live hotspot");
        continue;
      }
      int total = 0, hit = 0, reachable = 0;
      const DisplayRect r = displayRectOf(p);
      for (int y = std::max(0, r.y0); y <= std::min(height - 1, r.y1); y += STEP)
        for (int x = std::max(0, r.x0); x <= std::min(width - 1, r.x1); x += STEP) {
          if (drawnAt(x, y)) continue;  // something stands in front there
          ++total;
          if (onHudButton(x, y)) continue;
          ++reachable;
          const int h = hoveredAt(x, y);
          if (h >= 0 && g_location->slot(h).m_name == p.object) ++hit;
        }
      if (total > 0 && reachable == 0)
        problems.push_back(std::string(p.object) + " (painted) shows only under the interface's buttons");
      if (total < MIN_TRIES) continue;
      checked.insert(p.object);
      if (hit < MIN_COVERED * total)
        problems.push_back(std::string(p.object) + " (painted) answers on " + std::to_string(hit) + " of " +
                           std::to_string(total) + " of its points");
    }
    // Every object the player can point at is looked at by one of the two.
    for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
      const Mega& object = g_location->slot(static_cast<int>(i));
      if (!object.m_live || !object.m_hotspotLive || object.m_name == g_game->m_activePlayerName) continue;
      if (checked.count(object.m_name)) continue;
      if (std::find(scene.unseen.begin(), scene.unseen.end(), object.m_name) != scene.unseen.end()) continue;
      // Off screen in this view: another view of the scene sees it.
      const WorldPoint* h = const_cast<Mega&>(object).giveHotspot();
      const float sx = kz8_world_to_screen_x(h->x) + camera.scrollX();
      const float sy = kz8_world_to_screen_y(h->y) + camera.scrollY();
      if (sx < 0 || sx >= width || sy < 0 || sy >= height) continue;
      problems.push_back(object.m_name + " has a hotspot but neither a picture nor a painted box");
    }
    g_ui->m_pointerX = pointerX;
    g_ui->m_pointerY = pointerY;
    g_ui->updateHover();
    return problems;
  }

  void checkScenes(const std::vector<Scene>& scenes) {
    start();
    for (const Scene& scene : scenes) {
      SCOPED_TRACE(scene.name);
      enter(scene);
      if (HasFatalFailure()) return;
      for (const auto& [x, y] : scene.views) {
        look(x, y);
        for (const std::string& problem : check(scene))
          ADD_FAILURE() << scene.name << ", view at (" << x << ", " << y << "): " << problem;
      }
    }
  }
};

// The scene's painted fixtures and more.
std::vector<PaintedBox> plus(std::vector<PaintedBox> painted, const std::vector<PaintedBox>& more) {
  painted.insert(painted.end(), more.begin(), more.end());
  return painted;
}

TEST_F(DemoHotspots, TheHallAnswersWhereEachThingIsSeen) {
  const std::vector<std::pair<float, float>> views = {{960, 540}, {1920, 540}, {2880, 540}};
  checkScenes({
      // Pim asleep on the cushion: only its two ends show.
      {"the hall at the start", "scene_01_gallery_interior", {{"gallery_intro_done", 1}, {"game_started", 1}}, views,
       plus(HALL_PAINTED_BOXES, {{"bench_cushion", 862, 790, 906, 830}, {"bench_cushion", 1026, 790, 1154, 830}}),
       {"door_main"},
       {}},
      {"the key on the cushion", "scene_01_gallery_interior",
       {{"gallery_intro_done", 1}, {"game_started", 1}, {"pim_moved", 1}, {"pim_fed", 1}, {"key_visible", 1}},
       {{960, 540}},
       plus(HALL_PAINTED_BOXES, {{"bench_cushion", 866, 790, 1154, 814},
                           {"bench_cushion", 866, 816, 922, 830},
                           {"bench_cushion", 1004, 816, 1154, 830}}),
       {"door_main"},
       {}},
      // Zarin plays; Tamsel waits where their talk left her.
      {"Zarin playing", "scene_01_gallery_interior",
       {{"gallery_intro_done", 1}, {"game_started", 1}, {"current_player", 1}, {"map_marked", 1}},
       {{2880, 540}},
       HALL_PAINTED_BOXES,
       {"door_main"},
       {{"tamsel", 3080, 950, "e"}}},
  });
}

// The hall's foreground layers (a rope on its posts near the camera, the
// night's dark edges) move faster than the hall and sweep across it as the
// view moves: wherever the view comes to rest, they hide little of anything
// the player can point at, or of Tamsel.
TEST_F(DemoHotspots, TheHallsForegroundLeavesEveryThingInSight) {
  start();
  const Scene scenes[] = {
      {"the hall", "scene_01_gallery_interior", {{"gallery_intro_done", 1}, {"game_started", 1}}, {}, {}, {}, {}},
      {"the tutorial", "tutorial_mouse_1", {{"tut_step", 4}}, {}, {}, {}, {}},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    enter(scene);
    if (HasFatalFailure()) return;
    Location& hall = *g_location;
    const int foregrounds = hall.m_foregroundCount;
    ASSERT_GT(foregrounds, 0);
    for (float x = 960.0f; x <= 2880.0f; x += 320.0f) {
      look(x, 540.0f);
      for (uint32_t i = 0; i < hall.objectCount(); ++i) {
        Mega& object = hall.slot(static_cast<int>(i));
        const bool player = object.m_name == g_game->m_activePlayerName;
        if (!object.m_live || !object.m_rendered || !object.m_hasGraphic || (!object.m_hotspotLive && !player))
          continue;
        const auto count = [](const PixelMask& seen) { return std::count(seen.begin(), seen.end(), 1); };
        hall.m_foregroundCount = 0;
        const long bare = count(seenPixels(object, drawGame()));
        hall.m_foregroundCount = foregrounds;
        const long behind = count(seenPixels(object, drawGame()));
        if (bare < 200) continue;  // barely on screen in this view
        EXPECT_GE(behind, 0.9 * bare) << object.m_name << " with the view at " << x << ": " << behind << " of "
                                      << bare << " pixels show through the foreground";
      }
    }
  }
}

// The tutorial in the hall's pictures by day, with the duster and the polish
// on the bench beside the sleeping cat.
TEST_F(DemoHotspots, TheTutorialAnswersWhereEachThingIsSeen) {
  checkScenes({
      {"the tutorial's pickup lesson", "tutorial_mouse_1", {{"tut_step", 4}},
       {{960, 540}, {1920, 540}, {2880, 540}},
       TUTORIAL_PAINTED_BOXES,
       {},
       {}},
  });
}

TEST_F(DemoHotspots, TheArchiveAnswersWhereEachThingIsSeen) {
  checkScenes({
      {"the dark archive", "scene_02_archive", {{"archive_visited", 1}}, {{960, 540}}, ARCHIVE_PAINTED_BOXES, {}, {}},
      {"the matches in the open drawer", "scene_02_archive",
       {{"archive_visited", 1}, {"archive_lit", 1}, {"drawer_open", 1}, {"matches_state", 1}},
       {{960, 540}},
       ARCHIVE_PAINTED_BOXES,
       {},
       {}},
      {"the open drawer emptied", "scene_02_archive",
       {{"archive_visited", 1}, {"archive_lit", 1}, {"drawer_open", 1}, {"matches_state", 2}},
       {{960, 540}},
       ARCHIVE_PAINTED_BOXES,
       {},
       {}},
  });
}

// The roof's painted fixtures (demo/pictures/scene_03_observatory_roof/roof_layers.awk);
// the sky is seen in the telescope, here by moving the view up.
TEST_F(DemoHotspots, TheRoofAnswersWhereEachThingIsSeen) {
  const std::vector<PaintedBox>& painted = ROOF_PAINTED_BOXES;
  const std::vector<std::pair<float, float>> roof = {{960, 1620}, {1920, 1620}};
  checkScenes({
      {"the roof on arrival", "scene_03_observatory_roof", {{"roof_visited", 1}}, roof, painted, {}, {}},
      {"the collars oiled", "scene_03_observatory_roof", {{"roof_visited", 1}, {"rings_oiled", 1}}, roof, painted, {},
       {}},
      {"the lighthouse dark", "scene_03_observatory_roof",
       {{"roof_visited", 1}, {"rings_oiled", 1}, {"rings_aligned", 1}, {"lighthouse_dark", 1}},
       {{1320, 540}, {1920, 1620}},
       painted,
       {},
       {}},
  });
}

// The reading table: the map below the transcription sheet
// (demo/recipes/86-closeup-pictures.sh).
TEST_F(DemoHotspots, TheCloseUpsAnswerWhereEachThingIsSeen) {
  const std::vector<PaintedBox>& map = CLOSEUP_PAINTED_BOXES;
  checkScenes({
      {"the reading table", "scene_00_map_velmo_closeup", {{"telegram_read", 1}}, {{960, 540}}, map, {}, {}},
      {"the tablet read", "scene_00_map_velmo_closeup", {{"telegram_read", 1}, {"tablet_read", 1}}, {{960, 540}},
       map, {}, {}},
      {"the lighthouse marked", "scene_00_map_velmo_closeup",
       {{"telegram_read", 1}, {"tablet_read", 1}, {"map_marked", 1}},
       {{960, 540}},
       map,
       {},
       {}},
      // The telegram's close-up with the cipher shut (the telegram not yet open).
      {"the telegram", "scene_02_telegram_closeup", {{"archive_lit", 1}}, {{960, 540}},
       TELEGRAM_PAINTED_BOXES, {}, {}},
  });
}

// A player's taps (a touchpad's, or a quick click: the press and its release
// reach the game before one single frame) on the things of the hall, on the
// reading table's map and on a speech-menu entry: the frame that reads the pair
// starts what a slower click starts, the interaction its button asks for. The
// pointer rests on a point of the thing's drawn pixels (its painted box for a
// fixture painted into the background) that names it, away from its edges.
struct TapCase {
  const char* object;
  float viewX;     // the view centres on (viewX, 540) in the world
  Uint8 button;    // SDL_BUTTON_LEFT or SDL_BUTTON_RIGHT
  int32_t answer;  // the interaction the game records
};

class DemoTaps : public DemoHotspots {
 protected:
  static int indexOf(const char* name) {
    for (uint32_t i = 0; i < g_location->objectCount(); ++i)
      if (g_location->slot(static_cast<int>(i)).m_name == name) return static_cast<int>(i);
    return -1;
  }

  // A window point inside what the player sees of the object where the pointer
  // names it, off the HUD's buttons: of those, the nearest to their middle.
  // False when there is none.
  static bool pointOn(const char* name, const std::vector<PaintedBox>& painted, int& pointX, int& pointY) {
    const int index = indexOf(name);
    if (index < 0) return false;
    Mega& object = g_location->slot(index);
    const int width = g_system->displayWidth(), height = g_system->displayHeight();
    PixelMask seen(static_cast<size_t>(width) * height, 0);
    if (object.m_rendered && object.m_hasGraphic) seen = seenPixels(object, drawGame());
    for (const PaintedBox& p : painted) {
      if (std::string(p.object) != name) continue;
      const DisplayRect r = displayRectOf(p);
      for (int y = std::max(0, r.y0); y <= std::min(height - 1, r.y1); ++y)
        for (int x = std::max(0, r.x0); x <= std::min(width - 1, r.x1); ++x) seen[static_cast<size_t>(y) * width + x] = 1;
    }
    std::vector<std::pair<int, int>> hits;
    long sumX = 0, sumY = 0;
    for (int y = 0; y < height; y += STEP)
      for (int x = 0; x < width; x += STEP)
        if (seen[static_cast<size_t>(y) * width + x] && !onHudButton(x, y) && hoveredAt(x, y) == index) {
          hits.emplace_back(x, y);
          sumX += x;
          sumY += y;
        }
    if (hits.empty()) return false;
    const double middleX = static_cast<double>(sumX) / hits.size(), middleY = static_cast<double>(sumY) / hits.size();
    const auto distance = [&](const std::pair<int, int>& p) {
      return std::hypot(p.first - middleX, p.second - middleY);
    };
    const auto nearest = std::min_element(hits.begin(), hits.end(), [&](const auto& a, const auto& b) {
      return distance(a) < distance(b);
    });
    pointX = nearest->first;
    pointY = nearest->second;
    return true;
  }

  // The pointer moved onto the point, then a press and its release of the
  // button queued together and read by one frame.
  static void tapAt(int x, int y, Uint8 button) {
    onscreen::pushMouse(SDL_MOUSEMOTION, x, y);
    onscreen::runFor(60);
    onscreen::pushMouse(SDL_MOUSEBUTTONDOWN, x, y, button);
    onscreen::pushMouse(SDL_MOUSEBUTTONUP, x, y, button);
    onscreen::frame();
  }

  // The interaction the tap started is called off, and input given back, so the
  // next case starts from the same hall.
  static void callOff() {
    g_sceneManager->cancelAll();
    g_ui->sceneFinished();
    if (g_location->m_playerFound) {
      Mega& player = g_location->slot(g_location->m_playerIndex);
      player.resetActions();
      player.pushAction(ACTION_STAND);
      player.nextAction();
    }
    onscreen::runFor(100);
  }

  void tapEach(const std::vector<TapCase>& cases, const std::vector<PaintedBox>& painted) {
    for (const TapCase& c : cases) {
      SCOPED_TRACE(c.object);
      look(c.viewX, 540.0f);
      int x = 0, y = 0;
      if (!pointOn(c.object, painted, x, y)) {
        ADD_FAILURE() << c.object << " shows no point that names it";
        continue;
      }
      const size_t before = g_playerHistory->events().size();
      tapAt(x, y, c.button);
      const std::vector<PlayerHistoryEvent>& events = g_playerHistory->events();
      if (events.size() == before) {
        ADD_FAILURE() << "the tap at (" << x << ", " << y << ") was not taken";
        continue;
      }
      EXPECT_EQ(events.back().type, c.answer) << "the tap at (" << x << ", " << y << ")";
      EXPECT_EQ(events.back().first, c.object) << "the tap at (" << x << ", " << y << ")";
      EXPECT_GT(g_sceneManager->runnerCount(), 0) << "no interaction started";
      callOff();
    }
  }
};

TEST_F(DemoTaps, APlayersTapsAreTakenAsClicksOnTheDemosThings) {
  start();
  const Scene hall = {"the hall", "scene_01_gallery_interior", {{"gallery_intro_done", 1}, {"game_started", 1}},
                      {}, {}, {}, {}};
  enter(hall);
  if (HasFatalFailure()) return;
  const std::vector<PaintedBox> hallPainted =
      plus(HALL_PAINTED_BOXES, {{"bench_cushion", 862, 790, 906, 830}, {"bench_cushion", 1026, 790, 1154, 830}});
  g_playerHistory->clear();
  tapEach(
      {
          {"stairs_basement", 960, SDL_BUTTON_LEFT, UIM_ACTION},
          {"door_archive", 960, SDL_BUTTON_LEFT, UIM_ACTION},
          {"painting_harbour", 960, SDL_BUTTON_RIGHT, UIM_LOOK},
          {"bench_cushion", 960, SDL_BUTTON_LEFT, UIM_ACTION},
          {"pim", 960, SDL_BUTTON_LEFT, UIM_ACTION},
          {"mousehole", 960, SDL_BUTTON_LEFT, UIM_ACTION},
          {"clock_wall", 960, SDL_BUTTON_LEFT, UIM_ACTION},
          {"plaque_tablet", 1920, SDL_BUTTON_LEFT, UIM_LOOK},  // a thing to examine: either button looks
          {"bust_founder", 1920, SDL_BUTTON_RIGHT, UIM_LOOK},
          {"gallery_window", 1920, SDL_BUTTON_LEFT, UIM_ACTION},
          {"desk", 1920, SDL_BUTTON_LEFT, UIM_ACTION},
          {"door_staff", 2880, SDL_BUTTON_LEFT, UIM_ACTION},
          {"ladder_roof", 2880, SDL_BUTTON_LEFT, UIM_ACTION},
          {"arch_east", 2880, SDL_BUTTON_LEFT, UIM_ACTION},
          {"zarin", 2880, SDL_BUTTON_LEFT, UIM_ACTION},
      },
      hallPainted);
  if (HasFatalFailure()) return;

  // A tap on the satchel opens the inventory, with the view at the hall's west
  // end, where the basement stairs lie clear of it: nothing else is taken.
  look(960, 540);
  const UI_BUTTON& satchel = *g_ui->m_inventoryButton;
  tapAt(static_cast<int>(satchel.centreX()), static_cast<int>(satchel.centreY()), SDL_BUTTON_LEFT);
  ASSERT_FALSE(g_playerHistory->events().empty());
  EXPECT_EQ(g_playerHistory->events().back().type, UIM_START_INV);
  EXPECT_EQ(g_ui->m_mode, UI_MODE_INVENTORY_OPENING);
  EXPECT_EQ(g_sceneManager->runnerCount(), 0) << "a thing under the satchel was taken too";
  ASSERT_TRUE(onscreen::runUntil([] { return g_ui->m_mode == UI_MODE_INVENTORY; }, 10));
  onscreen::pushKey(SDLK_i);
  ASSERT_TRUE(onscreen::runUntil([] { return g_ui->m_mode == UI_MODE_PLAY && g_inventory->isClosed(); }, 10));

  // The conversation with Zarin (tapped on), to its first topics; a tap on one.
  look(2880, 540);
  int x = 0, y = 0;
  ASSERT_TRUE(pointOn("zarin", hallPainted, x, y));
  tapAt(x, y, SDL_BUTTON_LEFT);
  ASSERT_TRUE(onscreen::runSkippingLines(
      [] {
        return g_inventory->isOpen() && g_inventory->visualType() == MENU_SPEECH && g_inventory->m_panelAlpha == 255 &&
               g_ui->m_mode == UI_MODE_SPEECH_MENU;
      },
      60))
      << "the speech menu";
  onscreen::runFor(100);
  const InventorySlot* entry = nullptr;
  for (int i = 0; i < g_inventory->slotCount(); ++i)
    if (g_inventory->slot(i).name == "subj_tablet") entry = &g_inventory->slot(i);
  ASSERT_NE(entry, nullptr) << "the tablet's topic";
  tapAt(static_cast<int>(entry->x + entry->width / 2), static_cast<int>(entry->y + entry->height / 2), SDL_BUTTON_LEFT);
  const std::vector<PlayerHistoryEvent>& events = g_playerHistory->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().type, UIM_SPEECH_CHOOSE);
  EXPECT_EQ(events.back().first, "subj_tablet");

  // The reading table's close-up: its map.
  enter({"the reading table", "scene_00_map_velmo_closeup", {{"telegram_read", 1}}, {}, {}, {}, {}});
  if (HasFatalFailure()) return;
  tapEach({{"velmo_map", 960, SDL_BUTTON_LEFT, UIM_ACTION}}, {{"velmo_map", 580, 210, 1500, 860}});
}

}  // namespace
}  // namespace kz8test
