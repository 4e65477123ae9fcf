// The Gallery Hall's story around its two players and its hints, on the demo
// data in the engine's own process: after Zarin's report from the roof the
// view follows Tamsel again (the hall was loaded with Zarin as its player);
// the hall's clock keeps time from ten to one; every thing a player can point
// at in the hall, the archive, the close-ups and the tutorial has a look of
// its own for that player; and at each step of the story the hint screen
// offers the hint about the step that comes next, also when the step was
// taken in a carry scene, and names the lighthouse keeper only once Zarin has;
// at each step the things that speak of the story (a door, a cushion, Zarin's
// greeting and topics) say what is true at that step; and every thing a player
// can point at in the hall and the archive, clicked, looked at or given a
// carried item, answers with a line or does something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text_table.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_rules.h"
#include "world/action_kind.h"
#include "world/game_record.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

using Globals = std::vector<std::pair<const char*, int>>;

// The story's state when Zarin comes down from the roof with the star seen:
// the hall loads with her as its player (Tamsel stands where a new game puts
// her, in the middle of the hall).
const Globals BACK_FROM_THE_ROOF = {
    {"gallery_intro_done", 1}, {"knows_opener", 2},     {"pim_moved", 1},       {"pim_fed", 1},
    {"archive_open", 1},       {"tin_taken", 1},        {"archive_visited", 1}, {"archive_lit", 1},
    {"matches_state", 2},      {"telegram_solved", 1},  {"telegram_read", 1},   {"cuneform_solved", 1},
    {"tablet_read", 1},        {"map_marked", 1},       {"roof_visited", 1},    {"rings_oiled", 1},
    {"rings_aligned", 1},      {"lighthouse_dark", 1},  {"star_seen", 1},       {"current_player", 1},
};

class HallStory : public ChapterTest {
 protected:
  // The globals set, then the location loaded (its begin scene started).
  void enter(const char* location, const Globals& globals) {
    for (const auto& [name, value] : globals) g_globalVars->setGVar(name, value);
    g_game->setLocation(location);
    ASSERT_TRUE(stepUntil([location] { return !g_game->m_changePending && g_location->name() == location; }, 300));
  }

  Mega& player() { return g_location->slot(g_location->m_playerIndex); }

  // A floor point of the walk area near one edge of the screen that the
  // pointer finds free of things, where the player can click.
  bool floorPointNear(bool west, int* x, int* y) {
    const Camera& camera = g_location->m_camera;
    const int width = static_cast<int>(g_system->logicalWidth());
    for (int inward = 40; inward < width / 2; inward += 20)
      for (float worldY : {880.0f, 940.0f, 1000.0f}) {
        const int sx = west ? inward : width - inward;
        const int sy = static_cast<int>(std::lround(kz8_world_to_screen_y(worldY) + camera.scrollY()));
        const float wx = kz8_screen_to_world_x(static_cast<float>(sx) - camera.scrollX());
        if (!g_location->isPointInWalkArea(wx, worldY, "walk_hall")) continue;
        moveTo(sx, sy);
        if (g_ui->m_hoveredObject != NO_OBJECT) continue;
        *x = sx;
        *y = sy;
        return true;
      }
    return false;
  }

  // Floor clicks near one edge of the screen, each once the last walk and the
  // view have come to rest, until the player gets no further that way.
  void walkToTheEnd(bool west) {
    for (int walk = 0; walk < 8; ++walk) {
      const float before = player().givePosition()->x;
      int x = 0, y = 0;
      if (!floorPointNear(west, &x, &y)) return;
      click(x, y);
      stepUntil([this] { return !player().isCurrentAction(ACTION_ROUTE); }, 600);
      for (int i = 0; i < 90; ++i) step();  // the view catches up
      if (std::fabs(player().givePosition()->x - before) < 30.0f) return;
    }
  }
};

TEST_F(HallStory, AfterZarinsReportTheViewFollowsTamselToBothEndsOfTheHall) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  enter(HALL, BACK_FROM_THE_ROOF);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(untilPlayable(6000)) << "Zarin's report; " << state();
  ASSERT_TRUE(said("gal_zar_back_2"));
  ASSERT_EQ(g_game->m_activePlayerName, "tamsel");

  const ScrollAxis& view = g_location->m_camera.m_x;
  walkToTheEnd(true);
  EXPECT_LT(player().givePosition()->x, 300.0f) << "Tamsel reaches the west end";
  EXPECT_NEAR(view.position, view.highLimit, 1.0f) << "the view at the hall's west end";
  walkToTheEnd(false);
  EXPECT_GT(player().givePosition()->x, 3500.0f) << "Tamsel reaches the east end";
  EXPECT_NEAR(view.position, view.lowLimit, 1.0f) << "the view at the hall's east end";
}

// The hall's clock from the hall's load: ten to one, then a minute a minute,
// striking one (its chime is frame 0 of "clock_hands") ten minutes in, and on
// past one.
struct ClockReading {
  int secondsInto;  // the hall's game time
  const char* animation;
  int frame;        // minutes from the animation's first
};

const ClockReading CLOCK_READINGS[] = {
    {30, "clock_to_one", 0},    {90, "clock_to_one", 1},     {570, "clock_to_one", 9},
    {630, "clock_hands", 0},    {1290, "clock_hands", 11},   {1350, "clock_past_one", 0},
};

TEST_F(HallStory, TheHallClockShowsTenToOneAndKeepsTime) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  const GameObject& clock = *g_location->findObject("clock_wall");
  for (const ClockReading& r : CLOCK_READINGS) {
    SCOPED_TRACE(r.secondsInto);
    const uint32_t at = static_cast<uint32_t>(r.secondsInto) * 1000u;
    ASSERT_LT(kz8_game_time_ms(), at) << "the table goes forward in time";
    while (kz8_game_time_ms() < at) step(500);
    EXPECT_EQ(clock.m_animName, r.animation);
    EXPECT_EQ(clock.m_frame, r.frame);
  }
}

// One state of a location and the player who points at its things there.
struct LookState {
  const char* name;
  const char* location;
  Globals globals;
};

// The states the story shows each location in: every thing whose hotspot is
// live there answers a look (a right click) with a look of its own.
const LookState LOOK_STATES[] = {
    {"the hall at the start", HALL, {{"gallery_intro_done", 1}}},
    {"the key on the cushion", HALL, {{"pim_moved", 1}, {"pim_fed", 1}, {"key_visible", 1}}},
    {"the archive door open", HALL, {{"key_visible", 0}, {"archive_open", 1}}},
    // Zarin plays from the roof topic on; the pencil and the label may still
    // lie on the desk.
    {"Zarin playing", HALL, {{"tin_taken", 1}, {"map_marked", 1}, {"current_player", 1}}},
    {"the dark archive", ARCHIVE, {{"current_player", 0}, {"archive_visited", 1}}},
    {"the matches in the drawer", ARCHIVE, {{"drawer_open", 1}, {"matches_state", 1}}},
    {"the lit archive", ARCHIVE, {{"drawer_open", 0}, {"matches_state", 2}, {"archive_lit", 1}}},
    {"the telegram", TELEGRAM, {}},
    {"the reading table", CLOSEUP, {{"telegram_read", 1}}},
    {"the tutorial", TUTORIAL, {{"tut_step", 4}}},
};

TEST_F(HallStory, EveryThingAPlayerCanPointAtHasALookOfItsOwn) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  for (const LookState& s : LOOK_STATES) {
    SCOPED_TRACE(s.name);
    enter(s.location, s.globals);
    if (HasFatalFailure()) return;
    const std::string& who = g_game->m_activePlayerName;
    KessaScript* local = g_location->scriptEngine();
    int looked = 0;
    for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
      GameObject& object = g_location->slot(static_cast<int>(i));
      if (!object.m_live || !object.m_hotspotLive || object.m_name == who) continue;
      ++looked;
      const LookupChain chain =
          kz8_ui_lookup_chain(UI_VERB_LOOK, who, object.m_name, object.m_lookScriptName, "", "");
      bool found = false;
      for (const ScriptLookup& lookup : chain.steps)
        found = found || (lookup.bound ? !object.m_lookScript.isEmpty() : local->hasScript(lookup.name.c_str()));
      EXPECT_TRUE(found) << who << " has no look at " << object.m_name << " (the fallback "
                         << chain.fallback << " would answer)";
    }
    EXPECT_GT(looked, 0) << "something to look at";
  }
}

// The hint the hint screen offers now, or "" when none.
std::string chosenHint() {
  return g_hints->hintChosen() ? g_hints->hints()[static_cast<size_t>(g_hints->currentIndex())].id : std::string();
}

// The story's steps in order, each with the globals it changes and the
// location it happens in, and the hint about the step after it; the step in
// which Zarin names Wendok, the lighthouse keeper (her roof topic).
struct HintStep {
  const char* step;
  const char* location;
  Globals globals;
  const char* hint;
  bool namesWendok;
};

// Whether the chosen hint's question or answers name the lighthouse keeper.
bool hintNamesWendok() {
  if (!g_hints->hintChosen()) return false;
  std::string texts = TextTable::get(g_hints->currentQuestion());
  for (int i = 0; i < g_hints->answerCount(); ++i) texts += TextTable::get(g_hints->answer(i));
  return texts.find("Wendok") != std::string::npos;
}

const HintStep HINT_STEPS[] = {
    {"a new story", HALL, {}, "HINT_ARCHIVE_DOOR", false},
    {"the sardine tin taken", HALL, {{"tin_taken", 1}}, "HINT_ARCHIVE_DOOR", false},
    {"the closed tin offered to Pim", HALL, {{"knows_opener", 1}}, "HINT_TIN_OPENER", false},
    {"the tin opened", HALL, {{"knows_opener", 2}}, "HINT_FEED_PIM", false},
    {"Pim fed: the key on the cushion", HALL, {{"pim_moved", 1}, {"pim_fed", 1}, {"key_visible", 1}},
     "HINT_TAKE_KEY", false},
    {"the key taken", HALL, {{"key_visible", 0}}, "HINT_OPEN_DOOR", false},
    {"the archive door open", HALL, {{"archive_open", 1}}, "HINT_DARK_ARCHIVE", false},
    {"in the dark archive", ARCHIVE, {{"archive_visited", 1}}, "HINT_DARK_ARCHIVE", false},
    {"the drawer open", ARCHIVE, {{"drawer_open", 1}, {"matches_state", 1}}, "HINT_DARK_ARCHIVE", false},
    {"the matches taken", ARCHIVE, {{"matches_state", 2}}, "HINT_LIGHT_LAMP", false},
    {"the lamp lit", ARCHIVE, {{"archive_lit", 1}}, "HINT_TELEGRAM", false},
    {"the telegram's close-up", TELEGRAM, {}, "HINT_TELEGRAM", false},
    {"the telegram solved", TELEGRAM, {{"telegram_solved", 1}}, "HINT_TABLET", false},
    {"the telegram read at the telegraph", ARCHIVE, {{"telegram_read", 1}}, "HINT_TABLET", false},
    {"the tablet read, the table left", ARCHIVE, {{"cuneform_solved", 1}, {"tablet_read", 1}}, "HINT_MAP", false},
    {"the lighthouse marked", HALL, {{"map_marked", 1}}, "HINT_ROOF", false},
    {"Zarin asked to go up", HALL, {{"current_player", 1}}, "HINT_ROOF", true},
    {"Zarin on the roof", ROOF, {{"roof_visited", 1}}, "HINT_RINGS", false},
    {"the collars oiled", ROOF, {{"rings_oiled", 1}}, "HINT_COLLARS", false},
    {"the collars aligned", ROOF, {{"rings_aligned", 1}}, "HINT_LIGHTHOUSE", false},
    {"the lighthouse dark", ROOF, {{"lighthouse_dark", 1}}, "HINT_STAR", false},
    {"the star seen, Tamsel's turn", HALL, {{"star_seen", 1}, {"current_player", 0}}, "HINT_LABEL", false},
    {"the new label on the case", HALL, {{"label_done", 1}}, "", false},
};

TEST_F(HallStory, AtEachStepOfTheStoryTheHintSpeaksOfTheNextStep) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  const char* here = HALL;
  bool wendokNamed = false;
  for (const HintStep& s : HINT_STEPS) {
    SCOPED_TRACE(s.step);
    if (std::string(s.location) != here) {
      enter(s.location, {});
      if (HasFatalFailure()) return;
      here = s.location;
    }
    for (const auto& [name, value] : s.globals) g_globalVars->setGVar(name, value);
    g_hints->refresh();
    EXPECT_EQ(chosenHint(), s.hint);
    wendokNamed = wendokNamed || s.namesWendok;
    EXPECT_TRUE(wendokNamed || !hintNamesWendok()) << chosenHint() << " names Wendok before the story does";
  }
}

// Asked to go up to the telescope, Zarin names the lighthouse keeper and
// that she has his number, before she takes over.
TEST_F(HallStory, ZarinNamesWendokWhenSheAgreesToGoUp) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  enter(HALL, {{"knows_opener", 2}, {"pim_moved", 1}, {"pim_fed", 1}, {"archive_open", 1}, {"tin_taken", 1},
               {"archive_lit", 1}, {"telegram_solved", 1}, {"telegram_read", 1}, {"cuneform_solved", 1},
               {"tablet_read", 1}, {"map_marked", 1}});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(clickObject("zarin"));
  ASSERT_TRUE(stepUntil([this] { return menuOpen(); })) << "Zarin's topics; " << state();
  ASSERT_TRUE(clickEntry("subj_roof"));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(said("gal_zar_roof_wendok_1"));
  EXPECT_EQ(g_game->m_activePlayerName, "zarin");
}

// The engine chooses again when a scene that changed the story ends: the
// closed tin given to Pim (a carry scene) moves the hint on to the opener.
TEST_F(HallStory, TheHintMovesOnWhenTheSceneThatTookTheStepEnds) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  EXPECT_EQ(chosenHint(), "HINT_ARCHIVE_DOOR");
  ASSERT_TRUE(clickObject("sardine_tin"));
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_inventory->playerHolds("sardine_tin"));
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(useOn("sardine_tin", "pim"));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(said("gal_tam_pim_tin_1"));
  EXPECT_EQ(chosenHint(), "HINT_TIN_OPENER");
}

}  // namespace
}  // namespace kz8test

namespace kz8test {
namespace {

// ---------------------------------------------------------------------------
// Lines that follow the story
// ---------------------------------------------------------------------------

// The items Tamsel may carry in the hall and the archive; at each step she
// carries the step's own and none of the others.
const char* const STORY_ITEMS[] = {"sardine_tin", "open_sardines", "archive_key", "matches", "telegram",
                                   "pencil",      "blank_label",   "new_label",   "tin_opener"};

// What a thing says at a step: "look" and "click" for the two buttons,
// otherwise the carried item used on it.
struct Answer {
  const char* object;
  const char* how;
  const char* line;
};

// A topic chosen and the line Zarin answers with.
struct Reply {
  const char* topic;
  const char* line;
};

// One step of the story: where, the globals it changes, what Tamsel carries;
// the answers that depend on the step; Zarin's greeting, the text topics of
// her first menu (none: she is not asked), replies to some of them, and the
// topics of her tablet's level (none: not opened).
struct StoryLines {
  const char* step;
  const char* location;
  Globals globals;
  std::vector<const char*> carried;
  std::vector<Answer> answers;
  const char* greeting;
  std::vector<std::string> topics;
  std::vector<Reply> replies;
  std::vector<std::string> tabletTopics;
};

const StoryLines STORY_LINES[] = {
    {"a new story", HALL, {}, {},
     {{"door_archive", "click", "gal_tam_door_locked_1"}, {"tablet_case", "look", "gal_tam_case_1"},
      {"plaque_tablet", "look", "gal_tam_plaque_1"}, {"ladder_roof", "click", "gal_tam_ladder_1"}},
     "gal_zar_hello_1", {"subj_late", "subj_tablet", "subj_pim"},
     {{"subj_late", "gal_zar_late_1"}, {"subj_pim", "gal_zar_pim_1"}}, {"subj_tablet_age", "subj_tablet_read"}},
    {"the sardine tin taken", HALL, {{"tin_taken", 1}}, {"sardine_tin"},
     {{"pim_dish", "sardine_tin", "gal_tam_dish_tin_1"}}, nullptr, {}, {}, {}},
    {"the tin shown", HALL, {{"knows_opener", 1}}, {"sardine_tin"}, {}, "gal_zar_hello_1",
     {"subj_late", "subj_tablet", "subj_opener", "subj_pim"}, {}, {}},
    {"the tin opened", HALL, {{"knows_opener", 2}}, {"open_sardines"},
     {{"pim_dish", "open_sardines", "gal_tam_dish_sardines_1"}}, "gal_zar_hello_1",
     {"subj_late", "subj_tablet", "subj_pim"}, {}, {}},
    {"Pim fed: the key on the cushion", HALL, {{"pim_moved", 1}, {"pim_fed", 1}, {"key_visible", 1}}, {},
     {{"door_archive", "click", "gal_tam_door_locked_2"}, {"bench_cushion", "look", "gal_tam_cushion_2"},
      {"pim_dish", "look", "gal_tam_dish_2"}},
     "gal_zar_hello_1", {"subj_late", "subj_tablet"}, {}, {}},
    {"the key taken", HALL, {{"key_visible", 0}}, {"archive_key"},
     {{"door_archive", "click", "gal_tam_door_locked_3"}, {"bench_cushion", "click", "gal_tam_cushion_2"}},
     "gal_zar_hello_1", {"subj_late", "subj_tablet"}, {}, {}},
    {"in the dark archive", ARCHIVE, {{"archive_open", 1}, {"archive_visited", 1}}, {},
     {{"oil_lamp", "click", "arc_tam_lamp_1"}, {"oil_lamp", "look", "arc_tam_lamp_1"},
      {"telegraph", "click", "arc_tam_dark_2"}},
     nullptr, {}, {}, {}},
    {"the matches taken", ARCHIVE, {{"matches_state", 2}}, {"matches"}, {{"oil_lamp", "click", "arc_tam_lamp_4"}},
     nullptr, {}, {}, {}},
    {"the lamp lit", ARCHIVE, {{"archive_lit", 1}}, {},
     {{"oil_lamp", "click", "arc_tam_lamp_2"}, {"oil_lamp", "look", "arc_tam_lamp_2"},
      {"reading_table", "click", "arc_tam_table_2"}},
     nullptr, {}, {}, {}},
    {"the telegram read", ARCHIVE, {{"telegram_solved", 1}, {"telegram_read", 1}}, {"telegram"},
     {{"telegraph", "click", "arc_tam_telegram_done_1"}}, nullptr, {}, {}, {}},
    {"the tablet read", HALL, {{"cuneform_solved", 1}, {"tablet_read", 1}}, {"pencil", "blank_label"},
     {{"tablet_case", "look", "gal_tam_case_4"}, {"tablet_case", "click", "gal_tam_case_3"},
      {"plaque_tablet", "look", "gal_tam_plaque_2"}, {"tablet_case", "blank_label", "gal_tam_label_blank_1"},
      {"plaque_tablet", "blank_label", "gal_tam_label_blank_1"}, {"door_archive", "look", "gal_tam_door_look_2"}},
     "gal_zar_hello_1", {"subj_late", "subj_tablet"}, {{"subj_late", "gal_zar_late_2"}}, {"subj_tablet_age"}},
    {"the lighthouse marked", HALL, {{"map_marked", 1}}, {}, {{"ladder_roof", "click", "gal_tam_ladder_2"}},
     "gal_zar_hello_1", {"subj_late", "subj_tablet", "subj_roof"}, {}, {}},
    // Zarin is back from the roof, where she oiled the telescope.
    {"the star seen, Tamsel's turn", HALL,
     {{"roof_visited", 1}, {"rings_oiled", 1}, {"rings_aligned", 1}, {"lighthouse_dark", 1}, {"star_seen", 1}},
     {"new_label"},
     {{"ladder_roof", "click", "gal_tam_ladder_3"}, {"plaque_tablet", "new_label", "gal_tam_label_plaque_1"},
      {"desk", "new_label", "glob_tam_label_where_1"}},
     "gal_zar_hello_2", {"subj_late", "subj_tablet"}, {}, {}},
};

class StoryLinesTest : public HallStory {
 protected:
  // Tamsel carries the items and none of the story's others.
  static void carry(const std::vector<const char*>& items) {
    for (const char* item : STORY_ITEMS) g_inventory->removeItem("tamsel", item);
    for (const char* item : items) g_inventory->addItem("tamsel", item, INV_TYPE_OBJECT, false);
  }

  // The thing clicked, looked at or given the item. False when it could not be.
  bool answerFrom(const Answer& a) {
    const std::string how = a.how;
    if (how == "look" || how == "click") return clickObject(a.object, how == "look");
    return openInventory() && useOn(a.how, a.object);
  }

  // The text topics of the speech menu that shows.
  static std::vector<std::string> textTopics() {
    std::vector<std::string> topics;
    for (int i = 0; i < g_inventory->slotCount(); ++i)
      if (g_inventory->slot(i).name.rfind("subj_", 0) == 0) topics.push_back(g_inventory->slot(i).name);
    return topics;
  }

  // Talks to Zarin: her greeting, her topics and those of the tablet's level;
  // then Goodbye.
  void talkToZarin(const StoryLines& s) {
    forgetLines();
    ASSERT_TRUE(clickObject("zarin"));
    ASSERT_TRUE(stepUntil([this] { return menuOpen(); })) << "Zarin's topics; " << state();
    EXPECT_TRUE(said(s.greeting)) << "Zarin's greeting: " << linesNoted();
    std::vector<std::string> topics = textTopics(), expected = s.topics;
    std::sort(topics.begin(), topics.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(topics, expected) << "Zarin's topics";
    if (!s.tabletTopics.empty()) {
      ASSERT_TRUE(clickEntry("subj_tablet"));
      ASSERT_TRUE(stepUntil([this] { return menuOpen() && said("gal_zar_tablet_1"); })) << state();
      topics = textTopics();
      expected = s.tabletTopics;
      std::sort(topics.begin(), topics.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(topics, expected) << "the tablet's topics";
      ASSERT_TRUE(clickEntry(BACK_SUBJECT));
      ASSERT_TRUE(stepUntil([this] { return menuOpen() && textTopics().size() > 1; })) << state();
    }
    // Each reply once the menu is back (the talk ends when no topic is left).
    for (const Reply& reply : s.replies) {
      SCOPED_TRACE(reply.topic);
      forgetLines();
      ASSERT_TRUE(clickEntry(reply.topic));
      ASSERT_TRUE(stepUntil([this] { return menuOpen() || g_sceneManager->runnerCount() == 0; })) << state();
      EXPECT_TRUE(said(reply.line)) << "said: " << linesNoted();
    }
    if (menuOpen()) {
      ASSERT_TRUE(clickEntry(BACK_SUBJECT));
    }
    ASSERT_TRUE(untilPlayable()) << state();
  }
};

TEST_F(StoryLinesTest, AtEachStepOfTheStoryTheThingsSayWhatIsTrueThen) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  for (const StoryLines& s : STORY_LINES) {
    SCOPED_TRACE(s.step);
    enter(s.location, s.globals);
    if (HasFatalFailure()) return;
    carry(s.carried);
    ASSERT_TRUE(untilPlayable()) << state();
    for (const Answer& a : s.answers) {
      SCOPED_TRACE(std::string(a.object) + " " + a.how);
      forgetLines();
      ASSERT_TRUE(answerFrom(a)) << state();
      ASSERT_TRUE(untilPlayable()) << state();
      EXPECT_TRUE(said(a.line)) << "said: " << linesNoted();
    }
    if (s.greeting) talkToZarin(s);
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------
// Every thing answers
// ---------------------------------------------------------------------------

// A walking character where the story leaves it.
struct StandingAt {
  const char* object;
  float x, y;
  const char* direction;
};

// A state of the hall or the archive, with what the player carries (Tamsel's
// or, while she plays, Zarin's); each item is used on every thing there.
struct AnswerState {
  const char* name;
  const char* location;
  Globals globals;
  std::vector<const char*> carried;
  std::vector<StandingAt> standing;
};

const AnswerState ANSWER_STATES[] = {
    {"the hall at the start", HALL, {{"gallery_intro_done", 1}}, {"sardine_tin", "pencil", "blank_label"}, {}},
    {"the tin opened", HALL, {{"tin_taken", 1}, {"knows_opener", 2}}, {"open_sardines"}, {}},
    {"the key on the cushion", HALL, {{"pim_moved", 1}, {"pim_fed", 1}, {"key_visible", 1}}, {}, {}},
    {"the key in hand", HALL, {{"key_visible", 0}}, {"archive_key"}, {}},
    // Tamsel waits where their talk left her.
    {"Zarin playing", HALL, {{"archive_open", 1}, {"tablet_read", 1}, {"map_marked", 1}, {"current_player", 1}},
     {"oilcan"}, {{"tamsel", 3080, 950, "e"}}},
    {"the dark archive", ARCHIVE, {{"current_player", 0}, {"archive_visited", 1}}, {"telegram"}, {}},
    {"the matches in the drawer", ARCHIVE, {{"drawer_open", 1}, {"matches_state", 1}}, {}, {}},
    {"the matches in hand", ARCHIVE, {{"drawer_open", 0}, {"matches_state", 2}}, {"matches"}, {}},
    // The telegram read (before, the telegraph opens its close-up and cipher).
    {"the lit archive", ARCHIVE, {{"archive_lit", 1}, {"telegram_solved", 1}, {"telegram_read", 1}},
     {"telegram", "pencil"}, {}},
};

// Globals that scripts use as scratch and counters: changing them is no answer.
bool scratchGlobal(const std::string& name) {
  static const char* const SCRATCH[] = {"result", "scene_count", "look_count", "click_count", "use_count",
                                        "tamsel_idle_counter", "zarin_idle_counter", "quip", "thunder_roll",
                                        "pim_mood", "tmp", "zarin_fidget"};
  for (const char* scratch : SCRATCH)
    if (name == scratch) return true;
  return false;
}

class EveryThingAnswers : public HallStory {
 protected:
  struct Snapshot {
    std::map<std::string, int32_t> globals;
    std::vector<std::pair<std::string, std::string>> items;  // owner, item
    std::string location;
  };

  static Snapshot now() {
    Snapshot snapshot;
    for (const auto& [name, var] : g_globalVars->all())
      if (!scratchGlobal(name)) snapshot.globals[name] = var.value;
    // The carried items, less the phones and their contacts (which stay).
    for (int i = 0; i < MAX_inv_items; ++i) {
      const InventoryItem& item = g_inventory->item(0, i);
      if (item.present && item.name.find("phone") == std::string::npos)
        snapshot.items.emplace_back(item.owner, item.name);
    }
    std::sort(snapshot.items.begin(), snapshot.items.end());
    snapshot.location = g_location->name();
    return snapshot;
  }

  // The location entered with the globals (the archive with the hall to go
  // back to), its characters where the state puts them.
  void enterPlace(const AnswerState& state, const Globals& globals) {
    g_game->m_pushedLocations.clear();
    if (std::string(state.location) == ARCHIVE) g_game->m_pushedLocations.push_back(HALL);
    enter(state.location, globals);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(untilPlayable()) << this->state();
    for (const StandingAt& at : state.standing)
      static_cast<Mega*>(g_location->findObject(at.object))->setPositionAndDirection(at.x, at.y, at.direction);
    step();
  }

  // The state entered afresh: its globals, the player's items, the location.
  void enterState(const AnswerState& state, const Snapshot& first) {
    for (const auto& [name, value] : first.globals) g_globalVars->setGVar(name.c_str(), value);
    for (const auto& [owner, item] : now().items) g_inventory->removeItem(owner.c_str(), item.c_str());
    for (const auto& [owner, item] : first.items) g_inventory->addItem(owner.c_str(), item.c_str(), INV_TYPE_OBJECT, false);
    enterPlace(state, {});
  }

  // A line was said (any noted key with a text), or the story moved on.
  bool answered(const Snapshot& before) {
    for (const std::string& key : lines())
      if (TextTable::has(key.c_str())) return true;
    const Snapshot after = now();
    return after.globals != before.globals || after.items != before.items || after.location != before.location;
  }

  // The things the player can point at: live, with a live hotspot, not the player.
  static std::vector<std::string> things() {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
      const GameObject& object = g_location->slot(static_cast<int>(i));
      if (object.m_live && object.m_hotspotLive && object.m_name != g_game->m_activePlayerName)
        names.push_back(object.m_name);
    }
    return names;
  }

  // One try on one thing: "look", "click" or an item used on it. Empty when it
  // answered, otherwise what went wrong.
  std::string tryOn(const std::string& thing, const std::string& how, const AnswerState& state, const Snapshot& first) {
    const Snapshot before = now();
    forgetLines();
    bool done = how == "look" || how == "click" ? clickObject(thing.c_str(), how == "look")
                                                : openInventory() && useOn(how.c_str(), thing.c_str());
    if (!done) {
      // The item goes back into the satchel, as a press on nothing puts it.
      if (g_ui->m_mode == UI_MODE_ITEM_CARRIED) {
        g_inventory->releaseItem();
        g_ui->m_mode = UI_MODE_WAIT_RELEASE;
      }
      untilPlayable();
      return "could not be tried";
    }
    stepUntil([this] { return menuOpen() || (g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn &&
                                             g_ui->m_mode == UI_MODE_PLAY && !g_screenEffects->inEffect()); });
    if (menuOpen()) clickEntry(BACK_SUBJECT);  // a conversation: its greeting is the answer
    if (!untilPlayable()) return "does not end: " + this->state();
    const bool ok = answered(before);
    const Snapshot after = now();
    if (after.globals != first.globals || after.items != first.items || after.location != state.location) {
      enterState(state, first);
      if (HasFatalFailure()) return "the state could not be entered again";
    }
    return ok ? "" : "no line and nothing done";
  }
};

TEST_F(EveryThingAnswers, EveryThingInTheHallAndTheArchiveAnswersEveryUse) {
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  for (const AnswerState& s : ANSWER_STATES) {
    SCOPED_TRACE(s.name);
    enterPlace(s, s.globals);
    if (HasFatalFailure()) return;
    for (const auto& [owner, item] : now().items) g_inventory->removeItem(owner.c_str(), item.c_str());
    for (const char* item : s.carried) g_inventory->addItem(g_game->m_activePlayerName.c_str(), item, INV_TYPE_OBJECT, false);
    ASSERT_TRUE(untilPlayable()) << state();
    const Snapshot first = now();
    std::vector<std::string> hows = {"look", "click"};
    hows.insert(hows.end(), s.carried.begin(), s.carried.end());
    for (const std::string& thing : things())
      for (const std::string& how : hows) {
        const std::string problem = tryOn(thing, how, s, first);
        if (HasFatalFailure()) return;
        EXPECT_EQ(problem, "") << thing << " (" << how << ")";
      }
  }
}

}  // namespace
}  // namespace kz8test
