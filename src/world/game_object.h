// Game objects: the things placed in a location (props, doors, exits,
// characters). An object carries its name and label key, its scripts, a queue
// of actions that scripts, the interface and speech push and that update
// performs one logic step at a time, its current animation and frame, hotspot
// polygons and a hotspot point with a cursor type, its y-sort depth, speech-box
// placement and speech colour, and lighting parameters.
//
// The description comes from "locations/<location>/<object>.xml". Every slot of
// a Location is a Mega (mega.h), which derives from this class. The location
// owns its objects; script functions, the interface and the location's drawing
// read and change the fields directly. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/xml.h"
#include "graphics/resource_manager.h"
#include "script/script_context.h"
#include "system/system.h"
#include "world/action_kind.h"
#include "world/poly_area.h"

// --- Limits ---------------------------------------------------------------------

constexpr int MAX_ACTIONS = 32;        // entries of an object's action queue
constexpr int MAX_ACTION_INTS = 8;     // arguments of one action
constexpr int MAX_ACTION_STRINGS = 8;
constexpr int MAX_HOTSPOT_POLY = 32;   // an object uses at most 31 of them
constexpr int HOTSPOT_TYPE_COGS = 12;  // the type of a reset object
constexpr int HOTSPOT_TYPE_EXAMINE = 15;
constexpr int HOTSPOT_TYPE_LIFT = 17;

// The root element of an object-definition file.
constexpr const char* OBJECT_DEFINITION_ROOT = "object-definition";

// --- Types ----------------------------------------------------------------------

// A point in world units (the 1920 x 1080 reference space).
struct WorldPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// One entry of the action queue.
struct GameObjectAction {
  int32_t kind = ACTION_NONE;  // ActionKind
  bool started = false;        // the action's first step has run
  int32_t ints[MAX_ACTION_INTS] = {};
  int32_t m_num_ints = 0;
  std::string strings[MAX_ACTION_STRINGS];
  int32_t numStrings = 0;
  int32_t speechKind = 0;  // SpeechStyle of a speech action
  // Speech actions (kinds 7, 8, 11, 12): whether the voice was asked for, and
  // the talking body's frame and frame count.
  bool voiceTried = false;
  int32_t talkFrame = 0;
  int32_t talkFrameCount = 0;
};

// Read by the lit drawing and the drop shadows; the names are those of the
// attributes of the definition element "flags".
struct ObjectLighting {
  float shadow = 0.0f;
  float colour = 0.0f;
  bool drawnLit = false;  // kept by the location's drawing
  float shadowSampleOffsetX = 0.0f;
  float shadowSampleOffsetY = 0.0f;
  float light = 0.0f;
  float lightRim = 0.0f;
  float rimScale = 1.0f;
  float feetWidth = 0.0f;
  float feetLength = 0.0f;
  float feetOffset = 0.0f;  // screen units (stored times g_screenScaleY)
};

// Hotspot type by its definition text (1..17); 0 when unknown.
int kz8_hotspot_type(const char* text);
// Whether a hotspot type is one of the ten exit directions (1..10).
inline bool kz8_hotspot_type_is_exit(int type) { return type >= 1 && type <= 10; }

class GameObject {
 public:
  // A talking head's choice of frames (talking_heads.h): the rest frame shown
  // in pauses, two lists of talk frames that alternate while the voice is loud,
  // and a fixed frame. One instance per layout lives for the whole process.
  class Head {
   public:
    virtual ~Head() = default;
    virtual int restFrame() const = 0;
    virtual int talkFrame() const = 0;
    virtual int altTalkFrame() const = 0;
    virtual int fixedFrame() const = 0;
  };

  GameObject();
  virtual ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // --- Virtual slots, in the order every object kind shares ---
  // Reads "locations/<location>/<name>.xml"; fatal when it cannot be read.
  virtual void loadDefinition();
  // location null: the current location's graphics location. lastFrame starts
  // on the animation's last frame.
  virtual void setAnimation(const char* name, const char* location, bool lastFrame);
  // The hotspot point; callers read and write through the pointer.
  virtual WorldPoint* giveHotspot();
  virtual WorldPoint* givePosition();
  virtual float giveScreenX();
  virtual float giveScreenY();
  // One logic step: the current action, then at most one animation event and
  // the y-sort keys.
  virtual void update();
  // Queues an action; fatal "Object %s hit action queue limit!" past 32.
  virtual void pushAction(int kind);
  virtual void resetActions();
  // One element of a definition (the element table, first match wins).
  virtual void parseDefinitionElement(KZ8::XMLElement* element);
  virtual void startTalking(GameObjectAction* action) {}
  virtual void updateTalking(GameObjectAction* action) {}
  virtual void stopTalking();

  // --- Set-up ---
  void reset();
  // Name, label key, speech colour from the name, then the definition (slot 2).
  void setup(const char* name, const char* locationName);
  void setName(const char* name, const char* locationName);
  void setLabelKey(const char* text, const char* locationName);
  void setLastFrame();
  const std::string& giveAnimPath() const { return m_animPath; }
  // The current animation from the graphics cache; null when it is missing.
  // The lookups of a frame after the first find it through the object's hint.
  Animation* animation();
  // The pseudo-objects of a location script's "music-poll" and "audio-init".
  void setupMusicPoll();
  void runAudioInit();

  // --- Action queue ---
  // pushAction without the Mega's pose; a Mega queues its pose through it.
  void queueAction(int kind);
  void addIntArg(int32_t value);
  void addStringArg(const char* text);
  void setSpeechKind(int32_t kind);
  void nextAction();
  void jumpToHold();
  void interruptActions();
  bool isHolding() const;
  bool isCurrentAction(int kind) const;
  GameObjectAction& currentAction() { return m_actions[m_currentAction]; }
  void startAnimationEvents(bool forward);
  void clearAnimationEvents();
  void queueTurnToDirection(const char* name);
  void queueTurnToObject(uint32_t nameHash);

  // --- Hotspots ---
  // The live-polygon hit test at a screen point: an odd number of containing
  // live polygons is a hit.
  bool hitHotspotPoly(float x, float y);
  bool setHotspotPolyLive(uint32_t nameHash);
  bool setHotspotPolyNotLive(uint32_t nameHash);
  // Re-reads the hotspot point and type from the definition file.
  void refreshHotspot();
  void updateAutoAnchors();

  // --- Speech placement and kinds ---
  float giveSpeechBoxScreenX() const;
  float giveSpeechBoxScreenY() const;
  float giveOutOfViewBoxScreenY() const;
  void setSpeechBoxFromPoint(const WorldPoint& point);
  bool isVoiceover() const { return m_speechKind == 2; }
  bool hasNoSpeechBox() const {
    return m_speechKind == 2 || m_speechKind == 4 || m_speechKind == 5 || m_speechKind == 7;
  }
  bool isOutOfView() const { return m_speechKind == 5; }
  bool isPhone() const { return m_speechKind == 3; }
  bool isSfxAnnouncing() const { return m_speechKind == 6; }
  // The interface's click on the object's line (speech_lines.cpp): the voice
  // stops and the line ends at the next step (a talking body first finishes,
  // three times as fast).
  void skipSpeech();

  // --- Developer polygon editor (screen points) ---
  // The hotspot polygons moved by the view's scroll, the one under the pointer
  // at the last pick in the second colour.
  void drawHotspotPolys(float scrollX, float scrollY, Colour colour, Colour underPointer);
  bool pickHotspotPoly(float x, float y);
  bool pickHotspotPolyVertex(float x, float y);
  void moveHotspotPolyVertex(float x, float y);
  void insertHotspotPolyVertex();
  void releaseHotspotPolyVertex();
  void deleteHotspotPolyVertex();
  void printHotspotPoly();

  // --- Saved state ---
  // Appends "extra-coord-info" (object, x, y, hotspotx, hotspoty) to node.
  void saveExtraCoordInfo(KZ8::XMLNode* node) const;

  // --- Fields, in record order ---
  bool m_live = false;      // stepped and drawn by the location
  bool m_exit = false;
  std::string m_name;
  std::string m_labelKey = "missing-object-name";
  uint32_t m_nameHash = 0;  // kz8_hash of m_name
  ScriptContext m_logicScript;
  ScriptContext m_initScript;
  ScriptContext m_clickScript;
  ScriptContext m_lookScript;
  ScriptContext m_carryScript;
  ScriptContext m_liftDropScript;
  std::string m_clickScriptName;
  std::string m_lookScriptName;
  std::string m_carryScriptName;
  std::string m_liftDropScriptName;
  int32_t m_currentAction = 0;
  uint32_t m_actionCount = 1;
  GameObjectAction m_actions[MAX_ACTIONS];
  bool m_sceneHeld = false;  // a running scene has taken the object
  bool m_hasGraphic = false;
  bool m_rendered = true;
  std::string m_animPath;  // "location/<graphics location>/animation/<name>"
  CacheHint m_animHint;    // where the cache last found m_animPath
  std::string m_animName;
  int32_t m_frame = 0;
  int32_t m_entry = 0;  // entry of a packed animation
  float m_ySort = 0.0f;  // screen units
  bool m_hasYSort = false;
  WorldPoint m_positionOffset;
  bool m_liftDropShadow = false;
  bool m_telescopeView = false;
  int32_t m_eventMode = 0;    // 0 off, 1 forward, 2 backward
  int32_t m_eventIndex = -1;  // next event of the sequence, -1 none
  std::vector<std::pair<int32_t, float>> m_ySortKeys;  // {frame, world y} for the next played animation
  bool m_hasYSortKeys = false;
  PolyArea m_hotspotPolys[MAX_HOTSPOT_POLY];
  int32_t m_selectedHotspotPoly = 0;
  int32_t m_hotspotPolyCount = 0;
  WorldPoint m_hotspot;
  WorldPoint m_megaHotspot;
  bool m_hotspotLive = false;
  bool m_autoHotspot = false;
  bool m_labeled = false;
  bool m_hotspotFollowsFrame = false;
  WorldPoint m_autoHotspotOffset;
  int32_t m_autoHotspotFrame = 0;
  int32_t m_hotspotType = HOTSPOT_TYPE_COGS;
  // Speech: initialised here, kept by the speech code.
  int32_t m_speechKind = 0;     // SpeechStyle of the current line
  bool m_speaking = false;
  bool m_speechTimed = false;   // the line ends by time and voice: the time-out check runs
  std::string m_speechKey;
  std::string m_speechText;     // the current line's text in the current language
  uint32_t m_speechEndTime = 0;  // game ms
  bool m_announcing = false;    // an announcement or talkover line is showing
  WorldPoint m_speechBox;
  WorldPoint m_outOfViewBox;
  WorldPoint m_speechBias;
  bool m_speechBoxSet = false;
  Colour m_speechColour{255, 255, 255, 255};
  int32_t m_speechTail = 1;       // 0 left, 1 centre, 2 right
  int32_t m_speechBiasSide = 0;   // 0 none, 1 left, 2 right, 3 top, 4 bottom
  // Talking animation (the talking heads keep these).
  int32_t m_talkState = 0;        // 0 none, 1 talking, 2 talking animation done
  uint32_t m_nextHeadChange = 0;  // game ms
  int16_t m_headFrame = 0;
  int16_t m_headAlternate = 0;
  bool m_skipRequested = false;
  float m_talkTimer = 0.0f;
  ObjectLighting m_lighting;

 protected:
  // Definition reading: the children of a definition or of a matching context.
  void parseDefinitionElements(KZ8::XMLNode* first);
  void readHotspotPoly(KZ8::XMLElement* element);
  void readAutoHotspot(KZ8::XMLElement* element);
  void readHotspot(KZ8::XMLElement* element);
  void readMapPositionOffset(KZ8::XMLElement* element);
  void readGraphic(KZ8::XMLElement* element);
  void readSpeechBox(KZ8::XMLElement* element);
  void readFlags(KZ8::XMLElement* element);
  void setHotspotType(const char* text);
  // refreshHotspot's walk: true means stop.
  bool refreshHotspotElement(KZ8::XMLElement* element, int depth);

  // Steps of update.
  void stepAction(GameObjectAction& action);
  void stepAnimation(GameObjectAction& action, bool forward);
  void stepTimedAnimation(GameObjectAction& action);
  void stepChangeLocation(GameObjectAction& action, bool withReturn);
  void stepLogicScript(bool global);
  void stepAnimationEvents();
  void stepYSortKeys();
  // setAnimation from an action's strings: strings[0] in strings[1] or the
  // graphics location.
  void setAnimationFromAction(const GameObjectAction& action, bool lastFrame);
  int pickPoly(float x, float y, bool liveOnly);
};
