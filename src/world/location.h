// A location: one painted scene of the game with up to 64 object slots, its own
// compiled script, its sound cues and (as they arrive) its layers, lights,
// shadow map, walk areas, footsteps, scale lines, router grid, walk points,
// drop zones and camera. Exactly one exists while a game runs, reached through
// g_location and owned by the Game. A location is constructed empty, made
// g_location, and only then loaded from "locations/<name>/<name>.xml", because
// the loading code (object definitions, the audio objects) reaches it through
// g_location. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xml.h"
#include "script/script_context.h"
#include "world/camera.h"
#include "world/cue_manager.h"
#include "world/light.h"
#include "world/router.h"
#include "world/shadow_map.h"
#include "world/walk_areas.h"

class GameObject;
class KessaScript;
class Mega;
class Target;

// --- Limits ------------------------------------------------------------------

constexpr int MAX_GAME_OBJECTS = 64;
constexpr int MAX_background_layers = 6;
constexpr int MAX_foreground_layers = 4;
constexpr int MAX_lights = 4;
constexpr int MAX_SCALE_LINES = 8;
constexpr int MAX_ZONE_SIZE = 1024;   // map-zone cells
constexpr int MAX_LIFT_CELLS = 1024;  // cell words of a lift zone

// Animation event ids with a meaning of their own: the two footsteps and the
// five shuffles play from the footstep areas, every other id from the cues.
constexpr int32_t EVENT_FOOTSTEP_1 = 1;
constexpr int32_t EVENT_FOOTSTEP_2 = 2;
constexpr int32_t EVENT_FOOTSTEP_SHUFFLE_1 = 19;
constexpr int32_t EVENT_FOOTSTEP_SHUFFLE_5 = 23;

constexpr const char* AUDIO_INIT_SCRIPT = "audio-init";
constexpr const char* MUSIC_POLL_SCRIPT = "music-poll";
constexpr const char* AUDIO_TERMINATE_SCRIPT = "audio-terminate";
constexpr const char* LOCATION_NAME_KEY_PREFIX = "location_name_";
constexpr const char* DEFAULT_LIGHT_MASK = "lightmask";

// --- Types -------------------------------------------------------------------

// One scale line (the "scaling" element): scale = slope x y + intercept.
struct LocationScale {
  float x1 = 0.0f, y1 = 0.0f;  // first point (x always 0)
  float x2 = 0.0f, y2 = 0.0f;  // second point
  float s1 = 0.0f, s2 = 0.0f;  // scales at the two points
  float slope = 0.0f;
  float intercept = 0.0f;
  std::string id;
};

// "poly-footstep-area": which sound group a character's footsteps play where.
struct FootstepArea {
  int32_t objectKey = 0;  // kz8_hash of the object's name
  int32_t walkArea = 0;   // index into the walk areas
  std::string sfxGroup;
  int32_t event = 0;      // 0, or 19..23 for the shuffle events
  int32_t volume = 0;
  bool everywhere = false;  // no walk area named
};

// "walk-position": a named point characters walk to.
struct Waypoint {
  float x = 0.0f, y = 0.0f;  // world units
  int32_t nameHash = 0;
  std::string direction;
  std::string name;
};

// "lift-zone": columns into which lifted objects drop.
struct LiftZone {
  float left = 0.0f, top = 0.0f;
  int32_t width = 0, height = 0;  // world units
  int32_t columns = 0, rows = 0;  // width / size, height / size
  float size = 0.0f;
  int32_t spare = 0;
  int32_t cells[MAX_LIFT_CELLS] = {};  // read by nothing
};

// "map-zone": a grid of cells each holding 0 or the name hash of the object
// dropped there.
struct MapZone {
  float left = 0.0f, top = 0.0f;       // world units
  int32_t screenWidth = 0;             // pixels, the whole zone
  int32_t screenHeight = 0;
  int32_t width = 0, height = 0;       // cells
  float cellSize = 0.0f;               // world units
  uint32_t cells[MAX_ZONE_SIZE] = {};
};

// --- Location ----------------------------------------------------------------

class Location {
 public:
  Location();
  ~Location();
  Location(const Location&) = delete;
  Location& operator=(const Location&) = delete;

  // Loads the named location into this freshly constructed one. withAudioObjects
  // adds the "audio-init" and "music-poll" objects after the described ones
  // (entering a location does, restoring a saved game does not).
  void load(const char* name, bool withAudioObjects);
  // Parses a description text and hands the first "location" element's
  // children to parseElements; without such an element nothing is read.
  void readXml(const char* buffer);
  // One sibling list of description elements (again for a matching "context").
  void parseElements(KZ8::XMLNode* first);

  void findPlayerObject();
  void fitScales();
  int findScale(const char* name);  // fatal when no line has that id
  void cameraFollowPlayer();  // through the camera's seam until the location draws

  // One logic step: every live object in slot order, then the scene runners.
  void update(float stepSeconds);
  // One drawn frame: for now only the fader, then the game's overlay.
  void render(float dt);

  // Objects. Each answers null when there is none.
  GameObject* giveObject(int index);
  GameObject* giveCurrentObject();
  GameObject* findObject(const char* name);  // exact, case-sensitive
  GameObject* findObjectByHash(uint32_t hash);
  GameObject* givePlayerObject();  // fatal when the location has no player
  GameObject* givePlayer() { return givePlayerObject(); }
  // The slot itself, used or not (loading and tests).
  Mega& slot(int index);

  // An animation event of object's current frame: sound cues (footsteps later).
  void handleAnimationEvent(int32_t eventId, GameObject* object, bool forward);

  const std::string& name() const { return m_name; }
  const std::string& nameKey() const { return m_nameKey; }
  const std::string& graphicsLocation() const { return m_graphicsLocation; }
  KessaScript* scriptEngine() const { return m_scriptEngine; }
  CueManager& cueManager() { return m_cueManager; }
  uint32_t objectCount() const { return m_objectCount; }
  int32_t currentObjectIndex() const { return m_currentObjectIndex; }

  // The record, in its fixed order; script functions, the interface, the
  // drawing and saved games read and write these.
  bool m_backButtonShown = false;
  bool m_playerMayWalk = true;
  bool m_scaleLinesLocked = false;
  KessaScript* m_scriptEngine = nullptr;  // owned; "locations/<name>/compiled.kessa"
  Camera m_camera;                 // set up by the location's drawing
  ShadowMap m_shadowMap;
  uint8_t m_shade[4] = {255, 255, 255, 255};   // red, green, blue, spare
  uint8_t m_colour[4] = {255, 255, 255, 255};  // red, green, blue, alpha
  float m_backgroundWidth = 0.0f;   // world units
  float m_backgroundHeight = 0.0f;
  std::string m_name;
  std::string m_nameKey;            // "location_name_" + name
  std::string m_graphicsLocation;   // folder of layer images and shadow maps
  std::string m_gridPath;
  std::string m_backgroundLayers[MAX_background_layers];
  int32_t m_backgroundCount = 0;
  std::string m_foregroundLayers[MAX_foreground_layers];
  int32_t m_foregroundCount = 0;
  Light m_lights[MAX_lights];      // filled by "lightcast" with the location's drawing
  std::string m_lightMaskName;
  Target* m_renderTarget = nullptr;  // owned; none until a light needs it
  float m_parallax = 1.0f;
  uint32_t m_objectCount = 0;
  std::unique_ptr<Mega[]> m_objects;  // MAX_GAME_OBJECTS slots, used from 0
  int32_t m_currentObjectIndex = 0;   // the slot being loaded or stepped
  int32_t m_selectedWalkArea = -1;
  WalkAreas m_walkAreas;
  std::vector<FootstepArea> m_footstepAreas;
  std::vector<void*> m_renderList;    // items of the frame being drawn
  LocationScale m_scales[MAX_SCALE_LINES];
  int32_t m_scaleCount = 0;
  bool m_playerFound = false;
  int32_t m_playerIndex = 0;
  Router m_router;
  ScriptContext m_floorScript;
  ScriptContext m_backButtonScript;
  std::vector<Waypoint> m_walkPoints;
  std::vector<LiftZone> m_liftZones;
  MapZone m_mapZone;
  float m_liftSnap = 0.0f;
  CueManager m_cueManager;

 private:
  void handleElement(KZ8::XMLElement* element);
  void addObject(const char* name);
  void addAudioObjects();
  GameObject* nextFreeSlot();
  void slotSetUp();

  bool m_settingUp = false;  // the current object is being set up, not yet counted
};

extern Location* g_location;
