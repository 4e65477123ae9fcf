// The location core: objects loaded into the 64 slots, the audio objects after
// them, the player object, lookups by name and hash, the current object, the
// description's game elements, sound cues, the logic step and destruction.
#include <gtest/gtest.h>

#include "core/hash.h"
#include "engine/game.h"
#include "location_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "world/game_object.h"
#include "world/host_queries.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/object_functions.h"

namespace kz8test {
namespace {

// A location script with all three audio scripts: audio-init marks that it
// ran, music-poll counts its steps, audio-terminate marks the location's end.
const char* const AUDIO_SCRIPTS =
    ".funct table\n"
    ".script \"audio-init\"\n.logic\n    set $started = 1\n    end\n"
    ".script \"music-poll\"\n.logic\n    inc $ticks\n    restart\n"
    ".script \"audio-terminate\"\n.logic\n    set $terminated = 1\n    end\n";
const char* const MUSIC_POLL_ONLY = ".funct table\n.script \"music-poll\"\n.logic\n    restart\n";

// Fixture for the location tests: after the base setup it adds the globals and a globals script
// built from NOOP, so every test can mount and enter locations.
class LocationTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    addGlobals();
    addGlobalsScript(NOOP);
  }

  // Reads the names of the used slots in slot order, from 0 up to objectCount, so a named slot
  // past the count never appears in the result.
  std::vector<std::string> names(Location& location) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < location.objectCount(); ++i) out.push_back(location.giveObject(i)->m_name);
    return out;
  }
};

TEST_F(LocationTest, SixtyFourObjectsFillTheTableAndASixtyFifthIsFatal) {
  addLocation("full", objects("full", 64), NOOP);
  addLocation("over", objects("over", 65), NOOP);
  mount();
  // The counter is set to 99 first so that the zero checked after entering can only come from
  // loading the location.
  startGame().m_logicFrames = 99;

  Location& full = enter("full");
  ASSERT_EQ(full.objectCount(), 64u);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(full.giveObject(i)->m_name, "obj" + std::to_string(i));
    EXPECT_TRUE(full.giveObject(i)->m_live);
  }
  // Index 64 equals the count, so it is out of range and gives no object.
  EXPECT_EQ(full.giveObject(64), nullptr);
  EXPECT_EQ(g_game->m_logicFrames, 0) << "loading restarts the game's step counter";

  // The 65th object overflows the table; the message prints 64 twice.
  EXPECT_DEATH(enter("over"), rx(" Too many game objects 64 64!"));
}

// Audio objects take slots after the described objects, with audio-init before music-poll. They
// are added only when entering asks for them, and only for the scripts the location has.
TEST_F(LocationTest, TheAudioObjectsFollowTheDescribedOnesOnlyWhenAskedFor) {
  addLocation("both", objects("both", 2), AUDIO_SCRIPTS);
  addLocation("poll", objects("poll", 2), MUSIC_POLL_ONLY);
  addLocation("none", objects("none", 2), NOOP);
  mount();
  startGame();

  struct Case {
    const char* location;
    bool withAudioObjects;
    std::vector<std::string> slots;
  };
  const Case cases[] = {
      {"both", true, {"obj0", "obj1", "audio-init", "music-poll"}},
      {"both", false, {"obj0", "obj1"}},  // a restored game
      {"poll", true, {"obj0", "obj1", "music-poll"}},
      {"none", true, {"obj0", "obj1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.location) + (c.withAudioObjects ? " with" : " without") + " audio objects");
    // Clearing $started before each entry means a 1 can only come from this entry's audio-init.
    g_globalVars->setGVar("started", 0);
    Location& location = enter(c.location, c.withAudioObjects);
    EXPECT_EQ(names(location), c.slots);
    // Only the first case puts audio-init in slot 2. For example, "both" with audio objects has
    // four slots, slot 2 is "audio-init", so $started is expected to be 1; "poll" has music-poll
    // there instead, so it stays 0.
    bool hasInit = c.slots.size() > 2 && c.slots[2] == "audio-init";
    EXPECT_EQ(g_globalVars->getGVar("started"), hasInit ? 1 : 0) << "audio-init runs at once";
    if (hasInit) {
      // audio-init ends after its one run and is left not live; music-poll restarts and stays
      // live.
      EXPECT_FALSE(location.findObject("audio-init")->m_live);
      EXPECT_TRUE(location.findObject("music-poll")->m_live);
    }
  }

  // The music-poll object is stepped like any live object; audio-init is not.
  g_globalVars->setGVar("ticks", 0);
  // music-poll does inc $ticks then restart, so each of the two steps adds one, giving 2.
  // g_location is the location just entered, so both updates step the same one.
  enter("both").update(LOGIC_STEP_SECONDS);
  g_location->update(LOGIC_STEP_SECONDS);
  EXPECT_EQ(g_globalVars->getGVar("ticks"), 2);
}

// 62 described objects plus 2 audio objects exactly fill 64 slots. 63 plus 2 needs 65 and dies
// with the same message as a described overflow, because both kinds share the table.
TEST_F(LocationTest, TheAudioObjectsNeedFreeSlotsLikeAnyObject) {
  addLocation("fits", objects("fits", 62), AUDIO_SCRIPTS);
  addLocation("full", objects("full", 63), AUDIO_SCRIPTS);
  mount();
  startGame();
  EXPECT_EQ(enter("fits").objectCount(), 64u);
  EXPECT_DEATH(enter("full"), rx(" Too many game objects 64 64!"));
}

// Covers one player object, two objects with the player's name (fatal while entering) and none
// (entering works, the lookup is fatal).
TEST_F(LocationTest, TheActivePlayerIsFoundOnceAndOnlyOnce) {
  addLocation("one", "<active-player-name>tamsel</active-player-name><object>lamp</object><object>tamsel</object>",
              NOOP);
  addLocation("two", "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>tamsel</object>",
              NOOP);
  addLocation("nobody", "<object>lamp</object>", NOOP);
  addObject("one", "lamp");
  addObject("one", "tamsel");
  addObject("two", "tamsel");
  addObject("nobody", "lamp");
  mount();
  startGame();

  Location& one = enter("one");
  EXPECT_EQ(g_game->m_activePlayerName, "tamsel");
  // lamp is in slot 0, so the player is in slot 1; both lookups return that same object.
  EXPECT_EQ(one.givePlayerObject(), one.giveObject(1));
  EXPECT_EQ(one.givePlayer(), one.giveObject(1));

  EXPECT_DEATH(enter("two"), rx("More than one player object found!?"));

  // The name is set here rather than relying on the one left by entering "one", since "nobody"
  // names no player.
  g_game->m_activePlayerName = "tamsel";
  Location& nobody = enter("nobody");
  EXPECT_DEATH(nobody.givePlayerObject(), rx("Location::givePlayerObject says no player object in this location! :O"));
}

// Name, hash and host lookups all see only slots below the count. "Door" and "Lamp" differ from
// the loaded names only in case and still find nothing.
TEST_F(LocationTest, FindObjectIsCaseSensitiveAndSeesOnlyUsedSlots) {
  addLocation("room", "<object>door</object><object>lamp</object>", NOOP);
  addObject("room", "door");
  addObject("room", "lamp");
  mount();
  startGame();
  Location& room = enter("room");
  // A slot past the count that carries a name (as one left over would).
  room.slot(2).setName("ghost", "room");

  EXPECT_EQ(room.findObject("door"), room.giveObject(0));
  EXPECT_EQ(room.findObject("Door"), nullptr);
  EXPECT_EQ(room.findObject("lamp"), room.giveObject(1));
  EXPECT_EQ(room.findObject("ghost"), nullptr);
  // Hash lookup compares kz8_hash of the name, so the case change in "Lamp" gives no match.
  EXPECT_EQ(room.findObjectByHash(kz8_hash("lamp")), room.giveObject(1));
  EXPECT_EQ(room.findObjectByHash(kz8_hash("Lamp")), nullptr);
  EXPECT_EQ(room.findObjectByHash(kz8_hash("ghost")), nullptr);
  EXPECT_EQ(room.giveObject(2), nullptr);
  EXPECT_EQ(room.giveObject(-1), nullptr);
  // The host query agrees with findObject for a used slot and for a slot past the count.
  EXPECT_TRUE(kz8_host_object_exists("lamp"));
  EXPECT_FALSE(kz8_host_object_exists("ghost"));
}

// The current object is the script's own object while it steps and while it is
// set up; after the object loop (where the scene runners step) there is none,
// even with every slot in use.
TEST_F(LocationTest, TheCurrentObjectIsTheOneSteppedOrSetUpAndNoneOutside) {
  // Both scripts wait for an object that does not exist, which is fatal. The death message names
  // the current object and script, which shows which object was current when each ran.
  const std::string failing =
      ".funct table\n"
      ".script \"lamp-logic\"\n.logic\n    wait_for \"nobody\"\n    end\n"
      ".script \"clock-init\"\n.logic\n    wait_for \"nobody\"\n    end\n";
  addLocation("logic", "<object>door</object><object>lamp</object>", failing);
  addObject("logic", "door");
  addObject("logic", "lamp", "<logic-script>lamp-logic</logic-script>");
  addLocation("init", "<object>clock</object>", failing);
  addObject("init", "clock", "<init-script>clock-init</init-script>");
  addLocation("full", objects("full", 64), NOOP);
  addLocation("two", objects("two", 2), NOOP);
  mount();
  startGame();

  // The logic script runs only when the location steps, so update is needed. The init script in
  // the next check already runs while entering.
  EXPECT_DEATH(enter("logic").update(LOGIC_STEP_SECONDS),
               rx("OBJECT [lamp], SCRIPT [lamp-logic] SCENEWAITFOR can't find object [nobody]"));
  EXPECT_DEATH(enter("init"), rx("OBJECT [clock], SCRIPT [clock-init] SCENEWAITFOR"));

  // "two" leaves free slots and "full" has none. Each is entered fresh, stepped once, and then
  // checked for no current object.
  for (const char* name : {"two", "full"}) {
    Location& location = enter(name);
    location.update(LOGIC_STEP_SECONDS);
    EXPECT_EQ(location.giveCurrentObject(), nullptr) << name;
    EXPECT_STREQ(kz8_host_current_object_name(), "None") << name;
  }
}

// The setglobal comes first, so current_player is 1 when the contexts are read and only the second
// outer context applies. Inside it the steps="0" branch is taken, as the expected slots show,
// giving zarin. Comments, show-ui, music and unknown elements add no objects, so the slots are
// zarin then lamp.
TEST_F(LocationTest, ContextsSetGlobalsAndThePlayerNameAreReadInDocumentOrder) {
  const std::string description =
      "<!-- the player's location -->"
      "<setglobal global=\"current_player\" value=\"1\"/>"
      "<context global=\"current_player\" value=\"0\"><active-player-name>tamsel</active-player-name>"
      "<object>tamsel</object></context>"
      "<context global=\"current_player\" value=\"1\"><active-player-name>zarin</active-player-name>"
      "<context global=\"steps\" value=\"0\"><object>zarin</object></context>"
      "<context global=\"steps\" value=\"1\"><object>tamsel</object></context></context>"
      "<show-ui>yes</show-ui><music name=\"x\" looping=\"yes\"/><anything-else/>"
      "<object>lamp</object>";
  addLocation("hall", description, NOOP);
  addObject("hall", "tamsel");
  addObject("hall", "zarin");
  addObject("hall", "lamp");
  // Text outside any element is fatal, because each top-level node must be an element.
  addLocation("text", "<object>lamp</object>stray text", NOOP);
  addObject("text", "lamp");
  mount();
  startGame();

  Location& hall = enter("hall");
  EXPECT_EQ(g_globalVars->getGVar("current_player"), 1);
  EXPECT_EQ(g_game->m_activePlayerName, "zarin");
  EXPECT_EQ(names(hall), (std::vector<std::string>{"zarin", "lamp"}));
  EXPECT_EQ(hall.givePlayerObject(), hall.giveObject(0));

  // The parentheses are escaped because the death pattern is a regular expression.
  EXPECT_DEATH(enter("text"), "node->Type\\(\\) == KZ8::XMLNode::TINYXML_ELEMENT");
}

TEST_F(LocationTest, SoundCuesAndGroupsComeFromTheDescription) {
  // The event names used in the cues map to these ids: FOOTSTEP_LEFT is 1 and SFX_CHIME is 5.
  addEvents({{"FOOTSTEP_LEFT", 1}, {"SFX_CHIME", 5}});
  const std::string cues =
      "<object>clock</object>"
      "<sfx-group name=\"chimes\" type=\"sequential\"><sfx-group-item>a</sfx-group-item>"
      "<sfx-group-item>b</sfx-group-item></sfx-group>"
      "<sfx-group name=\"steps\" type=\"random\"><sfx-group-item>s</sfx-group-item></sfx-group>"
      "<sfx object=\"clock\" event=\"SFX_CHIME\" direction=\"both\" channel=\"2\" volume=\"45\" group=\"chimes\"/>"
      "<sfx object=\"clock\" event=\"FOOTSTEP_LEFT\" direction=\"forward\" channel=\"3\" volume=\"80\" "
      "group=\"chimes\"/>"
      "<sfx object=\"clock\" event=\"SFX_CHIME\" direction=\"backward\" channel=\"1\" volume=\"70\" sfx=\"tock\"/>";
  addLocation("hall", cues, NOOP);
  addObject("hall", "clock");
  // This cue has neither a group nor a sfx attribute, which is fatal while entering.
  addLocation("bad", "<sfx object=\"clock\" event=\"SFX_CHIME\" direction=\"both\" channel=\"2\" volume=\"45\"/>",
              NOOP);
  mount();
  startGame();

  Location& hall = enter("hall");
  const std::vector<Cue>& list = hall.cueManager().cues();
  // Cues are kept in document order. The first is SFX_CHIME (id 5), which names a group. The third
  // names a sound, so isGroup is false and the sound is taken from its sfx attribute.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].objectKey, kz8_hash("clock"));
  EXPECT_EQ(list[0].eventId, 5);
  EXPECT_TRUE(list[0].isGroup);
  EXPECT_EQ(list[0].group, "chimes");
  EXPECT_EQ(list[0].channel, 2);
  EXPECT_EQ(list[0].volume, 45);
  EXPECT_FALSE(list[2].isGroup);
  EXPECT_EQ(list[2].sound, "tock");
  EXPECT_EQ(list[2].direction, CUE_BACKWARD);
  ASSERT_EQ(hall.cueManager().groups().size(), 2u);
  // Groups also keep document order: "chimes" is sequential, so random is false; "steps" is
  // random.
  EXPECT_FALSE(hall.cueManager().groups()[0].random);
  EXPECT_TRUE(hall.cueManager().groups()[1].random);

  // A footstep id goes to the footstep areas, never to a cue; a cue event
  // moves the sequential group on.
  GameObject* clock = hall.findObject("clock");
  // The value is saved before sending events so any change can be seen. The FOOTSTEP_LEFT cue also
  // names "chimes", yet id 1 leaves lastIndex unchanged, while id 5 moves it.
  const int32_t before = hall.cueManager().groups()[0].lastIndex;
  hall.handleAnimationEvent(1, clock, true);
  EXPECT_EQ(hall.cueManager().groups()[0].lastIndex, before);
  hall.handleAnimationEvent(5, clock, true);
  EXPECT_NE(hall.cueManager().groups()[0].lastIndex, before);

  EXPECT_DEATH(enter("bad"), rx("<sfx> element doesn't have a 'group' or 'sfx' attribute!"));
}

// The scene "watch" marks $result when, at its first step, both live objects
// of the step have counted, then waits a second of scene time.
const char* const WATCHED =
    ".funct table\n"
    ".script \"count\"\n.logic\n    inc $steps\n    restart\n"
    ".script \"watch\"\n.scene\n    if $steps == 2 else @early\n    inc $result\nearly:\n"
    "    call scene_time_wait 1000\n    end\n";

// b is not live, so only a and c count. This gives 2 steps by the time the scene runs in the first
// update and 4 after the second.
TEST_F(LocationTest, EachStepRunsTheLiveObjectsThenTheSceneRunners) {
  addLocation("room", "<object>a</object><object>b</object><object>c</object>", WATCHED);
  addObject("room", "a", "<logic-script>count</logic-script>");
  addObject("room", "b", "<logic-script>count</logic-script><live>no</live>");
  addObject("room", "c", "<logic-script>count</logic-script>");
  mount();
  startGame();
  // The scene functions are installed so the call to scene_time_wait in "watch" resolves.
  kz8_install_scene_functions();

  Location& room = enter("room");
  ASSERT_TRUE(g_sceneManager->addScene(room.scriptEngine()->getScript("watch"), false));
  room.update(LOGIC_STEP_SECONDS);
  EXPECT_EQ(g_globalVars->getGVar("result"), 1) << "the scene ran after both live objects";
  room.update(LOGIC_STEP_SECONDS);
  EXPECT_EQ(g_globalVars->getGVar("steps"), 4) << "two live objects, two steps";
  ASSERT_EQ(g_sceneManager->runnerCount(), 1);
  // The scene's first step sets a wait of 1000 ms, which is 1.0 s. The second update takes one
  // logic step off it, leaving 1.0 minus LOGIC_STEP_SECONDS.
  EXPECT_FLOAT_EQ(g_sceneManager->runner(0).m_waitTime, 1.0f - LOGIC_STEP_SECONDS) << "the runners step by the step";
}

// The scene "grab" gives "box" an action, so holds it, and stays; the
// terminate script marks $result when a scene still holds "box".
const char* const GRAB_THEN_TERMINATE =
    ".funct table\n"
    ".script \"grab\"\n.scene\n    call pause \"box\" 0\nstay:\n    quit\n    goto @stay\n"
    ".script \"audio-terminate\"\n.logic\n    if_object_in_scene \"box\" else @cancelled\n    set $result = 1\n"
    "cancelled:\n    set $terminated = 1\n    end\n";

// Deleting the location ends the scene runners before audio-terminate runs. As a result
// $terminated becomes 1 while $result stays 0.
TEST_F(LocationTest, DestructionCancelsTheScenesThenRunsAudioTerminate) {
  addLocation("hall", "<object>box</object>", GRAB_THEN_TERMINATE);
  addObject("hall", "box");
  mount();
  startGame();
  // The object functions are installed so the call to pause in "grab" resolves.
  kz8_install_object_functions();
  Location& hall = enter("hall");
  ASSERT_TRUE(g_sceneManager->addScene(hall.scriptEngine()->getScript("grab"), false));
  hall.update(LOGIC_STEP_SECONDS);
  // This confirms "box" is held before deletion, so a 0 in $result afterwards comes from the
  // scenes being cancelled.
  ASSERT_TRUE(kz8_scene_holds_object("box"));

  delete g_location;
  // The global is cleared after delete so no later code reaches the freed location through it.
  g_location = nullptr;
  EXPECT_EQ(g_globalVars->getGVar("terminated"), 1);
  EXPECT_EQ(g_globalVars->getGVar("result"), 0) << "no scene was left when audio-terminate ran";
  EXPECT_EQ(g_sceneManager->runnerCount(), 0);
}

}  // namespace
}  // namespace kz8test
