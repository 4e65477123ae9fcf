// Fixtures of the object and action-queue tests: a small game world in process
// (headless System, graphics caches, fader, settings, a Game with its globals
// script, and the location "test") built from a staging folder of object
// definitions, polygons, kasm scripts assembled by the data tool and packed
// animations made by `kz8-data anim stream`.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/scene_manager.h"
#include "support/services/process_services.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "world/mega.h"

namespace kz8test {

constexpr const char* LOCATION = "test";

// One frame of a built stream: an opaque rectangle on a canvas, whose top-left
// pixel is the drawing position.
struct FrameRect {
  int x = 0, y = 0, w = 1, h = 1;
};
struct FrameEvent {
  int frame = 0;
  int id = 0;
};

// A "STRM" file with one entry of these frames and events, built once per
// process per name; answers its path.
std::string buildStream(const std::string& name, const std::vector<FrameRect>& frames,
                        const std::vector<FrameEvent>& events = {});
// n frames, frame i a (10 + i) x 10 rectangle at (i, 2 i).
std::vector<FrameRect> plainFrames(int n);

// Queues an action of this kind on the object, with its int and string arguments.
void queue(GameObject& object, int kind, std::vector<int> ints = {}, std::vector<std::string> strings = {});

// The events of the shared "globals/events.xml".
constexpr int EVENT_A = 3;
constexpr int EVENT_B = 4;
constexpr int EVENT_C = 5;
constexpr int EVENT_D = 6;

// The globals every world defines (all 0): ticks, gticks, inits, flag, other.
class ObjectWorld {
 public:
  ObjectWorld();
  ~ObjectWorld();
  ObjectWorld(const ObjectWorld&) = delete;
  ObjectWorld& operator=(const ObjectWorld&) = delete;

  // --- Before start ---
  void add(const std::string& path, const std::string& text);
  // "locations/test/<object>.xml" holding <object-definition>body</object-definition>.
  void addDefinition(const std::string& object, const std::string& body);
  void addPolygon(const std::string& name, const std::vector<std::pair<int, int>>& points);
  // Assembled into "locations/test/compiled.kessa" (and the globals script).
  void setLocationScript(const std::string& kasm);
  void setGlobalsScript(const std::string& kasm);
  // The stream as the animation "<name>" of the location "test".
  void addAnimation(const std::string& name, const std::string& streamPath);

  // Packs and mounts the data, makes the engine's services (those a test has
  // not made itself, such as an audio manager of its own) and the Game, and
  // loads the location "test" whose description holds descriptionBody.
  void start(const std::string& descriptionBody = "");
  // start with one <object> element per name.
  void startWithObjects(const std::vector<std::string>& objects, const std::string& more = "");

  // --- Running ---
  Mega& object(const std::string& name);
  // A slot set up by hand from its definition (not counted by the location).
  Mega& setUpSlot(int slot, const std::string& name);
  // Logic steps as the game runs them: the location, then the step counter.
  void step(int n = 1);
  int global(const char* name) const;
  kz8test::HeadlessSystem& system() { return *m_system; }

 private:
  kz8test::TempDir m_dir;
  std::unique_ptr<kz8test::HeadlessSystem> m_system;
  std::unique_ptr<kz8test::ProcessServices> m_services;
  bool m_started = false;
};

// A scene manager of its own (g_sceneManager while it lives; the world's
// comes back after) with one scene of the location script started: an object
// given an action while the manager steps its runner becomes held by that
// runner. The world's script host gives the scene functions the scene
// context, and the object functions are installed.
class SceneRun {
 public:
  explicit SceneRun(const char* scene);
  ~SceneRun();
  SceneRun(const SceneRun&) = delete;
  SceneRun& operator=(const SceneRun&) = delete;

  // One update of the manager alone (no object steps).
  void step();
  bool holds(const char* name) const;

 private:
  SceneManager m_scenes;
  SceneManager* m_previous;
};


}  // namespace kz8test
