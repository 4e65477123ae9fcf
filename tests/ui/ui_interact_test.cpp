// What a click on an object starts: the lookup chain of each verb against the
// location's and the globals' scripts (the scene started, whether global, its
// sound and volume, the history event and the queued count), the fallbacks, and
// which objects the hover skips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "engine/game.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/player_history.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

// "door" has every script name; "bare" none; both at screen row 300.
const char* const INTERACT_OBJECTS =
    "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>door</object>"
    "<object>bare</object>";

// Pointer positions near the door's and bare's hotspots on screen; the telescope test relies on
// the door's x lying 230 px from the screen's centre.
constexpr int INTERACT_DOOR_X = 410, BARE_X = 610, INTERACT_ROW_Y = 300;

// Builds one script whose scene ends at once, so a lookup by that name succeeds and the run leaves
// no trace; scene("touch") gives .script "touch", then .scene and end on their own lines.
std::string scene(const std::string& name) { return ".script \"" + name + "\"\n.scene\n    end\n"; }

class UiInteract : public UiTest {
 protected:
  // Starts the world with the location scripts named.
  void world(const std::vector<std::string>& localScripts) {
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    // The door names a base for every verb (touch, gaze, give, snap), and the middle links of each
    // chain are built from these bases, so renaming one changes which chain rows can match.
    addObject("door",
              "<hotspot x=\"600\" y=\"450\" type=\"n\"/><click-script>touch</click-script>"
              "<look-script>gaze</look-script><carry-script>give</carry-script>"
              "<lift-drop-script>snap</lift-drop-script>");
    // With no script names, bare's action chain can only reach a "-tamsel" script or the globals'
    // fallback.
    addObject("bare", "<hotspot x=\"900\" y=\"450\" type=\"cogs\"/>");
    std::string kasm;
    // Each name becomes an empty scene in the location's script text; an empty list leaves only
    // the globals' fallbacks to answer.
    for (const std::string& name : localScripts) kasm += scene(name);
    setLocation(INTERACT_OBJECTS, kasm);
    // The objects and the location text must be in place before start, which loads them.
    start();
  }

  void hover(int x) { moveTo(x, INTERACT_ROW_Y); }
  // The player carries the item and holds it on the pointer, as a pick-up
  // from the inventory leaves it.
  void hold(const char* item) {
    // ASSERT_TRUE in a void helper ends only this helper on failure; the calling test goes on, so
    // a failed add also shows up as later failures.
    ASSERT_TRUE(g_inventory->addItem("tamsel", item, INV_TYPE_OBJECT, false));
    // Finds the item's index in row 0 of the inventory; a later match overwrites an earlier one,
    // and no match leaves m_heldIndex unchanged.
    for (int i = 0; i < MAX_inv_items; ++i)
      if (g_inventory->item(0, i).present && g_inventory->item(0, i).name == item) g_inventory->m_heldIndex = i;
    // With the item on the pointer the carry verb reads it, which gives names such as
    // carry-tamsel-door-key.
    g_inventory->m_heldState = HELD_ON_POINTER;
  }
};

struct ChainRow {
  int verb;
  std::vector<std::string> present;  // location scripts
  std::string started;               // "L:" or "G:" + name
};

const char* const HELD_ITEM = "key";

// Lets gtest print a failing row as its verb and expected scene instead of raw bytes.
void PrintTo(const ChainRow& row, std::ostream* out) { *out << "verb " << row.verb << " finds " << row.started; }

class UiChains : public UiInteract, public testing::WithParamInterface<ChainRow> {};

TEST_P(UiChains, TheFirstScriptFoundStarts) {
  const ChainRow& row = GetParam();
  world(row.present);
  // Every row holds the key, though only the carry verb's names use it.
  hold(HELD_ITEM);
  hover(INTERACT_DOOR_X);
  // A lift needs the drag mode and a lifted object; bare is lifted and the door is the target,
  // giving names such as lift-tamsel-door-bare and snap-tamsel-bare.
  if (row.verb == UI_VERB_LIFT) {
    // The lifted object is "bare", dropped on the door.
    ui().m_liftedObject = slotOf("bare");
    ui().m_mode = UI_MODE_LIFT_DRAG;
  }
  ui().interact(row.verb);
  EXPECT_EQ(scenes(), std::vector<std::string>({row.started}));
}

// Each row keeps the tail of a chain, so the first name left must win. Action:
// action-player-object, click-script-player, click-script, then the global
// default-interact-script-missing-player. Look has the same shape with look and gaze and the same
// fallback; its last row shows the action script is not used. Carry: carry-player-object-item,
// carry-player-object, give-player-item, give-player, give, then default-carry-fail-player. Lift:
// lift-player-target-lifted, snap-player-lifted, snap-player, snap, then default-lift-fail-player.
INSTANTIATE_TEST_SUITE_P(
    Verbs, UiChains,
    testing::Values(
        ChainRow{UI_VERB_ACTION, {"action-tamsel-door", "touch-tamsel", "touch"}, "L:action-tamsel-door"},
        ChainRow{UI_VERB_ACTION, {"touch-tamsel", "touch"}, "L:touch-tamsel"},
        // The bound click script is the location's script of the click-script name.
        ChainRow{UI_VERB_ACTION, {"touch"}, "L:touch"},
        ChainRow{UI_VERB_ACTION, {}, "G:default-interact-script-missing-tamsel"},
        ChainRow{UI_VERB_LOOK, {"look-tamsel-door", "gaze-tamsel", "gaze"}, "L:look-tamsel-door"},
        ChainRow{UI_VERB_LOOK, {"gaze-tamsel", "gaze"}, "L:gaze-tamsel"},
        ChainRow{UI_VERB_LOOK, {"gaze"}, "L:gaze"},
        ChainRow{UI_VERB_LOOK, {"action-tamsel-door"}, "G:default-interact-script-missing-tamsel"},
        ChainRow{UI_VERB_CARRY,
                 {"carry-tamsel-door-key", "carry-tamsel-door", "give-tamsel-key", "give-tamsel", "give"},
                 "L:carry-tamsel-door-key"},
        ChainRow{UI_VERB_CARRY, {"carry-tamsel-door", "give-tamsel-key", "give-tamsel", "give"}, "L:carry-tamsel-door"},
        ChainRow{UI_VERB_CARRY, {"give-tamsel-key", "give-tamsel", "give"}, "L:give-tamsel-key"},
        ChainRow{UI_VERB_CARRY, {"give-tamsel", "give"}, "L:give-tamsel"},
        ChainRow{UI_VERB_CARRY, {"give"}, "L:give"},
        ChainRow{UI_VERB_CARRY, {}, "G:default-carry-fail-tamsel"},
        ChainRow{UI_VERB_LIFT, {"lift-tamsel-door-bare", "snap-tamsel-bare", "snap-tamsel", "snap"},
                 "L:lift-tamsel-door-bare"},
        ChainRow{UI_VERB_LIFT, {"snap-tamsel-bare", "snap-tamsel", "snap"}, "L:snap-tamsel-bare"},
        ChainRow{UI_VERB_LIFT, {"snap-tamsel", "snap"}, "L:snap-tamsel"},
        ChainRow{UI_VERB_LIFT, {"snap"}, "L:snap"},
        ChainRow{UI_VERB_LIFT, {}, "G:default-lift-fail-tamsel"}));

TEST_F(UiInteract, EachVerbPlaysItsSoundRecordsItsEventAndQueuesItsCount) {
  world({"action-tamsel-door", "look-tamsel-door", "carry-tamsel-door", "snap"});
  hold(HELD_ITEM);
  struct Row {
    int verb;
    const char* sound;
    float volume;
    int event;  // -1 none
    std::string pendingKey;
  };
  // All four verbs play at 0.05 and only carry has another sound; lift records no event, and only
  // action and look check a count key, named verb-player-object-uitest.
  const Row rows[] = {
      {UI_VERB_ACTION, "UI_interact", 0.05f, UIM_ACTION, "action-tamsel-door-uitest"},
      {UI_VERB_LOOK, "UI_interact", 0.05f, UIM_LOOK, "look-tamsel-door-uitest"},
      {UI_VERB_CARRY, "UI_item_used_on_object", 0.05f, UIM_CARRY, ""},
      {UI_VERB_LIFT, "UI_interact", 0.05f, -1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.verb);
    // The rows share one world; cancelling clears the previous row's scene so it cannot hold the
    // door or the player for this one.
    g_sceneManager->cancelAll();
    hover(INTERACT_DOOR_X);
    if (row.verb == UI_VERB_LIFT) ui().m_liftedObject = slotOf("bare");
    // Earlier rows have already added events, so the count is compared with this snapshot.
    size_t events = g_playerHistory->events().size();
    takeSounds();
    ui().interact(row.verb);
    std::vector<PlayedSound> sounds = takeSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, row.sound);
    EXPECT_EQ(sounds[0].channel, UI_SFX_CHANNEL);
    // The expected gain is the row's volume scaled by the sfx volume, for example 0.05 ×
    // sfxVolume().
    EXPECT_FLOAT_EQ(sounds[0].gain, row.volume * g_audioManager->sfxVolume());
    if (row.event < 0) {
      EXPECT_EQ(g_playerHistory->events().size(), events);
    } else {
      ASSERT_EQ(g_playerHistory->events().size(), events + 1);
      EXPECT_EQ(g_playerHistory->events().back().type, row.event);
      EXPECT_EQ(g_playerHistory->events().back().first, "door");
      // Only carry records a second name, the held item.
      if (row.event == UIM_CARRY) { EXPECT_EQ(g_playerHistory->events().back().second, HELD_ITEM); }
    }
    // Committing shows what was queued: the interaction's count (and the scene's).
    g_speechHistory->commitPending();
    if (!row.pendingKey.empty()) { EXPECT_TRUE(g_speechHistory->has(row.pendingKey)); }
    // Restores the interface so this row's interaction does not affect the next row's hover and
    // interact.
    ui().enable();
  }
}

TEST_F(UiInteract, AnActionIsCountedEvenWhenOnlyTheFallbackAnswers) {
  world({});
  hover(BARE_X);
  ui().interact(UI_VERB_ACTION);
  EXPECT_EQ(scenes(), std::vector<std::string>({"G:default-interact-script-missing-tamsel"}));
  g_speechHistory->commitPending();
  // The count key still names bare, so an action is counted even when only the fallback answers.
  EXPECT_TRUE(g_speechHistory->has("action-tamsel-bare-uitest"));
  EXPECT_EQ(g_playerHistory->events().back().type, UIM_ACTION);
}

TEST_F(UiInteract, AnObjectWithoutAClickScriptAsksForDashAndThePlayer) {
  // Without a click-script name the base is empty, so the click-script-player link becomes
  // "-tamsel".
  world({"-tamsel"});
  hover(BARE_X);
  ui().interact(UI_VERB_ACTION);
  EXPECT_EQ(scenes(), std::vector<std::string>({"L:-tamsel"}));
}

TEST_F(UiInteract, AMissingFallbackIsFatal) {
  // The globals hold no default-interact-script-missing-tamsel, so the chain ends with nothing
  // found.
  setGlobalsScript(".funct table\n" + scene("something-else"));
  world({});
  hover(BARE_X);
  // EXPECT_EXIT runs the call in a child process; the fatal check must end it with code 1 and a
  // matching message.
  EXPECT_EXIT(ui().interact(UI_VERB_ACTION), testing::ExitedWithCode(1), rx("!scriptContext.isEmpty()"));
}

TEST_F(UiInteract, AnObjectAnotherSceneHoldsCannotBeClicked) {
  world({"hold"});
  hover(INTERACT_DOOR_X);
  // Starting the hold scene and adding the door to its runner makes the door belong to another
  // scene when it is clicked.
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("hold"), false);
  g_sceneManager->runner(0).addObject("door");
  EXPECT_EXIT(ui().interact(UI_VERB_ACTION), testing::ExitedWithCode(1),
              rx("clicked on door but this object is in another scene!?"));
}

TEST_F(UiInteract, TheClickedObjectIsAskedForByName) {
  world({});
  EXPECT_STREQ(ui().giveClickedObjectName(), "none");
  EXPECT_EXIT(ui().giveClickedObject(), testing::ExitedWithCode(1),
              rx("UI::giveClickedObject says no object selected"));
  ui().setClickedObject("bare");
  EXPECT_EQ(ui().m_clickedObject, slotOf("bare"));
  EXPECT_STREQ(ui().giveClickedObjectName(), "bare");
  // The name lookup is exact: "Bare" differs from "bare" only in case and is not found.
  EXPECT_EXIT(ui().setClickedObject("Bare"), testing::ExitedWithCode(1), rx("setClickedObject(Bare) can't find"));
}

TEST_F(UiInteract, AnInteractionStopsThePlayerAndClosesTheSpeechLoops) {
  world({"action-tamsel-door"});
  g_game->globalsScript()->setLoopDepth(3);
  g_location->scriptEngine()->setLoopDepth(2);
  GameObject& player = object("tamsel");
  // Pushing the route and stepping once makes it the current action, a player walking when the
  // click lands.
  player.pushAction(ACTION_ROUTE);
  player.nextAction();
  ASSERT_TRUE(player.isCurrentAction(ACTION_ROUTE));
  hover(INTERACT_DOOR_X);
  ui().interact(UI_VERB_ACTION);
  EXPECT_EQ(g_game->globalsScript()->loopDepth(), 0);
  EXPECT_EQ(g_location->scriptEngine()->loopDepth(), 0);
  EXPECT_TRUE(player.isCurrentAction(ACTION_STAND)) << "a walking player stops";
}

// ---------------------------------------------------------------------------
// What the hover skips
// ---------------------------------------------------------------------------

TEST_F(UiInteract, TheHoverSkipsObjectsThatCannotBeClicked) {
  addPolygon("poly_bare", {{800, 350}, {1000, 350}, {1000, 550}, {800, 550}});
  world({});
  struct Row {
    const char* what;
    void (*change)(GameObject& door);
    int mode;
    bool hovered;
  };
  const Row rows[] = {
      {"a plain door", [](GameObject&) {}, UI_MODE_PLAY, true},
      {"held by a scene", [](GameObject& d) { d.m_sceneHeld = true; }, UI_MODE_PLAY, false},
      {"not live", [](GameObject& d) { d.m_live = false; }, UI_MODE_PLAY, false},
      {"hotspot off", [](GameObject& d) { d.m_hotspotLive = false; }, UI_MODE_PLAY, false},
      {"a lift hotspot while lifting", [](GameObject& d) { d.m_hotspotType = HOTSPOT_TYPE_LIFT; }, UI_MODE_LIFT_DRAG,
       false},
      {"a lift hotspot in play", [](GameObject& d) { d.m_hotspotType = HOTSPOT_TYPE_LIFT; }, UI_MODE_PLAY, true},
  };
  for (const Row& row : rows) {
    // Each row changes the same door, so every flag is reset to the plain door first.
    GameObject& door = object("door");
    door.m_sceneHeld = false;
    door.m_live = true;
    door.m_hotspotLive = true;
    door.m_hotspotType = 3;
    row.change(door);
    // The mode is set before the hover because a lift hotspot is skipped only while lifting.
    ui().m_mode = row.mode;
    hover(INTERACT_DOOR_X);
    EXPECT_EQ(ui().m_hoveredObject == slotOf("door"), row.hovered) << row.what;
    ui().m_mode = UI_MODE_PLAY;
  }
}

TEST_F(UiInteract, APolygonIsHoveredAnywhereInside) {
  addPolygon("poly_bare", {{800, 300}, {1400, 300}, {1400, 600}, {800, 600}});
  // The objects are added here instead of through world() so bare can take the polygon as its
  // hotspot.
  addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
  addObject("door", "<hotspot x=\"600\" y=\"450\" type=\"n\"/>");
  addObject("bare", "<hotspot x=\"900\" y=\"450\" type=\"cogs\"/><hotspot-poly name=\"poly_bare\"/>");
  setLocation(INTERACT_OBJECTS, "");
  start();
  // (1350, 580) in world units is inside the 800 to 1400 by 300 to 600 polygon but far from bare's
  // point at (900, 450); x 1450 below lies past the right edge.
  moveTo(sx(1350), sy(580));  // far from the hotspot point, inside the polygon
  EXPECT_EQ(ui().m_hoveredObject, slotOf("bare"));
  EXPECT_EQ(ui().m_hoveredType, 12);
  moveTo(sx(1450), sy(580));
  EXPECT_EQ(ui().m_hoveredObject, NO_OBJECT);
}

TEST_F(UiInteract, TheTelescopeHoversOnlyInsideItsCircle) {
  world({});
  g_game->m_telescopeMode = true;
  hover(INTERACT_DOOR_X);  // the door is 230 px from the screen's centre
  EXPECT_EQ(ui().m_hoveredObject, NO_OBJECT);
  g_game->m_telescopeMode = false;
  // With the telescope off the same point hovers the door, so only the circle excluded it.
  hover(INTERACT_DOOR_X);
  EXPECT_EQ(ui().m_hoveredObject, slotOf("door"));
}

}  // namespace
}  // namespace kz8test
