// The script functions for sound, music, movies and the game's flow, by
// family: effects at once or queued on an object, music with and without a
// fade, the end of the game and its fade, movies that load or not, the
// prologue and the autosave. Calls go through the function table's handlers
// (count checks included), the scene-only "end_game" through a running scene.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/music_player.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "support/fake_game_services.h"
#include "system/movie_player.h"
#include "ui/flow_functions.h"
#include "ui_fixture.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const FLOW_OBJECTS =
    "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>plain</object>";

const char* const FLOW_SCRIPTS =
    ".script \"quit\"\n.scene\n    call end_game\n    end\n"
    ".script \"ending\"\n.scene\n    call end_game \"credits\"\n    end\n";

// What the game music was asked to do.
struct MusicCall {
  std::string what;  // "play path" or "stop"
  float volume = 0.0f;
  bool loop = false;
  float fade = 0.0f;
};
std::vector<MusicCall> s_music;

class RecordingMusic : public MusicPlayer {
 public:
  bool init() override { return true; }
  bool play(const char* path, float volume, bool loop, float fadeSeconds) override {
    s_music.push_back({std::string("play ") + path, volume, loop, fadeSeconds});
    m_playing = true;
    return true;
  }
  bool stop(float fadeSeconds) override {
    s_music.push_back({"stop", 0.0f, false, fadeSeconds});
    m_playing = false;
    return true;
  }
  bool update(float dt) override { return true; }
  void setVolume(float volume) override {}
  void setMasterVolume(float volume) override {}
  bool isPlaying() override { return m_playing; }
  void pause() override {}
  void resume() override {}

 private:
  bool m_playing = false;
};

// A movie that loads when its name is "yes"; the mode loop would run it. As
// the real player, it cannot load a second movie before the first is unloaded.
class NamedMovie : public MoviePlayer {
 public:
  bool load(const char* name) override {
    if (loaded) kz8_fatal("a movie is loaded already");
    return loaded = std::string(name) == "yes";
  }
  void unload() override { loaded = false; }
  bool loaded = false;
};

using Param = std::variant<int, const char*>;

class FlowFunctions : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("plain", "<hotspot x=\"600\" y=\"450\" type=\"cogs\"/>");
    setLocation(FLOW_OBJECTS, FLOW_SCRIPTS);
    start();
    s_music.clear();
    // The fixture's sound has no music players: one that records takes their place.
    delete g_audioManager;
    m_driver = new RecordingAudioDriver();
    g_audioManager = new AudioManager(m_driver, new RecordingMusic(), nullptr);
    kz8_install_flow_functions();
    kz8_install_game_functions();  // "prologue" is the game's own
    frames(2);
    takeSounds();
  }

  // Calls the function as a logic script would, with the table's checks.
  int call(const char* name, const std::vector<Param>& params) {
    std::vector<int32_t> ints;
    std::vector<const char*> strings;
    for (const Param& p : params) {
      ints.push_back(std::holds_alternative<int>(p) ? std::get<int>(p) : 0);
      strings.push_back(std::holds_alternative<const char*>(p) ? std::get<const char*>(p) : "");
    }
    int row = kz8_script_function_row(name);
    EXPECT_GE(row, 0) << name;
    return g_scriptFunctions[row].handler(static_cast<unsigned>(params.size()), ints.data(), strings.data());
  }

  void runScene(const char* scene) {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(scene), false));
    frames(2, 34);
  }

  std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (const PlayedSound& s : takeSounds()) names.push_back(s.name + "@" + std::to_string(s.channel));
    return names;
  }
};

TEST_F(FlowFunctions, PlaySfxPlaysAtOnceOrWhenTheObjectsQueueReachesIt) {
  const int at1 = g_audioManager->mapSfxChannel(1), at2 = g_audioManager->mapSfxChannel(2);
  EXPECT_EQ(call("play_sfx", {1, "UI_interact", 50}), 0);  // three parameters: nothing
  EXPECT_TRUE(soundNames().empty());

  EXPECT_EQ(call("play_sfx", {1, "UI_floor_click", 80, 1}), 0);
  EXPECT_EQ(soundNames(), std::vector<std::string>{"UI_floor_click@" + std::to_string(at1)});
  EXPECT_EQ(g_audioManager->channelSound(at1), "UI_floor_click");
  EXPECT_TRUE(g_audioManager->channelLoop(at1));
  EXPECT_FLOAT_EQ(g_audioManager->channelVolume(at1), 0.8f);

  EXPECT_EQ(call("play_sfx", {"plain", 2, "UI_menu_click", 40, 0}), 0);
  EXPECT_TRUE(soundNames().empty());  // queued
  frames(3, 34);
  EXPECT_EQ(soundNames(), std::vector<std::string>{"UI_menu_click@" + std::to_string(at2)});

  EXPECT_EXIT(call("play_sfx", {"nobody", 2, "UI_menu_click", 40, 0}), testing::ExitedWithCode(1),
              rx("can't find object [nobody] in #play_sfx"));
}

TEST_F(FlowFunctions, StopSfxStopsAtOnceOrWhenTheObjectsQueueReachesIt) {
  const int at3 = g_audioManager->mapSfxChannel(3), at4 = g_audioManager->mapSfxChannel(4);
  call("play_sfx", {3, "UI_interact", 50, 1});
  call("play_sfx", {4, "UI_interact", 50, 1});
  EXPECT_EQ(call("stop_sfx", {3}), 0);
  EXPECT_EQ(g_audioManager->channelSound(at3), "");
  EXPECT_EQ(call("stop_sfx", {"plain", 4}), 0);
  EXPECT_EQ(g_audioManager->channelSound(at4), "UI_interact");
  frames(3, 34);
  EXPECT_EQ(g_audioManager->channelSound(at4), "");

  EXPECT_EXIT(call("stop_sfx", {"nobody", 4}), testing::ExitedWithCode(1),
              rx("can't find object [nobody] in #stop_sfx"));
  EXPECT_EXIT(call("stop_sfx", {}), testing::ExitedWithCode(1), rx("#stop_sfx wrong param count"));
}

TEST_F(FlowFunctions, MusicStartsAndStopsWithAndWithoutAFade) {
  EXPECT_EQ(call("play_music", {"theme", 60, 1}), 0);
  EXPECT_EQ(call("play_music", {"storm", 30, 0, 1500}), 0);
  EXPECT_EQ(call("stop_music", {}), 0);
  EXPECT_EQ(call("stop_music", {250}), 0);
  ASSERT_EQ(s_music.size(), 4u);
  EXPECT_EQ(s_music[0].what, "play audio/music/theme.ogg");
  EXPECT_FLOAT_EQ(s_music[0].volume, 0.6f);
  EXPECT_TRUE(s_music[0].loop);
  EXPECT_FLOAT_EQ(s_music[0].fade, 0.0f);
  EXPECT_EQ(s_music[1].what, "play audio/music/storm.ogg");
  EXPECT_FLOAT_EQ(s_music[1].volume, 0.3f);
  EXPECT_FALSE(s_music[1].loop);
  EXPECT_FLOAT_EQ(s_music[1].fade, 1.5f);
  EXPECT_EQ(s_music[2].what, "stop");
  EXPECT_FLOAT_EQ(s_music[2].fade, 0.0f);
  EXPECT_FLOAT_EQ(s_music[3].fade, 0.25f);

  EXPECT_EXIT(call("play_music", {"theme", 60}), testing::ExitedWithCode(1),
              rx("#play_music wrong parameter count 2 - 3 or 4"));
}

TEST_F(FlowFunctions, EndGamePushesItsModeOnceAndFadesEveryTime) {
  struct Row {
    const char* scene;
    int32_t mode;
  } rows[] = {{"quit", MODE_QUIT_GAME}, {"ending", MODE_END_GAME}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    while (g_modeStack->top > 1) g_modeStack->pop();
    g_screenEffects->start(FADE_UP, 0.0f);
    runScene(row.scene);
    EXPECT_EQ(g_modeStack->topMode(), row.mode);
    EXPECT_EQ(g_modeStack->top, 2);
    EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
    // Again with the mode already on top: not pushed twice, but the fade restarts.
    g_screenEffects->start(FADE_UP, 0.0f);
    runScene(row.scene);
    EXPECT_EQ(g_modeStack->top, 2);
    EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  }
}

TEST_F(FlowFunctions, PlayMovieEntersTheMovieModeOnlyWhenTheMovieLoads) {
  // The headless platform has no player: nothing is pushed, the script goes on.
  EXPECT_EQ(call("play_movie", {"yes"}), 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME);
  system().setMoviePlayer(new NamedMovie());
  EXPECT_EQ(call("play_movie", {"no"}), 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME);
  EXPECT_EQ(call("play_movie", {"yes"}), 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_MOVIE);
  system().setMoviePlayer(nullptr);
}

// The mode stack refuses the movie mode when it is full or already has it on
// top; the movie loaded for it was once left loaded, and the next play_movie
// stopped the engine.
TEST_F(FlowFunctions, AMovieWhoseModeIsRefusedIsUnloadedAgain) {
  auto* movie = new NamedMovie();
  system().setMoviePlayer(movie);
  const ModeStack before = *g_modeStack;
  while (g_modeStack->top < MAX_MODES - 1) g_modeStack->push(g_modeStack->top % 2 ? MODE_MENU : MODE_GAME);
  EXPECT_FALSE(kz8_play_movie("yes"));
  EXPECT_FALSE(movie->loaded);
  EXPECT_NE(g_modeStack->topMode(), MODE_MOVIE);
  *g_modeStack = before;

  g_modeStack->push(MODE_MOVIE);
  EXPECT_FALSE(kz8_play_movie("yes")) << "the movie mode is on top already";
  EXPECT_FALSE(movie->loaded);
  g_modeStack->pop();
  EXPECT_EQ(call("play_movie", {"yes"}), 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_MOVIE);
  EXPECT_TRUE(movie->loaded);
  system().setMoviePlayer(nullptr);
}

TEST_F(FlowFunctions, PrologueShowsTheMessageForTheTimeOfItsKey) {
  EXPECT_EQ(call("prologue", {"abc"}), 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE);
  // 2 x (40 ms per character of the key + 600 ms) = 1.44 s.
  EXPECT_TRUE(g_game->renderMessage(1.43f));
  EXPECT_FALSE(g_game->renderMessage(0.02f));
}

TEST_F(FlowFunctions, AutoSaveAsksTheGameForAnAutosave) {
  FakeGameServices game;
  EXPECT_EQ(call("auto_save", {}), 0);
  EXPECT_EQ(game.calls, std::vector<std::string>{"autosave"});
  EXPECT_EXIT(call("auto_save", {1}), testing::ExitedWithCode(1),
              rx("#auto_save wrong parameter count 1, should be 0"));
}

}  // namespace
}  // namespace kz8test
