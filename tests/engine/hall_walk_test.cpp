// Tamsel walking the demo's Gallery Hall, in the engine's own process on a
// real window (Xvfb, Mesa) on the fixed step with the silent sound: a new game, then
// routes and turns queued on her as "route_to" queues them, from her start on
// the carpet to the back of the hall at its west end and on to the front at
// its east end. The test reads the directions she faces, her scale against the
// hall's floor line, her last frame, her height in screenshots at the back and
// the front, the camera following her across the 2560-pixel background, and
// her footsteps on channels 4 and 5 changing between the carpet and the
// marble, each one played (in the sound record) at a gain that is heard.
// Also: no one who walks the hall reaches into the near velvet rope's picture,
// and Pim keeps his size when he hops down from the bench. Skips without an X
// display or without the demo's character packs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/sound_record.h"
#include "core/mode_stack.h"
#include "core/run_clock.h"
#include "engine/demo_characters.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/seen_points.h"
#include "engine/game.h"
#include "engine/playthrough_sound.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/ui.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// The hall's floor line: scale 0.62 at y 760, 1.0 at y 1060.
float floorScale(float y) { return 0.62f + (y - 760.0f) * (0.38f / 300.0f); }

// The checks of one run, printed together at its end.
struct Report {
  std::vector<std::string> failures;
  std::vector<std::string> notes;
  void check(bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  }
  void note(const std::string& text) { notes.push_back(text); }
};

std::string shownEntry(const Mega& mega) {
  PackedAnimation* pack = g_resourceCaches->getPackedAnimation(mega.m_animPath.c_str(), 0);
  if (!pack || mega.m_entry < 0 || mega.m_entry >= pack->entryCount()) return "?";
  return pack->stream().entry(mega.m_entry).main().name();
}

// Her height on screen: the rows of the same frame drawn with and without her.
int figureHeight(Mega& mega) {
  const onscreen::Pixels with = onscreen::drawGame();
  mega.m_rendered = false;
  const onscreen::Pixels without = onscreen::drawGame();
  mega.m_rendered = true;
  if (!with || !without) return 0;
  const int width = g_system->displayWidth();
  int top = -1, bottom = -1;
  for (int y = 0; y < g_system->displayHeight(); ++y) {
    const uint8_t* a = with.get() + static_cast<size_t>(y) * width * 4;
    const uint8_t* b = without.get() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width * 4; ++x) {
      if (std::abs(a[x] - b[x]) > 8) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

// What a walk showed, frame by frame.
struct Walk {
  std::vector<int> directions;          // each direction she came to face, in order
  std::set<std::string> channel4, channel5;  // the sounds heard on the step channels
  bool alwaysOnScreen = true;
  uint64_t firstFrame = 0, lastFrame = 0;  // the run's frames it took
};

// Queues a walk to the point ending facing `dir` and the turn to it, as the
// script function "route_to" does, and runs frames until she rests (at most
// two minutes of play).
bool walkTo(Mega& tamsel, float x, float y, const char* dir, Walk* walk) {
  tamsel.queueRouteTo(WorldPoint{x, y}, dir, true);
  tamsel.queueTurnToDirection(dir);
  const int step4 = g_audioManager->mapSfxChannel(4);
  const int step5 = g_audioManager->mapSfxChannel(5);
  walk->firstFrame = g_runClock.frame() + 1;
  onscreen::PlayClock clock;
  while (!resting(tamsel) && clock.tick() <= 120000) {
    onscreen::frame();
    if (walk->directions.empty() || walk->directions.back() != tamsel.m_direction)
      walk->directions.push_back(tamsel.m_direction);
    if (!g_audioManager->channelSound(step4).empty()) walk->channel4.insert(g_audioManager->channelSound(step4));
    if (!g_audioManager->channelSound(step5).empty()) walk->channel5.insert(g_audioManager->channelSound(step5));
    const float screenX = tamsel.giveScreenX() + g_location->m_camera.scrollX();
    if (screenX < 0.0f || screenX > static_cast<float>(g_system->logicalWidth())) walk->alwaysOnScreen = false;
  }
  walk->lastFrame = g_runClock.frame();
  return resting(tamsel);
}

bool anyStartsWith(const std::set<std::string>& names, const char* prefix) {
  for (const std::string& name : names)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// The steps the walk's frames started on a step channel, as the sound
// record holds them: how many, and how many of them at a gain of 0.
struct StepsPlayed {
  int started = 0, silent = 0;
};

StepsPlayed stepsPlayed(const Walk& walk, int channel) {
  StepsPlayed played;
  for (const SoundEvent& event : kz8_sound_record().of(SoundSource::CHANNEL, channel)) {
    if (event.change != SoundChange::START || event.frame < walk.firstFrame || event.frame > walk.lastFrame) continue;
    ++played.started;
    played.silent += event.gain <= 0.0f;
  }
  return played;
}

class HallWalk : public DemoWindowTest {};

TEST_F(HallWalk, TamselWalksTheHallScaledFollowedAndHeard) {
  start();
  ASSERT_FALSE(HasFatalFailure()) << "no menu: mode " << g_modeStack->topMode() << ", fader "
                                  << g_screenEffects->inEffect();
  newGameIn(HALL, 1);  // a developer start: no opening scene holds Tamsel
  ASSERT_TRUE(onscreen::runUntil([this] { return inGame(); }))
      << "no game: mode " << g_modeStack->topMode() << ", fader " << g_screenEffects->inEffect() << ", location "
      << (g_location ? g_location->name() : "none");
  auto* tamsel = static_cast<Mega*>(g_location->findObject("tamsel"));
  ASSERT_TRUE(tamsel && tamsel->m_walking) << "Tamsel, who walks";
  ASSERT_NE(tamsel->m_megaSet.frames(SEQ_WALK_L, 0), 0) << "the old figures: no walk cycle";

  Report report;
  onscreen::drawGame();  // the drawing gives her the scale of her line
  report.check(std::fabs(tamsel->m_scale - floorScale(tamsel->m_feet.y)) < 1e-4f,
               "start scale " + std::to_string(tamsel->m_scale));

  // To the back of the hall, at its west end, facing west.
  Walk back;
  report.check(walkTo(*tamsel, 600, 790, "w", &back), "the walk to the back ended");
  report.check(std::fabs(tamsel->m_feet.x - 600.0f) < 1e-3f && std::fabs(tamsel->m_feet.y - 790.0f) < 1e-3f,
               "at the back: feet " + std::to_string(tamsel->m_feet.x) + "," + std::to_string(tamsel->m_feet.y));
  onscreen::runUntil([] { return g_location->m_camera.scrollX() == 0.0f; }, 10);
  report.check(g_location->m_camera.scrollX() == 0.0f,
               "the view at the west end: scroll " + std::to_string(g_location->m_camera.scrollX()));
  const int backHeight = figureHeight(*tamsel);
  report.check(std::fabs(tamsel->m_scale - floorScale(790)) < 1e-4f, "back scale " + std::to_string(tamsel->m_scale));

  // To the front of the hall, at its east end, facing south.
  Walk front;
  report.check(walkTo(*tamsel, 3400, 990, "s", &front), "the walk to the front ended");
  report.check(std::fabs(tamsel->m_feet.x - 3400.0f) < 1e-3f && std::fabs(tamsel->m_feet.y - 990.0f) < 1e-3f,
               "at the front: feet " + std::to_string(tamsel->m_feet.x) + "," + std::to_string(tamsel->m_feet.y));
  onscreen::runUntil([] { return g_location->m_camera.scrollX() == -1280.0f; }, 10);
  report.check(g_location->m_camera.scrollX() == -1280.0f,
               "the view at the east end: scroll " + std::to_string(g_location->m_camera.scrollX()));
  const int frontHeight = figureHeight(*tamsel);
  report.check(std::fabs(tamsel->m_scale - floorScale(990)) < 1e-4f, "front scale " + std::to_string(tamsel->m_scale));

  // Drawn smaller at the back: the scales' ratio is 0.68 (her drop shadow
  // and the pose of her last frame make the drawn heights' ratio larger).
  report.check(backHeight > 100 && frontHeight > backHeight,
               "heights back " + std::to_string(backHeight) + ", front " + std::to_string(frontHeight));
  const float ratio = static_cast<float>(backHeight) / static_cast<float>(std::max(frontHeight, 1));
  report.check(ratio > 0.6f && ratio < 0.85f, "height ratio " + std::to_string(ratio));

  // Her last frame: the stand of the direction of the last turn.
  const std::string last = shownEntry(*tamsel) + " " + std::to_string(tamsel->m_frame);
  report.check(tamsel->m_direction == 4 && last == "stand4 0", "last frame " + last);

  // Directions: from "n" at her start; each change one 45-degree step; the
  // turns end on "w" and "s".
  std::vector<int> directions = back.directions;
  for (int d : front.directions)
    if (directions.back() != d) directions.push_back(d);
  std::string faced;
  for (size_t i = 0; i < directions.size(); ++i) {
    faced += std::string(i ? " " : "") + kz8_mega_direction_name(directions[i]);
    if (i > 0) {
      int step = (directions[i] - directions[i - 1] + 8) % 8;
      report.check(step == 1 || step == 7, "a turn of more than 45 degrees in " + faced);
    }
  }
  report.check(back.directions.back() == 6 && front.directions.back() == 4, "the walks end facing w and s");
  report.check(back.alwaysOnScreen && front.alwaysOnScreen, "she stays in view while the camera follows");

  // Footsteps: both feet (channels 4 and 5), on the carpet and on the marble.
  std::set<std::string> steps = back.channel4;
  steps.insert(back.channel5.begin(), back.channel5.end());
  steps.insert(front.channel4.begin(), front.channel4.end());
  steps.insert(front.channel5.begin(), front.channel5.end());
  report.check(!back.channel4.empty() && !back.channel5.empty() && !front.channel4.empty() && !front.channel5.empty(),
               "steps on both channels");
  report.check(anyStartsWith(steps, "step_carpet_") && anyStartsWith(steps, "step_marble_"),
               "carpet and marble steps: " + joined(steps));

  // Every step started on a step channel is heard: played at a gain above
  // 0, on both channels in each walk.
  for (const Walk* walk : {&back, &front}) {
    for (int channel : {g_audioManager->mapSfxChannel(4), g_audioManager->mapSfxChannel(5)}) {
      const StepsPlayed played = stepsPlayed(*walk, channel);
      report.check(played.started > 0 && played.silent == 0,
                   std::string(walk == &back ? "back" : "front") + " walk, channel " + std::to_string(channel) +
                       ": " + std::to_string(played.started) + " steps started, " + std::to_string(played.silent) +
                       " of them silent");
    }
  }

  printSoundDigest("the walks", kz8_sound_record().events());
  printf("faced: %s\n", faced.c_str());
  printf("steps: 4 [%s] 5 [%s] then 4 [%s] 5 [%s]\n", joined(back.channel4).c_str(), joined(back.channel5).c_str(),
         joined(front.channel4).c_str(), joined(front.channel5).c_str());
  printf("heights: back %d, front %d\n", backHeight, frontHeight);
  std::string failures;
  for (const std::string& failure : report.failures) failures += "\n  " + failure;
  EXPECT_TRUE(report.failures.empty()) << "the hall walk:" << failures;
}

// The lowest a walking character's drawing reaches below its feet, screen
// pixels at scale 1: from every frame of every direction's pack, with the
// talking bodies and the heads on them.
float lowestBelowFeet(const Mega& mega) {
  float lowest = 0.0f;
  const auto take = [&lowest](const StreamData& stream, StreamSequence sequence, float dy) {
    for (int f = 0; f < sequence.frameCount(); ++f) {
      const StreamRect r = stream.rect(sequence.rectIndex(f));
      if (!r.empty()) lowest = std::max(lowest, (r.y + dy + r.height) * stream.scale());
    }
  };
  for (int d = 0; d < NUM_DIRS; ++d) {
    PackedAnimation* pack =
        g_resourceCaches->getPackedAnimation(mega.m_megaSet.packName(d).c_str(), 0);
    EXPECT_NE(pack, nullptr) << mega.m_megaSet.packName(d);
    if (!pack) continue;
    const StreamData& stream = pack->stream();
    for (int e = 0; e < stream.entryCount(); ++e) {
      const StreamEntry entry = stream.entry(e);
      take(stream, entry.main(), 0.0f);
      for (int b = 0; b < entry.bodyCount(); ++b) {
        const StreamSequence body = entry.body(b);
        take(stream, body, 0.0f);
        if (!body.hasHeadAnchors()) continue;
        for (int f = 0; f < body.frameCount(); ++f)
          for (int h = 0; h < entry.headCount(); ++h) take(stream, entry.head(h), body.headAnchor(f).y);
      }
    }
  }
  return lowest;
}

// The first display row the hall's near foreground (the rope on its posts,
// foreground 0) covers, over views across the whole hall: the frame drawn
// with that foreground and without any. -1 when it shows nowhere.
int ropeTopRow() {
  Location& hall = *g_location;
  const int foregrounds = hall.m_foregroundCount;
  const int width = g_system->displayWidth(), height = g_system->displayHeight();
  int top = -1;
  for (float x = 960.0f; x <= 2880.0f; x += 240.0f) {
    hall.m_camera.m_x.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(x));
    onscreen::runFor(100);
    hall.m_foregroundCount = 1;
    const Frame with = drawGame();
    hall.m_foregroundCount = 0;
    const Frame without = drawGame();
    hall.m_foregroundCount = foregrounds;
    for (int y = 0; y < height && (top < 0 || y < top); ++y)
      for (int i = y * width * 4; i < (y + 1) * width * 4; ++i)
        if (std::abs(with[static_cast<size_t>(i)] - without[static_cast<size_t>(i)]) > 8) {
          top = y;
          break;
        }
  }
  hall.m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
  return top;
}

// The near rope runs along the bottom of the hall, drawn over everything: as
// the view moves it sweeps faster than the hall, across every place a
// character may stand. Whoever walks the hall (the two players on the people's
// line, Pim on his own) stays above it: at the front of the walk grid's band
// (routes end inside it) their lowest drawn pixel lies above the rope's top.
TEST_F(HallWalk, NoOneWhoWalksTheHallReachesIntoTheNearRope) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  newGameIn(HALL, 1);
  ASSERT_TRUE(onscreen::runUntil([this] { return inGame(); }));
  const int rope = ropeTopRow();
  ASSERT_GE(rope, 0) << "the rope shows";
  const Router& router = g_location->m_router;
  const float front = router.topY() + 24.0f * static_cast<float>(router.rows());
  for (const char* name : {"tamsel", "zarin", "pim"}) {
    SCOPED_TRACE(name);
    auto* mega = static_cast<Mega*>(g_location->findObject(name));
    ASSERT_TRUE(mega && mega->m_megaSet.packName(0).size()) << "a walking character";
    const LocationScale& line = g_location->m_scales[static_cast<size_t>(mega->m_scaleIndex)];
    const float scale = line.slope * front + line.intercept;
    const float lowest = kz8_world_to_screen_y(front) + lowestBelowFeet(*mega) * scale;
    EXPECT_LT(lowest, static_cast<float>(rope))
        << "feet at the front of the band (y " << front << ") drawn down to row " << lowest << ", the rope from row "
        << rope;
  }
}

// Pim's shown pixels in the view centred on the bench.
long pimPixels(Mega& pim) {
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(960.0f));
  onscreen::runFor(100);
  const PixelMask shown = pixelsShowing(pim, drawGame());
  return static_cast<long>(std::count(shown.begin(), shown.end(), 1));
}

// Asleep on the bench Pim is a posed picture of his own; awake at his dish he
// is drawn from his pack on the cat's scale line. The two are one cat: fed,
// he hops down and trots to his dish about as big as he lay on the bench.
TEST_F(HallWalk, PimKeepsHisSizeWhenHeHopsDownToHisDish) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  newGameIn(HALL, 1);
  ASSERT_TRUE(onscreen::runUntil([this] { return inGame() && g_ui && g_ui->m_inputOn; }));
  auto* pim = static_cast<Mega*>(g_location->findObject("pim"));
  ASSERT_NE(pim, nullptr);
  ASSERT_EQ(pim->m_animName, "pim_sleep");
  const long asleep = pimPixels(*pim);
  ASSERT_GT(asleep, 500) << "Pim on the bench";

  // The open sardines given to him: the cat scene, to its end.
  g_ui->setClickedObject("pim");
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("carry-tamsel-pim-open_sardines"), false));
  ASSERT_TRUE(onscreen::runSkippingLines([] { return g_sceneManager->runnerCount() == 0; }, 60));
  ASSERT_TRUE(pim->m_walking) << "awake";
  const long awake = pimPixels(*pim);
  const double ratio = static_cast<double>(awake) / static_cast<double>(asleep);
  // Standing, he shows less of himself than curled up in a ball.
  EXPECT_GT(ratio, 0.5) << "Pim at his dish shows " << awake << " pixels, " << asleep << " asleep";
  EXPECT_LT(ratio, 2.0) << "Pim at his dish shows " << awake << " pixels, " << asleep << " asleep";
}

}  // namespace
}  // namespace kz8test
