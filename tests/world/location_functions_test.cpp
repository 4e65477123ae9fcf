// The location, camera, light and screen-effect script functions, called from
// scenes in fixture locations: location changes and who carries them, the
// return, the fades, the camera's follow, look-at, zoom and locks, lights and
// shadow maps, the walk grid, background layers, alignment, the drops of
// lifted objects with and without an interface, and every message.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hash.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "location_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "world/action_kind.h"
#include "world/camera.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/location_functions.h"
#include "support/fake_world_events.h"

namespace kz8test {
namespace {

// The interface, once a test installs it: a fake that records what reaches it
// and answers from its fields (nothing lifted until a test says so). Before
// that the game answers, without an interface.
std::unique_ptr<FakeWorldEvents> s_ui;

// Gives the game an interface that exists, through the fake in s_ui. SetUp resets it, so a test
// has none until it calls this.
void installInterface() {
  s_ui = std::make_unique<FakeWorldEvents>();
  s_ui->ui.exists = true;
}

// The "noop" script heads both the globals script and each location's script, after the function
// table line.
const char* const NOOP_LOGIC = R"(
.script "noop"
.logic
    end
)";

// Locations with and without a player, and the objects that carry a location
// change without one.
struct Place {
  const char* name;
  const char* objects;
};
// Only yard gets a player, through the element makeWorld adds. Attic and cellar have voiceovers
// but no player, loft has neither (so box in slot zero carries a change there), and void has no
// objects at all.
const Place PLACES[] = {
    {"yard", "tamsel pim box tamsel_voiceover"},
    {"attic", "pim zarin_voiceover tamsel_voiceover"},
    {"cellar", "pim zarin_voiceover"},
    {"loft", "box pim"},
    {"void", ""},
};

class LocationFunctions : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The scene manager exists before the scene and location functions are installed, and no
    // interface is left over from an earlier test.
    g_sceneManager = new SceneManager();
    kz8_install_scene_functions();
    kz8_install_location_functions();
    s_ui.reset();
  }

  void TearDown() override {
    s_ui.reset();
    // The location goes while the scene manager it cancels still exists.
    delete g_game;
    g_game = nullptr;
    delete g_location;
    g_location = nullptr;
    delete g_sceneManager;
    g_sceneManager = nullptr;
    // The function table ends at the first row without a handler; each row's effect is cleared so
    // effects one test set do not reach the next.
    for (int row = 0; g_scriptFunctions[row].handler; row++)
      kz8_set_script_effect(g_scriptFunctions[row].name, nullptr);
    WorldTest::TearDown();
  }

  // Every place gets the scenes "c0", "c1", ...: one call each, then
  // $steps := 1, which shows whether the call let the scene go on.
  void makeWorld(const std::vector<std::string>& calls, const std::string& extraElements = "") {
    // Globals beside the fixture's own; slot0 to slot4, box_now and the last_dropped pair are the
    // ones the zone drops set.
    addGlobals(
        "tamsel_idle_counter zarin_idle_counter scene_count last_dropped_x last_dropped_y box_original box_now slot0 "
        "slot1 slot2 slot3 slot4");
    addGlobalsScript(std::string(".funct table\n") + NOOP_LOGIC);
    std::string kasm = std::string(".funct table\n") + NOOP_LOGIC;
    // Scene i becomes .script "c<i>", .scene, the call, set $steps = 1, end. So calls {"call
    // fade_up"} makes one scene c0 that fades up and then sets steps.
    for (size_t i = 0; i < calls.size(); ++i)
      kasm += ".script \"c" + std::to_string(i) + "\"\n.scene\n    " + calls[i] + "\n    set $steps = 1\n    end\n";
    // Only yard gets the player element and extraElements, such as the zones or background layers
    // a test passes.
    for (const Place& place : PLACES) {
      std::string elements = place.name == std::string("yard")
                                 ? "<active-player-name>tamsel</active-player-name>" + extraElements
                                 : std::string();
      std::string names = place.objects;
      // Splits the object list on single spaces; an empty list, as void's, adds nothing.
      for (size_t at = 0; at < names.size();) {
        size_t end = names.find(' ', at);
        if (end == std::string::npos) end = names.size();
        std::string object = names.substr(at, end - at);
        addObject(place.name, object);
        elements += "<object>" + object + "</object>";
        at = end + 1;
      }
      // Every place gets the same script, so scene c<i> is the same call whichever place is
      // entered.
      addLocation(place.name, elements, kasm);
    }
    // The world starts with a game in yard, before any interface is installed.
    mount();
    startGame();
    enter("yard");
  }

  // Starts scene "c<i>" as the interface would and runs one logic step.
  void run(size_t i) {
    const std::string name = "c" + std::to_string(i);
    // steps goes back to 0, so a 1 afterwards shows the scene got past its call within this step.
    g_globalVars->setGVar("steps", 0);
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(name.c_str()), false)) << name;
    step();
  }
  void step() { g_location->update(LOGIC_STEP_SECONDS); }

  GameObject& object(const char* name) {
    GameObject* found = g_location->findObject(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  // The index of the named object among the location's objects, or -1 when none has that name.
  int32_t slotOf(const char* name) {
    for (uint32_t i = 0; i < g_location->objectCount(); ++i)
      if (g_location->giveObject(static_cast<int>(i))->m_name == name) return static_cast<int32_t>(i);
    return -1;
  }
  int32_t global(const char* name) { return g_globalVars->getGVar(name); }
  Camera& camera() { return g_location->m_camera; }
  // The first scene runner, the one each test's single scene runs on.
  SceneRunner& runner() { return g_sceneManager->runner(0); }
};

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

struct MessageCase {
  // Entry i of MESSAGES runs scene c<i>, which is why each message names [c<i>]: the table's order
  // must match those names.
  const char* place;
  const char* call;
  const char* message;  // the whole error line after "ERROR: "
};

// clang-format off
const MessageCase MESSAGES[] = {
    {"yard", "call camera_follow \"ghost\"", "in SCRIPT [c0] #camera_follow[] invalid object parameter 0 = ghost"},
    {"loft", "call camera_follow", "in SCRIPT [c1] #camera_follow[] no player object"},
    {"yard", "call camera_look_at \"ghost\"", "in SCRIPT [c2] #camera_look_at[] unknown object 'ghost' for parameter 0"},
    {"yard", "call camera_look_at \"ghost\" \"LINEAR\" 100", "in SCRIPT [c3] #camera_look_at[] unknown object 'ghost' for parameter 0"},
    {"yard", "call camera_look_at \"pim\" \"SLOW\" 100",
     "in SCRIPT [c4] #camera_look_at[] failed to parse curve parameter 1, expected one of: LINEAR, EASE_IN, EASE_OUT, EASE_IN_AND_OUT."},
    {"yard", "call camera_look_at 1 2 \"linear\" 100",
     "in SCRIPT [c5] #camera_look_at[] failed to parse curve parameter 2, expected one of: LINEAR, EASE_IN, EASE_OUT, EASE_IN_AND_OUT."},
    {"yard", "call camera_zoom 50 \"FAST\" 100",
     "in SCRIPT [c6] #camera_zoom[] failed to parse curve parameter 1, expected one of: LINEAR, EASE_IN, EASE_OUT, EASE_IN_AND_OUT."},
    {"yard", "call camera_lock \"X_MIDDLE\"",
     "in SCRIPT [c7] #camera_lock[] failed to parse mode parameter 0 (X_MIDDLE), expected one of: X_NONE, X_LEFT, X_RIGHT, X_CENTRE, X_COORD, X_OBJECT, Y_NONE, Y_TOP, Y_BOTTOM, Y_CENTRE, Y_COORD, Y_OBJECT"},
    {"yard", "call camera_lock \"X_LEFT\" 5", "in SCRIPT [c8] #camera_lock[] unexpected parameter 1 for mode = X_LEFT"},
    {"yard", "call camera_lock \"Y_COORD\"", "in SCRIPT [c9] #camera_lock[] missing coord/object parameter 1 for mode = Y_COORD"},
    {"yard", "call camera_lock \"Y_OBJECT\" \"ghost\"", "in SCRIPT [c10] #camera_lock[] unknown object 'ghost' for parameter 1"},
    {"yard", "call standard_scene_zoom \"ghost\"", "in SCRIPT [c11] can't find object [ghost] in #standard_scene_zoom\n"},
    {"yard", "call mega_scene_zoom \"ghost\"", "in SCRIPT [c12] can't find object [ghost] in #mega_scene_zoom\n"},
    {"loft", "call fade_down", "in SCRIPT [c13] #fade_down can't location a player object!"},
    {"loft", "call fade_up", "in SCRIPT [c14] #fade_up can't location a player object!"},
    {"void", "call change_location \"hall\"", "in SCRIPT [c15] can't any find viable object [hall] in #change_location\n"},
    {"void", "call change_location_no_return \"hall\"",
     "in SCRIPT [c16] can't any find viable object [hall] in #change_location_no_return\n"},
    {"yard", "call lift_zone_drop", "in SCRIPT [c17] #lift_zone_drop cant find carried object - this is a major calamity!"},
    {"yard", "call map_zone_drop", "in SCRIPT [c18] #map_zone_drop cant find carried object - this is a major calamity!"},
    {"yard", "call light_switch 0 \"on\"", "in SCRIPT [c19] #light_switch light index 0 outside 1 to 4"},
    {"yard", "call light_switch 5 \"on\"", "in SCRIPT [c20] #light_switch light index 5 outside 1 to 4"},
    {"yard", "call return_location", "in SCRIPT [c21] #return_location has no location to return to"},
    {"loft", "call scene_zoom_release", "Location::givePlayerObject says no player object in this location! :O"},
    {"yard", "call background_layer_exchange \"sky\" \"night\"", "functionBackgroundExchange[sky night] couldn't find layer to exchange"},
};
// clang-format on

TEST_F(LocationFunctions, EachFunctionNamesWhatItCannotFindOrRead) {
  // The scenes are built from the table in order, so the scene index is the table index.
  std::vector<std::string> calls;
  for (const MessageCase& c : MESSAGES) calls.push_back(c.call);
  makeWorld(calls);
  installInterface();  // answering that nothing is lifted
  for (size_t i = 0; i < std::size(MESSAGES); ++i) {
    const MessageCase& c = MESSAGES[i];
    SCOPED_TRACE(c.call);
    // Each case enters its own place: loft has no player and void no objects, which the player and
    // carrier messages need.
    enter(c.place);
    // The death test runs the scene in a child process, so one case's exit leaves this process's
    // world as it was for the next case.
    EXPECT_EXIT(run(i), ::testing::ExitedWithCode(1), "ERROR: " + rx(std::string(c.message) + "\n"));
  }
}

// ---------------------------------------------------------------------------
// Location changes
// ---------------------------------------------------------------------------

TEST_F(LocationFunctions, OnABlackScreenTheChangeIsMadeAtOnceAndTheSceneGoesOn) {
  makeWorld({"call change_location \"hall\"", "call change_location_no_return \"hall\""});
  for (bool withReturn : {true, false}) {
    SCOPED_TRACE(withReturn);
    // The first pass changes these, so both passes start from a game in yard with nothing pushed
    // and no change pending.
    g_game->m_pushedLocations.clear();
    g_game->m_changePending = false;
    g_game->m_locationName = "yard";
    // With the screen already black the change is made at once: the scene goes on, only the
    // with-return call pushes yard, and the player gets no new action.
    g_screenEffects->start(FADE_BLACK, 0.0f);
    run(withReturn ? 0 : 1);
    EXPECT_EQ(global("steps"), 1);
    EXPECT_TRUE(g_game->m_changePending);
    EXPECT_EQ(g_game->m_locationName, "hall");
    EXPECT_EQ(g_game->m_pushedLocations, withReturn ? std::vector<std::string>{"yard"} : std::vector<std::string>{});
    EXPECT_EQ(object("tamsel").m_actionCount, 1u);
  }
}

TEST_F(LocationFunctions, TheChangeGoesOnThePlayerElseAVoiceoverElseSlotZero) {
  makeWorld({"call change_location \"hall\"", "call change_location_no_return \"hall\""});
  struct Case {
    const char* place;
    const char* carrier;
  };
  const Case cases[] = {
      {"yard", "tamsel"}, {"attic", "tamsel_voiceover"}, {"cellar", "zarin_voiceover"}, {"loft", "box"}};
  for (const Case& c : cases) {
    for (bool withReturn : {true, false}) {
      SCOPED_TRACE(std::string(c.place) + (withReturn ? " with return" : " without return"));
      enter(c.place);
      g_game->m_changePending = false;
      // The scene waits a very long SCENE_WAIT_TIME while the carrier holds the change as its
      // second action. The carrier is the player in yard, a voiceover in attic and cellar, and
      // box, the object in slot zero, in loft.
      run(withReturn ? 0 : 1);
      EXPECT_EQ(global("steps"), 0);  // the scene waits for the change
      EXPECT_EQ(runner().m_state, SCENE_WAIT_TIME);
      EXPECT_GT(runner().m_waitTime, 99000.0f);
      GameObject& carrier = object(c.carrier);
      ASSERT_EQ(carrier.m_actionCount, 2u);
      const GameObjectAction& action = carrier.m_actions[1];
      EXPECT_EQ(action.kind, withReturn ? ACTION_CHANGE_LOCATION : ACTION_CHANGE_LOCATION_NO_RETURN);
      ASSERT_EQ(action.numStrings, 1);
      EXPECT_EQ(action.strings[0], "hall");
      EXPECT_FALSE(g_game->m_changePending);  // the carrier changes once the screen is black
      // Cancelling the waiting scene lets the next case start a scene of its own.
      g_sceneManager->cancelAll();
    }
  }
}

TEST_F(LocationFunctions, ChangeLocationHidesTheButtonsWhileTheInventoryIsToReopen) {
  makeWorld({"call change_location \"hall\"", "call change_location_no_return \"hall\""});
  struct Case {
    bool interface;
    bool reopen;
    size_t call;
    int32_t filter;
  };
  // With an interface that will reopen the inventory, a change with return sets the button filter
  // to 1 and one without return keeps 5. Without reopening, or without an interface, the filter
  // becomes 0.
  const Case cases[] = {
      {false, false, 0, 0},  // no interface: nothing to reopen
      {true, false, 0, 0},
      {true, true, 0, 1},
      {true, true, 1, 5},    // without return the filter stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.interface << c.reopen << c.call);
    enter("yard");
    // Each case starts with no interface and installs one only when the case has it.
    s_ui.reset();
    if (c.interface) {
      installInterface();
      s_ui->ui.reopenInventory = c.reopen;
    }
    g_game->m_buttonFilter = 5;
    run(c.call);
    EXPECT_EQ(g_game->m_buttonFilter, c.filter);
    g_sceneManager->cancelAll();
  }
}

TEST_F(LocationFunctions, ReturnLocationDropsTheCountedEntriesThenFadesBack) {
  makeWorld({"call return_location", "call return_location 1"});
  installInterface();
  for (size_t call : {0u, 1u}) {
    SCOPED_TRACE(call);
    enter("yard");
    g_screenEffects->start(FADE_CLEAR, 0.0f);
    g_game->m_changePending = false;
    // With no count, the last entry (gallery) is taken and hall stays pushed. With a count of 1
    // one more is dropped, so hall is taken and nothing stays.
    g_game->m_pushedLocations = {"hall", "gallery"};
    s_ui->events.clear();
    run(call);
    // The call turns input off once and starts a fade down, and the scene waits.
    EXPECT_EQ(s_ui->count("inputOff"), 1);
    EXPECT_EQ(global("steps"), 0);
    EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
    // Finishing the fade and two steps let the change reach the game.
    g_screenEffects->update(1.0f);
    step();
    step();
    EXPECT_TRUE(g_game->m_changePending);
    EXPECT_EQ(g_game->m_locationName, call == 0 ? "gallery" : "hall");
    EXPECT_EQ(g_game->m_pushedLocations.size(), call == 0 ? 1u : 0u);
    g_sceneManager->cancelAll();
  }
}

// ---------------------------------------------------------------------------
// Fades
// ---------------------------------------------------------------------------

TEST_F(LocationFunctions, AFadeQueuesItsWaitAndAHoldOnThePlayerAndTheSceneWaitsForIt) {
  makeWorld({"call fade_down 1000", "call fade_down", "call fade_up"});
  struct Case {
    size_t call;
    int from;        // the fader's state before
    float seconds;   // the fade's length
    int kind;        // what the player waits for
    int to;          // the fader's state at the end
  };
  // fade_down 1000 lasts 1 second and the calls without a length 0.5 seconds; down waits for
  // black, up waits for the fade's end.
  const Case cases[] = {
      {0, FADE_CLEAR, 1.0f, ACTION_WAIT_FOR_BLACK, ScreenEffects::STATE_BLACK},
      {1, FADE_CLEAR, 0.5f, ACTION_WAIT_FOR_BLACK, ScreenEffects::STATE_BLACK},
      {2, FADE_BLACK, 0.5f, ACTION_WAIT_FOR_FADE_END, ScreenEffects::STATE_CLEAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    enter("yard");
    g_screenEffects->start(c.from, 0.0f);
    run(c.call);
    GameObject& player = object("tamsel");
    ASSERT_EQ(player.m_actionCount, 3u);
    EXPECT_EQ(player.m_actions[1].kind, c.kind);
    EXPECT_EQ(player.m_actions[2].kind, ACTION_HOLD);
    EXPECT_EQ(runner().m_state, SCENE_WAIT_OBJECT);
    // The scene waits on the player by its name's hash, with a wait far longer than any fade.
    EXPECT_EQ(runner().m_waitObject, static_cast<int32_t>(kz8_hash("tamsel")));
    EXPECT_GT(runner().m_waitTime, 999000.0f);
    // Not done a little before its time, done after it.
    g_screenEffects->update(c.seconds - 0.05f);
    step();
    step();
    EXPECT_EQ(global("steps"), 0);
    g_screenEffects->update(0.1f);
    EXPECT_EQ(g_screenEffects->state(), c.to);
    step();
    step();
    EXPECT_EQ(global("steps"), 1);
  }
}

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------

TEST_F(LocationFunctions, CameraFunctionsFollowLookAndZoom) {
  struct Case {
    const char* call;
    std::function<void(Camera&, GameObject& pim, GameObject& player)> check;
  };
  // Rates are per second: a 500 ms look gives 2, 250 ms gives 4, and a 1000 ms zoom gives 1. Zoom
  // takes percent, so 50 sets 0.5 at once, while 200 with a curve leaves m_zoom at 0 and tweens
  // towards 2.
  const Case cases[] = {
      {"call camera_follow \"pim\"",
       [](Camera& c, GameObject& pim, GameObject&) {
         EXPECT_EQ(c.m_mode, CAMERA_FOLLOW);
         EXPECT_EQ(c.m_object, &pim);
       }},
      {"call camera_follow",
       [](Camera& c, GameObject&, GameObject& player) {
         EXPECT_EQ(c.m_mode, CAMERA_FOLLOW);
         EXPECT_EQ(c.m_object, &player);
       }},
      {"call camera_look_at \"pim\"",
       [](Camera& c, GameObject& pim, GameObject&) {
         EXPECT_EQ(c.m_mode, CAMERA_LOOK_AT);
         EXPECT_EQ(c.m_object, &pim);
         EXPECT_FALSE(c.m_lookAtTween.active);
       }},
      {"call camera_look_at \"pim\" \"EASE_OUT\" 500",
       [](Camera& c, GameObject& pim, GameObject&) {
         EXPECT_EQ(c.m_object, &pim);
         EXPECT_TRUE(c.m_lookAtTween.active);
         EXPECT_EQ(c.m_lookAtTween.curve, CAMERA_EASE_OUT);
         EXPECT_FLOAT_EQ(c.m_lookAtTween.rate, 2.0f);
       }},
      {"call camera_look_at 700 300",
       [](Camera& c, GameObject&, GameObject&) {
         EXPECT_EQ(c.m_mode, CAMERA_LOOK_AT);
         EXPECT_EQ(c.m_object, nullptr);
         EXPECT_FLOAT_EQ(c.m_lookAtPointX, 700.0f);
         EXPECT_FLOAT_EQ(c.m_lookAtPointY, 300.0f);
         EXPECT_FALSE(c.m_lookAtTween.active);
       }},
      {"call camera_look_at 700 300 \"EASE_IN_AND_OUT\" 250",
       [](Camera& c, GameObject&, GameObject&) {
         EXPECT_FLOAT_EQ(c.m_lookAtPointX, 700.0f);
         EXPECT_EQ(c.m_lookAtTween.curve, CAMERA_EASE_IN_AND_OUT);
         EXPECT_FLOAT_EQ(c.m_lookAtTween.rate, 4.0f);
       }},
      {"call camera_zoom 50",
       [](Camera& c, GameObject&, GameObject&) {
         EXPECT_FLOAT_EQ(c.m_zoom, 0.5f);
         EXPECT_FALSE(c.m_zoomTween.active);
       }},
      {"call camera_zoom 200 \"EASE_IN\" 1000",
       [](Camera& c, GameObject&, GameObject&) {
         EXPECT_FLOAT_EQ(c.m_zoom, 0.0f);
         EXPECT_FLOAT_EQ(c.m_zoomEnd, 2.0f);
         EXPECT_EQ(c.m_zoomTween.curve, CAMERA_EASE_IN);
         EXPECT_FLOAT_EQ(c.m_zoomTween.rate, 1.0f);
       }},
      {"call standard_scene_zoom",
       [](Camera& c, GameObject&, GameObject&) {
         // The scene zooms tween to 0.12 at rate 0.25, four seconds; release tweens back to 0 at
         // 0.125, eight seconds, and follows the player again.
         EXPECT_FLOAT_EQ(c.m_zoomEnd, 0.12f);
         EXPECT_EQ(c.m_zoomTween.curve, CAMERA_EASE_IN);
         EXPECT_FLOAT_EQ(c.m_zoomTween.rate, 0.25f);
         EXPECT_EQ(c.m_object, nullptr);  // still looking at the point
       }},
      {"call mega_scene_zoom \"pim\"",
       [](Camera& c, GameObject& pim, GameObject&) {
         EXPECT_FLOAT_EQ(c.m_zoomEnd, 0.12f);
         EXPECT_EQ(c.m_mode, CAMERA_LOOK_AT);
         EXPECT_EQ(c.m_object, &pim);
         EXPECT_EQ(c.m_lookAtTween.curve, CAMERA_LINEAR);
         EXPECT_FLOAT_EQ(c.m_lookAtTween.rate, 0.25f);
       }},
      {"call scene_zoom_release",
       [](Camera& c, GameObject&, GameObject& player) {
         EXPECT_FLOAT_EQ(c.m_zoomEnd, 0.0f);
         EXPECT_EQ(c.m_zoomTween.curve, CAMERA_EASE_IN_AND_OUT);
         EXPECT_FLOAT_EQ(c.m_zoomTween.rate, 0.125f);
         EXPECT_EQ(c.m_mode, CAMERA_FOLLOW);
         EXPECT_EQ(c.m_object, &player);
       }},
  };
  std::vector<std::string> calls;
  for (const Case& c : cases) calls.push_back(c.call);
  makeWorld(calls);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].call);
    enter("yard");
    // From a look at nothing in particular, unzoomed.
    camera().setRange(2560.0f, 1440.0f);
    camera().lookAtPoint(100.0f, 100.0f, CAMERA_LINEAR, 0);
    run(i);
    EXPECT_EQ(global("steps"), 1);
    cases[i].check(camera(), object("pim"), object("tamsel"));
  }
}

TEST_F(LocationFunctions, CameraLockPutsOneAxisAtItsAnchorInScreenUnits) {
  struct Case {
    const char* call;
    bool horizontal;
    int32_t lockMode;
    float position;
  };
  // A background of 2560 x 1440 pixels on a 1280 x 720 screen: x from 0 to
  // -1280 (centre 640), y from 0 to -720 (centre 360). World to screen: half
  // size, shifted by (10, 20). pim stands at world (2000, 1200).
  const Case cases[] = {
      {"call camera_lock \"X_LEFT\"", true, SCROLL_LOCK_START, 0.0f},
      {"call camera_lock \"X_RIGHT\"", true, SCROLL_LOCK_END, -1280.0f},
      {"call camera_lock \"X_CENTRE\"", true, SCROLL_LOCK_CENTRE, -640.0f},
      {"call camera_lock \"X_COORD\" 1500", true, SCROLL_LOCK_COORD, 640.0f - 760.0f},
      {"call camera_lock \"X_OBJECT\" \"pim\"", true, SCROLL_LOCK_COORD, 640.0f - 1010.0f},
      {"call camera_lock \"X_NONE\"", true, SCROLL_LOCK_NONE, -300.0f},
      {"call camera_lock \"Y_TOP\"", false, SCROLL_LOCK_START, 0.0f},
      {"call camera_lock \"Y_BOTTOM\"", false, SCROLL_LOCK_END, -720.0f},
      {"call camera_lock \"Y_CENTRE\"", false, SCROLL_LOCK_CENTRE, -360.0f},
      {"call camera_lock \"Y_COORD\" 1000", false, SCROLL_LOCK_COORD, 360.0f - 520.0f},
      {"call camera_lock \"Y_OBJECT\" \"pim\"", false, SCROLL_LOCK_COORD, 360.0f - 620.0f},
  };
  // For the table: X_COORD 1500 maps to 1500 x 0.5 + 10 = 760 on screen, and the axis goes to 640
  // - 760 = -120. Pim's 2000 gives 1010 and -370, Y_COORD 1000 gives 520 and -160, and pim's 1200
  // gives 620 and -260.
  std::vector<std::string> calls;
  for (const Case& c : cases) calls.push_back(c.call);
  makeWorld(calls);
  // The world-to-screen transform of the table's numbers, in force for the whole loop.
  ScopedScreenTransform transform(0.5f, 0.5f, 10.0f, 20.0f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.call);
    enter("yard");
    object("pim").m_hotspot = WorldPoint{2000.0f, 1200.0f};
    camera().setRange(2560.0f, 1440.0f);
    camera().m_x.jumpTo(-300.0f);
    camera().m_y.jumpTo(-200.0f);
    // X starts locked, so the X_NONE case shows the lock being lifted while the position stays at
    // -300.
    camera().m_x.lockMode = SCROLL_LOCK_COORD;  // X_NONE unlocks
    run(i);
    EXPECT_EQ(global("steps"), 1);
    const ScrollAxis& locked = c.horizontal ? camera().m_x : camera().m_y;
    const ScrollAxis& other = c.horizontal ? camera().m_y : camera().m_x;
    EXPECT_EQ(locked.lockMode, c.lockMode);
    EXPECT_FLOAT_EQ(locked.position, c.position);
    // The other axis keeps its starting position.
    EXPECT_FLOAT_EQ(other.position, c.horizontal ? -200.0f : -300.0f);
  }
}

// ---------------------------------------------------------------------------
// Lights and shadow maps
// ---------------------------------------------------------------------------

TEST_F(LocationFunctions, OnlyTheStateOnSwitchesALightOn) {
  struct Case {
    const char* call;
    int light;  // 0-based
    bool before;
    bool after;
  };
  const Case cases[] = {
      {"call light_switch 1 \"on\"", 0, false, true},
      {"call light_switch 2 \"off\"", 1, true, false},
      {"call light_switch 3 \"On\"", 2, true, false},
      {"call light_switch 4 \"ON\"", 3, true, false},
      {"call light_switch 4 \"lit\"", 3, true, false},
  };
  // Only the exact lowercase "on" switches a light on; "On", "ON" and any other word switch it
  // off. The script counts lights from 1, m_lights from 0.
  std::vector<std::string> calls;
  for (const Case& c : cases) calls.push_back(c.call);
  makeWorld(calls);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.call);
    enter("yard");
    // Every other light is set opposite to the chosen one's starting state, so a change to any of
    // them would show.
    for (Light& light : g_location->m_lights) light.m_on = !c.before;
    g_location->m_lights[c.light].m_on = c.before;
    run(i);
    EXPECT_EQ(global("steps"), 1);
    for (int l = 0; l < MAX_lights; ++l)
      EXPECT_EQ(g_location->m_lights[l].m_on, l == c.light ? c.after : !c.before) << l;
  }
}

TEST_F(LocationFunctions, FourParametersReplaceTheShadowMapFromTheLocationsFolder) {
  // A 4 x 2 map in yard's graphics folder; shadowmap_none is never written.
  addShadowMap("location/yard/shadowmap_lit", 4, 2, {0, 255, 0, 255, 255, 0, 255, 0});
  makeWorld({"call light_switch 1 \"on\" \"shadowmap_lit\" 40", "call light_switch 1 \"off\" \"shadowmap_lit\" 0",
             "call light_switch 1 \"on\" \"shadowmap_none\" 40"});
  run(0);
  // map refers to the location's member, so later checks see what each call left.
  const ShadowMap& map = g_location->m_shadowMap;
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(map.width(), 4);
  EXPECT_EQ(map.height(), 2);
  // The last parameter is percent: 40 gives alpha 0.4.
  EXPECT_FLOAT_EQ(map.alpha(), 0.4f);
  EXPECT_TRUE(g_location->m_lights[0].m_on);
  run(1);  // alpha 0 only clears
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(g_location->m_lights[0].m_on);
  // A map is loaded again first, so the missing one is seen to remove it.
  run(0);
  run(2);  // a map that is missing leaves none
  EXPECT_TRUE(map.empty());
}

// ---------------------------------------------------------------------------
// Walk grid, backgrounds and alignment
// ---------------------------------------------------------------------------

TEST_F(LocationFunctions, GridFunctionsBlockAndFreeACellAndStopTheScriptForTheStep) {
  makeWorld({"call block_grid 2 3", "call unblock_grid 2 3"});
  g_location->m_router.init(0.0f, 8, 1280.0f);
  run(0);
  EXPECT_TRUE(g_location->m_router.isBlocked(2, 3));
  // Blocking (2, 3) leaves (3, 2) free, so the two coordinates are not swapped.
  EXPECT_FALSE(g_location->m_router.isBlocked(3, 2));
  // The call stops the script for this step; steps is set on the next one.
  EXPECT_EQ(global("steps"), 0);
  step();
  EXPECT_EQ(global("steps"), 1);
  run(1);
  EXPECT_FALSE(g_location->m_router.isBlocked(2, 3));
}

TEST_F(LocationFunctions, ABackgroundLayerTakesAnotherImage) {
  // Only the first layer gets a picture; far_night has none, and the exchange still records its
  // name.
  addPicture("location/yard/near", 32, 18, Colour{1, 2, 3, 255});
  makeWorld({"call background_layer_exchange \"far\" \"far_night\""},
            "<background>near</background><background>far</background>");
  run(0);
  EXPECT_EQ(g_location->m_backgroundLayers[0], "near");
  EXPECT_EQ(g_location->m_backgroundLayers[1], "far_night");
  EXPECT_EQ(global("steps"), 1);
}

TEST_F(LocationFunctions, CheckAllAlignedLeavesItsAnswerInResult) {
  makeWorld({"call check_all_aligned"});
  struct Case {
    bool lift;        // pim and box are lift objects
    float boxOffset;  // box's offset x; pim's is 40
    int32_t result;
  };
  // Objects that are not lift objects give 0. Lift objects with offsets 40 and 40, or 40 and 40.5,
  // count as aligned; 40 and 42 do not.
  const Case cases[] = {{false, 40.0f, 0}, {true, 40.0f, 1}, {true, 40.5f, 1}, {true, 42.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lift << " " << c.boxOffset);
    // result starts at 7, so each case shows the call wrote 0 or 1 itself.
    g_globalVars->setGVar("result", 7);
    for (const char* name : {"pim", "box"}) object(name).m_hotspotType = c.lift ? HOTSPOT_TYPE_LIFT : 12;
    object("pim").m_positionOffset = WorldPoint{40.0f, 0.0f};
    object("box").m_positionOffset = WorldPoint{c.boxOffset, 0.0f};
    run(0);
    EXPECT_EQ(global("result"), c.result);
  }
}

// ---------------------------------------------------------------------------
// Lifted objects
// ---------------------------------------------------------------------------

const std::vector<std::string> DROPS = {"call lift_drop", "call lift_drop 300 200", "call lift_zone_drop \"slot\"",
                                        "call map_zone_drop"};

// A lift zone of five 100-pixel columns along the top, a map zone of 4 x 4
// cells of 50 pixels at (100, 300).
const char* const ZONES =
    "<lift-zone x=\"0\" y=\"0\" size=\"100\" width=\"500\" height=\"100\"/>"
    "<map-zone x=\"100\" y=\"300\" size=\"50\" width=\"4\" height=\"4\"/>";

TEST_F(LocationFunctions, WithoutAnInterfaceTheDropsDoNothing) {
  // Scene i runs DROPS[i]: a plain drop, a drop at a screen point, a lift-zone drop with the
  // prefix "slot", and a map-zone drop.
  makeWorld(DROPS, ZONES);
  // The game answers for the interface it has not made: the location was
  // entered without a location change.
  GameObject& box = object("box");
  box.m_positionOffset = WorldPoint{7.0f, 8.0f};
  for (size_t i = 0; i < DROPS.size(); ++i) {
    SCOPED_TRACE(DROPS[i]);
    run(i);
    EXPECT_EQ(global("steps"), 1);
    EXPECT_FLOAT_EQ(box.m_positionOffset.x, 7.0f);
    EXPECT_FLOAT_EQ(box.m_positionOffset.y, 8.0f);
  }
  // No drop set a slot or box_now, and no map cell is taken.
  EXPECT_EQ(global("slot0") + global("slot1") + global("slot2") + global("box_now"), 0);
  EXPECT_FALSE(g_location->isMapZoneCellTaken(1, 1));
}

TEST_F(LocationFunctions, PlacingWithNothingLiftedDoesNothing) {
  makeWorld(DROPS, ZONES);
  installInterface();  // answering that nothing is lifted
  GameObject& box = object("box");
  box.m_positionOffset = WorldPoint{7.0f, 8.0f};
  // The drop at (300, 200), with nothing lifted, leaves box where it was.
  run(1);
  EXPECT_EQ(global("steps"), 1);
  EXPECT_FLOAT_EQ(box.m_positionOffset.x, 7.0f);
  EXPECT_FLOAT_EQ(box.m_positionOffset.y, 8.0f);
}

TEST_F(LocationFunctions, DropsMoveTheObjectTheInterfaceHasLifted) {
  makeWorld(DROPS, ZONES);
  installInterface();
  GameObject& box = object("box");
  // The interface reports box's slot as lifted.
  s_ui->liftedSlot = slotOf("box");

  // The drop without a point is passed to the interface.
  run(0);
  EXPECT_EQ(s_ui->count("dropLiftedObject"), 1);

  {
    ScopedScreenTransform transform(0.5f, 0.5f, 10.0f, 20.0f);
    run(1);
    // Screen (300, 200), taken back through the half scale and the (10, 20) shift, gives world
    // (580, 360).
    EXPECT_FLOAT_EQ(box.m_positionOffset.x, (300.0f - 10.0f) / 0.5f);
    EXPECT_FLOAT_EQ(box.m_positionOffset.y, (200.0f - 20.0f) / 0.5f);
  }

  // Gripped 30 pixels right of its hotspot (0, 0), dropped with the pointer at
  // 320: the object lands in column 2, which the prefix marks taken.
  s_ui->drag = LiftDrag{320.0f, 50.0f, 30.0f, 0.0f, 0.0f, 0.0f};
  // 320 less the 30-pixel grip is 290, in column 2 (200 to 299). Box lands at that column's x of
  // 200, slot2 becomes 1 and box_now becomes 2.
  run(2);
  EXPECT_EQ(global("slot2"), 1);
  EXPECT_EQ(global("box_now"), 2);
  EXPECT_FLOAT_EQ(box.m_positionOffset.x, 200.0f);

  // The pointer at (230, 380) picks cell (2, 1) of the map zone.
  s_ui->drag = LiftDrag{230.0f, 380.0f, 30.0f, 0.0f, 0.0f, 0.0f};
  // (230 - 100) / 50 = 2.6 and (380 - 300) / 50 = 1.6 give cell (2, 1), whose numbers land in
  // last_dropped_x and last_dropped_y.
  run(3);
  EXPECT_TRUE(g_location->isMapZoneCellTaken(2, 1));
  EXPECT_EQ(global("last_dropped_x"), 2);
  EXPECT_EQ(global("last_dropped_y"), 1);
}

}  // namespace
}  // namespace kz8test
