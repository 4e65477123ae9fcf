// A location: one painted scene of the game. It holds up to six background
// and four foreground layers, up to 64 object slots, its own compiled script,
// four lights and a shadow map, the walk areas and footstep areas, scale lines
// that shrink characters with depth, the router's walk grid, named walk
// points, drop zones for dragged objects, its sound cues and its camera.
//
// Exactly one exists while a game runs, reached through g_location and owned
// by the Game. A location is constructed empty, made g_location, and only then
// loaded from "locations/<name>/<name>.xml", because the loading code (object
// definitions, the audio objects, polygon files) reaches it through g_location.
//
// The code is split by concern: location.cpp (record, loading steps, objects,
// the logic step), location_load.cpp (the description's elements),
// location_render.cpp (the draw list and drawing), location_queries.cpp (walk
// areas, walk points, footsteps, drop zones and the other questions of play).
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xml.h"
#include "script/script_context.h"
#include "world/camera.h"
#include "world/cue_manager.h"
#include "world/game_object.h"
#include "world/light.h"
#include "world/location_render.h"
#include "world/router.h"
#include "world/shadow_map.h"
#include "world/walk_areas.h"

class Animation;
class KessaScript;
class Mega;
class Target;
struct LiftDrag;

// --- Limits ------------------------------------------------------------------

constexpr int MAX_GAME_OBJECTS = 64;
constexpr int MAX_background_layers = 6;
constexpr int MAX_foreground_layers = 4;
constexpr int MAX_lights = 4;
constexpr int MAX_SCALE_LINES = 8;
constexpr int MAX_ZONE_SIZE = 1024;   // map-zone cells
constexpr int MAX_LIFT_CELLS = 1024;  // cell words of a lift zone

// The rim light draws each lit object into one square target of this size.
constexpr int RIM_TARGET_SIZE = 512;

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
constexpr const char* DEFAULT_SHADOW_MAP = "shadowmap";  // every map's name begins with it

// --- Types -------------------------------------------------------------------

// One scale line (the "scaling" element): scale = slope x y + intercept.
struct LocationScale {
  float x1 = 0.0f, y1 = 0.0f;  // first point (x always 0)
  float x2 = 0.0f, y2 = 0.0f;  // second point
  float s1 = 0.0f, s2 = 0.0f;  // scales at the two points
  float slope = 0.0f;
  float intercept = 0.0f;
  std::string id;

  // slope and intercept from the two points.
  void fit();
  float scaleAt(float y) const { return slope * y + intercept; }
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

  // --- Loading (location.cpp, location_load.cpp) ---
  // Loads the named location into this freshly constructed one. withAudioObjects
  // adds the "audio-init" and "music-poll" objects after the described ones
  // (entering a location does, restoring a saved game does not).
  void load(const char* name, bool withAudioObjects);
  // Parses a description text and hands the first "location" element's
  // children to parseElements; without such an element nothing is read.
  void readXml(const char* buffer);
  // One sibling list of description elements (again for a matching "context").
  // Each list fills the lights from light 0 on.
  void parseElements(KZ8::XMLNode* first);
  // Sizes the background and the camera's scroll range from background layer 0
  // (the first "background" element, and an exchange for another size).
  void setupBackground();
  // The blocked cells of the grid file m_gridPath, when it exists.
  void readGrid();

  void findPlayerObject();
  void fitScales();
  int findScale(const char* name);  // fatal when no line has that id
  // The scale on a line at world y; line 0 when the index is out of range.
  float scaleAt(int line, float y) const;
  // After loading and restoring: the camera follows the player and snaps onto it.
  void cameraFollowPlayer();

  // --- Per logic step and per drawn frame (location.cpp, location_render.cpp) ---
  // One logic step: every live object in slot order, then the scene runners.
  void update(float stepSeconds);
  // One drawn frame: the camera, the draw list built and drawn, then the
  // overlays (tutorial box, puzzles, interface, fader, speech).
  void render(float dt);
  // The draw list of this frame, sorted, without drawing anything; it writes
  // the objects' auto-anchors and remembered brightness and the casters.
  void buildRenderList();
  // Draws the list built last (layers, light mask with drop shadows, objects).
  void drawRenderList();
  void drawObject(RenderItem& item);
  // The first light, in index order, that affects the world point; null none.
  Light* lightAt(float x, float y);
  // The rim light's 512 x 512 target, when the location has none (and the
  // platform has framebuffer objects).
  void createRenderTarget();
  // Deletes the render target; answers whether there was one.
  bool deleteRenderTarget();

  // The draw list built last, in drawing order, and the objects casting drop
  // shadows this frame.
  const std::vector<RenderItem*>& renderList() const { return m_renderList; }
  int casterCount() const { return m_casterCount; }
  const RenderCaster& caster(int i) const { return m_casters[i]; }

  // --- Objects (location.cpp). Each answers null when there is none. ---
  GameObject* giveObject(int index);
  GameObject* giveCurrentObject();
  GameObject* findObject(const char* name);  // exact, case-sensitive
  GameObject* findObjectByHash(uint32_t hash);
  GameObject* givePlayerObject();  // fatal when the location has no player
  GameObject* givePlayer() { return givePlayerObject(); }
  // The slot itself, used or not (loading and tests).
  Mega& slot(int index);

  // --- Walk areas and the grid editor (location_queries.cpp) ---
  // World points; the areas test them in screen pixels.
  bool isPointInWalkArea(float worldX, float worldY, const char* name);
  bool isPointInWalkAreaIndex(float worldX, float worldY, size_t index);
  // The developer tools' walk-area editor, screen pixels.
  bool pickWalkArea(float x, float y);
  bool pickWalkAreaVertex(float x, float y);
  void releaseWalkAreaVertex();
  void moveWalkAreaVertex(float x, float y);
  void insertWalkAreaVertex();
  void deleteWalkAreaVertex();
  void printWalkArea();
  // The walk areas with the camera's scroll, the one under the pointer at the
  // last pick in the second colour.
  void drawWalkAreas(Colour colour, Colour underPointer);
  int selectedWalkArea() const { return m_walkAreas.selected(); }
  // The grid editor: the pointer (screen pixels) picks a cell through the
  // camera's zoom and scroll; the grid is drawn under the camera.
  void pickGridCell(float x, float y);
  void drawGrid();

  // --- Questions of play (location_queries.cpp) ---
  // The first walk point with that name hash; fatal naming the point when none.
  WorldPoint giveNamedWalkPoint(const char* name, uint32_t nameHash);
  const char* giveNamedWalkPointDir(const char* name, uint32_t nameHash);
  // The screen's centre on the floor: the player's height, the view's middle.
  WorldPoint giveRecentrePointRight();
  WorldPoint giveRecentrePointLeft();
  // A background layer shows another image; for layer 0 of another size the
  // background is set up again.
  void functionBackgroundExchange(const char* layer, const char* image);
  // Whether every lift object's offset matches the first one's within a pixel.
  bool checkAllAligned();
  // "extra-coord-info" of every live object that was moved or is a lift object.
  void saveExtraCoordInfo(KZ8::XMLNode* node);
  // An animation event of object's current frame: footsteps from the footstep
  // areas, every other event from the sound cues.
  void handleAnimationEvent(int32_t eventId, GameObject* object, bool forward);

  // Walking characters. The cells under every live walking character blocked
  // (true) or cleared again (false) around a route search.
  void setMegaCellsBlocked(bool blocked);
  // "feet" for every live walking character below the object count.
  void saveFeet(KZ8::XMLNode* node);
  // "save_mega_positions": the saved positions name this location and take
  // every live walking character of it.
  void saveMegaPositions();
  // The lift puzzles' drops. The pointer (logical pixels) and the drag offset
  // (where the pointer held the object) come from the interface. prefix may be
  // null.
  void dropInLiftZone(GameObject* object, const char* prefix, float pointerX, float pointerY, float dragX,
                      float dragY);
  void dropInMapZone(GameObject* object, float pointerX, float pointerY, float dragX, float dragY);
  // A cell outside the zone is not taken.
  bool isMapZoneCellTaken(int column, int row);
  // The screen point a dragged object's hotspot is carried to: the pointer less
  // the view's scroll and where the pointer grips the object, plus the hotspot.
  void draggedPoint(GameObject* object, float pointerX, float pointerY, float dragX, float dragY, float* x,
                    float* y) const;
  // The column of a lift zone holding a screen point, with the zone's cell in
  // screen pixels; -1 when the point lies outside the zone.
  static int liftZoneColumnAt(const LiftZone& zone, float x, float y, float* cell);
  // The position offset in x that puts an object whose picture stands in its
  // starting column into another column of cells this wide.
  static float liftColumnOffsetX(float cell, int column, int start);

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
  Camera m_camera;
  ShadowMap m_shadowMap;
  uint8_t m_shade[4] = {255, 255, 255, 255};   // red, green, blue, spare
  uint8_t m_colour[4] = {255, 255, 255, 255};  // red, green, blue, alpha
  float m_backgroundWidth = 0.0f;   // render pixels: background layer 0's frame
  float m_backgroundHeight = 0.0f;
  std::string m_name;
  std::string m_nameKey;            // "location_name_" + name
  std::string m_graphicsLocation;   // folder of layer images and shadow maps
  std::string m_gridPath;
  std::string m_backgroundLayers[MAX_background_layers];
  int32_t m_backgroundCount = 0;
  std::string m_foregroundLayers[MAX_foreground_layers];
  int32_t m_foregroundCount = 0;
  Light m_lights[MAX_lights];
  std::string m_lightMaskName;
  Target* m_renderTarget = nullptr;  // owned; none until light 0 is filled
  float m_parallax = 1.0f;
  uint32_t m_objectCount = 0;
  std::unique_ptr<Mega[]> m_objects;  // MAX_GAME_OBJECTS slots, used from 0
  int32_t m_currentObjectIndex = 0;   // the slot being loaded, stepped or drawn
  WalkAreas m_walkAreas;              // with the editor's selected walk area
  std::vector<FootstepArea> m_footstepAreas;
  std::vector<RenderItem*> m_renderList;  // the sorted items of the frame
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
  // --- Loading ---
  void handleElement(KZ8::XMLElement* element, int& lightIndex);
  void addObject(const char* name);
  void addAudioObjects();
  GameObject* nextFreeSlot();
  void slotSetUp();
  // One element each (location_load.cpp).
  void readLayer(KZ8::XMLElement* element, bool background);
  void readColour(KZ8::XMLElement* element);
  void readShadowMap(KZ8::XMLElement* element);
  void readLightcast(KZ8::XMLElement* element, int& lightIndex);
  void readCamera(KZ8::XMLElement* element);
  void readScaling(KZ8::XMLElement* element);
  void readRouter(KZ8::XMLElement* element);
  void readFootstepArea(KZ8::XMLElement* element);
  void readWalkPosition(KZ8::XMLElement* element);
  void readMusic(KZ8::XMLElement* element);
  void readLiftZone(KZ8::XMLElement* element);
  void readMapZone(KZ8::XMLElement* element);
  // Required attributes: fatal naming the description, the element and the
  // attribute when one is missing or not a number.
  int requireInt(KZ8::XMLElement* element, const char* attribute);
  double requireReal(KZ8::XMLElement* element, const char* attribute);
  const char* requireText(KZ8::XMLElement* element, const char* attribute);
  void beginScene(const char* name);
  [[noreturn]] void elementError(KZ8::XMLElement* element, const char* problem);

  // --- The draw list (location_render.cpp) ---
  RenderItem& addItem();
  void addLayerItems();
  void addObjectItem(Mega& object);
  void placePlainObject(RenderItem& item, Mega& object, Animation& animation);
  void placeWalkingCharacter(RenderItem& item, Mega& object, Animation& animation);
  void lightObject(RenderItem& item, Mega& object);
  void addGhostItem(const RenderItem& item, Mega& object, const LiftDrag& drag);
  bool liftZoneOffset(Mega& object, const LiftDrag& drag, float* offsetX) const;
  // The foot segments of an object's current frame for its drop shadows, in
  // screen pixels; answers how many (0 to 2) it wrote.
  int giveFootSegments(Mega& object, FootSegment segments[2]);
  void drawLayer(const RenderItem& item);
  void drawDropShadows(const RenderItem& item);
  void drawRimLight(RenderItem& item, Animation& animation, const Light& light, float rim, float x, float y,
                    float scale);
  void drawOverlays();
  void drawSpeech();

  bool m_settingUp = false;  // the current object is being set up, not yet counted
  RenderItem m_renderItems[MAX_RENDER_ITEMS];  // the storage of the draw list
  int m_renderItemCount = 0;
  RenderCaster m_casters[MAX_DROP_SHADOW_CASTERS];
  int m_casterCount = 0;
};

extern Location* g_location;

// The display set-up's share of the location: the render target belongs to the
// OpenGL context, so it is deleted before the context is re-made and made again
// after. One object on the stack of kz8_apply_display does both: construction
// deletes the current location's target, destruction re-creates it when there
// was one.
class LocationRenderTargetRenewal {
 public:
  LocationRenderTargetRenewal();
  ~LocationRenderTargetRenewal();
  LocationRenderTargetRenewal(const LocationRenderTargetRenewal&) = delete;
  LocationRenderTargetRenewal& operator=(const LocationRenderTargetRenewal&) = delete;

 private:
  bool m_hadTarget = false;
};
