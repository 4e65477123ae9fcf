// Game objects: construction and reset, naming and the speech colour, the
// current animation, hotspot polygons and automatic anchors, speech-box
// placement, the location script's audio pseudo-objects, the polygon editor
// and the saved extra coordinates. Definition reading is in
// game_object_definition.cpp, the action queue and update in
// game_object_actions.cpp.
#include "world/game_object.h"

#include <cstdio>

#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/random.h"
#include "core/truncate.h"
#include "graphics/animation.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "script/kessascript.h"
#include "world/location.h"

namespace {

// The speech colour's channels: bright enough to read on the dark speech box.
constexpr int SPEECH_CHANNEL_MIN = 130;
constexpr int SPEECH_CHANNEL_MAX = 255;

// The frame count of one entry: the cache's animation is shared, so its own
// current entry may be another user's.
int frameCountOf(Animation* animation, int entry) {
  // Packed animations count frames per entry; a plain animation has one frame list and ignores
  // entry.
  if (animation->isPacked()) return static_cast<PackedAnimation*>(animation)->entryFrameCount(entry);
  return animation->frameCount();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, reset and naming
// ---------------------------------------------------------------------------

GameObject::GameObject() { reset(); }

GameObject::~GameObject() = default;

// Clears flags, scripts, counters and the action queue; the name, animation path, hotspot points
// and polygon objects keep their values, but a polygon count of 0 hides the old polygons from the
// loops here.
void GameObject::reset() {
  m_live = false;
  m_exit = false;
  m_hasGraphic = false;
  m_hasYSort = false;
  m_liftDropShadow = false;
  m_telescopeView = false;
  m_hotspotLive = false;
  m_autoHotspot = false;
  m_labeled = false;
  m_hotspotFollowsFrame = false;
  m_speechBoxSet = false;
  m_speaking = false;
  m_speechTimed = false;
  m_announcing = false;
  m_talkState = 0;
  m_skipRequested = false;
  m_logicScript = ScriptContext();
  m_initScript = ScriptContext();
  m_clickScript = ScriptContext();
  m_lookScript = ScriptContext();
  m_carryScript = ScriptContext();
  m_liftDropScript = ScriptContext();
  m_rendered = true;
  m_frame = 0;
  m_entry = 0;
  m_hotspotPolyCount = 0;
  m_speechBiasSide = 0;
  m_lighting = ObjectLighting();
  m_hotspotType = HOTSPOT_TYPE_COGS;
  m_speechTail = 1;
  m_eventMode = 0;
  m_eventIndex = -1;
  // resetActions runs before the current entry is marked ACTION_START, so a reset object's queue
  // starts from the start action.
  resetActions();
  currentAction().kind = ACTION_START;
}

void GameObject::setup(const char* name, const char* locationName) {
  setName(name, locationName);
  // The same name gets the same colour in every run.
  RandomState state;
  // The seed is the name hash and the channels are drawn blue, green, red in that order; changing
  // the order or the range changes the colour of every named object.
  kz8_rand_seed(&state, static_cast<int32_t>(m_nameHash));
  int blue = kz8_rand_int(&state, SPEECH_CHANNEL_MIN, SPEECH_CHANNEL_MAX);
  int green = kz8_rand_int(&state, SPEECH_CHANNEL_MIN, SPEECH_CHANNEL_MAX);
  int red = kz8_rand_int(&state, SPEECH_CHANNEL_MIN, SPEECH_CHANNEL_MAX);
  m_speechColour = Colour{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 255};
  // The definition is read last, once m_name and the label key are set.
  loadDefinition();
}

void GameObject::setName(const char* name, const char* locationName) {
  // The label key joins location and name: name "door" in location "hall" gives
  // "object_name_hall_door".
  setLabelKey(name, locationName);
  m_name = name;
  m_nameHash = kz8_hash(name);
}

void GameObject::setLabelKey(const char* text, const char* locationName) {
  m_labelKey = std::string("object_name_") + locationName + "_" + text;
}

// ---------------------------------------------------------------------------
// Animation
// ---------------------------------------------------------------------------

void GameObject::setAnimation(const char* name, const char* location, bool lastFrame) {
  // Any talking state and the packed body and head are cleared before the animation changes.
  stopTalking();
  m_animName = name;
  if (!location) {
    // Without an explicit location, a current location is required.
    KZ8_CHECK(g_location);
    location = g_location->graphicsLocation().c_str();
  }
  m_animPath = DataManager::locationAnimationPath(location, name);
  // Frame and entry restart at 0 on every change.
  m_frame = 0;
  m_entry = 0;
  if (lastFrame) {
    // The last frame is looked up through the new path; a 12-frame animation starts on frame 11, a
    // missing one stays on frame 0.
    if (Animation* current = animation()) m_frame = frameCountOf(current, m_entry) - 1;
  }
  m_hasGraphic = true;
}

Animation* GameObject::animation() {
  // Null while no resource caches exist; the cache is given m_animHint with the path for the
  // lookup.
  return g_resourceCaches ? g_resourceCaches->getAnimation(ResourceKey(m_animPath, &m_animHint), 0) : nullptr;
}

void GameObject::setLastFrame() {
  Animation* current = animation();
  // Unlike setAnimation, a missing animation here is fatal.
  if (!current) kz8_fatal("GameObject::setLastFrame says cant find anim");
  m_frame = frameCountOf(current, m_entry) - 1;
}

void GameObject::stopTalking() {
  m_talkState = 0;
  m_skipRequested = false;
  // Talk state is cleared even without caches or an animation path; only clearing the packed
  // animation's body and head needs both.
  if (!g_resourceCaches || m_animPath.empty()) return;
  if (PackedAnimation* pack = g_resourceCaches->getPackedAnimation(m_animPath.c_str(), 0)) pack->clearBodyAndHead();
}

// ---------------------------------------------------------------------------
// Positions
// ---------------------------------------------------------------------------

WorldPoint* GameObject::giveHotspot() { return &m_hotspot; }

// Position and hotspot are the same point here, so writing through either pointer moves both.
WorldPoint* GameObject::givePosition() { return &m_hotspot; }

// Screen coordinates are derived from the position through the world-to-screen transform on each
// call.
float GameObject::giveScreenX() { return kz8_world_to_screen_x(givePosition()->x); }

float GameObject::giveScreenY() { return kz8_world_to_screen_y(givePosition()->y); }

// ---------------------------------------------------------------------------
// Hotspots
// ---------------------------------------------------------------------------

bool GameObject::hitHotspotPoly(float x, float y) { return pickPoly(x, y, true) >= 0; }

int GameObject::pickPoly(float x, float y, bool liveOnly) {
  // The previous selection goes in and whatever kz8_pick_poly_area leaves is stored back, hit or
  // not; the answer is the polygon index or -1.
  int selected = m_selectedHotspotPoly;
  bool hit = kz8_pick_poly_area(m_hotspotPolys, m_hotspotPolyCount, x, y, liveOnly, &selected);
  m_selectedHotspotPoly = selected;
  return hit ? selected : -1;
}

bool GameObject::setHotspotPolyLive(uint32_t nameHash) {
  // Only the first polygon with the hash is changed; false when no polygon has it.
  for (int i = 0; i < m_hotspotPolyCount; ++i) {
    if (m_hotspotPolys[i].nameHash() != nameHash) continue;
    m_hotspotPolys[i].setLive(true);
    return true;
  }
  return false;
}

bool GameObject::setHotspotPolyNotLive(uint32_t nameHash) {
  for (int i = 0; i < m_hotspotPolyCount; ++i) {
    if (m_hotspotPolys[i].nameHash() != nameHash) continue;
    m_hotspotPolys[i].setLive(false);
    return true;
  }
  return false;
}

void GameObject::updateAutoAnchors() {
  // Nothing to place when the speech box is fixed and the hotspot is not automatic.
  if (m_speechBoxSet && !m_autoHotspot) return;
  Animation* current = animation();
  if (!current) return;
  if (!m_speechBoxSet) {
    // The animation is shared through the cache, so the frame is set right before its offsets are
    // read.
    current->setFrame(m_frame, m_entry);
    int frame = current->currentFrame();
    float xo = current->frameXOffset(frame);
    float yo = current->frameYOffset(frame);
    int w = current->frameWidth(frame);
    int h = current->frameHeight(frame);
    // Speech box: the frame's horizontal centre, 5% of the frame's height above its top; a frame
    // at x 100, y 50, 201 by 400 pixels gives screen 200, 30 (w / 2 is integer division).
    m_speechBox.x = kz8_screen_to_world_x(xo + static_cast<float>(w / 2));
    m_speechBox.y = kz8_screen_to_world_y(yo - 0.05f * static_cast<float>(h));
  }
  if (m_autoHotspot) {
    // The hotspot follows the current frame and entry, or one fixed frame of entry 0.
    if (m_hotspotFollowsFrame)
      current->setFrame(m_frame, m_entry);
    else
      current->setFrame(m_autoHotspotFrame, 0);
    int frame = current->currentFrame();
    float xo = current->frameXOffset(frame);
    float yo = current->frameYOffset(frame);
    int w = current->frameWidth(frame);
    int h = current->frameHeight(frame);
    // Hotspot: the frame's centre converted to world units, then shifted by the position offset
    // and the automatic-hotspot offset, both already in world units.
    m_hotspot.x = kz8_screen_to_world_x(xo + static_cast<float>(w / 2)) + m_positionOffset.x + m_autoHotspotOffset.x;
    m_hotspot.y = kz8_screen_to_world_y(yo + static_cast<float>(h / 2)) + m_positionOffset.y + m_autoHotspotOffset.y;
  }
}

// ---------------------------------------------------------------------------
// Speech placement
// ---------------------------------------------------------------------------

float GameObject::giveSpeechBoxScreenX() const { return kz8_world_to_screen_x(m_speechBias.x + m_speechBox.x); }

float GameObject::giveSpeechBoxScreenY() const { return kz8_world_to_screen_y(m_speechBias.y + m_speechBox.y); }

// Only the vertical position is converted; no bias applies.
float GameObject::giveOutOfViewBoxScreenY() const { return kz8_world_to_screen_y(m_outOfViewBox.y); }

void GameObject::setSpeechBoxFromPoint(const WorldPoint& point) {
  // The x goes through screen space and back from the object's own position; y is taken from the
  // point as it is. Setting m_speechBoxSet stops updateAutoAnchors from moving the box.
  m_speechBox.x = kz8_screen_to_world_x(giveScreenX());
  m_speechBox.y = point.y;
  m_speechBoxSet = true;
}

// ---------------------------------------------------------------------------
// The location script's audio pseudo-objects
// ---------------------------------------------------------------------------

void GameObject::setupMusicPoll() {
  // Needs a current location with a script engine. The object is live with a logic-script action,
  // so the location steps its script with the other objects.
  KZ8_CHECK(g_location && g_location->scriptEngine());
  setName("music-poll", g_location->name().c_str());
  m_logicScript = g_location->scriptEngine()->getScript("music-poll");
  m_live = true;
  currentAction().kind = ACTION_LOGIC_SCRIPT;
}

void GameObject::runAudioInit() {
  KZ8_CHECK(g_location && g_location->scriptEngine());
  setName("audio-init", g_location->name().c_str());
  m_logicScript = g_location->scriptEngine()->getScript("audio-init");
  // Not live: the script runs once here and the location does not step the object.
  m_live = false;
  g_location->scriptEngine()->Process_logic_script(m_logicScript, false);
}

// ---------------------------------------------------------------------------
// Developer polygon editor
// ---------------------------------------------------------------------------

void GameObject::drawHotspotPolys(float scrollX, float scrollY, Colour colour, Colour underPointer) {
  // inside() holds the state left by the last pick, which chooses the colour.
  for (int i = 0; i < m_hotspotPolyCount; ++i)
    m_hotspotPolys[i].debugDraw(scrollX, scrollY, m_hotspotPolys[i].inside() ? underPointer : colour);
}

// Unlike hitHotspotPoly, non-live polygons can be picked.
bool GameObject::pickHotspotPoly(float x, float y) { return pickPoly(x, y, false) >= 0; }

bool GameObject::pickHotspotPolyVertex(float x, float y) {
  // The first polygon with a vertex under the point becomes the selection.
  for (int i = 0; i < m_hotspotPolyCount; ++i) {
    if (!m_hotspotPolys[i].pickVertex(x, y)) continue;
    m_selectedHotspotPoly = i;
    return true;
  }
  return false;
}

// The editing operations act on the selected polygon; an object without
// polygons has none to edit.
void GameObject::moveHotspotPolyVertex(float x, float y) {
  // The range check covers an object without polygons and a selection outside the count.
  if (m_selectedHotspotPoly >= 0 && m_selectedHotspotPoly < m_hotspotPolyCount)
    m_hotspotPolys[m_selectedHotspotPoly].moveVertex(x, y);
}

void GameObject::insertHotspotPolyVertex() {
  if (m_selectedHotspotPoly >= 0 && m_selectedHotspotPoly < m_hotspotPolyCount)
    m_hotspotPolys[m_selectedHotspotPoly].insertVertex();
}

void GameObject::releaseHotspotPolyVertex() {
  if (m_selectedHotspotPoly >= 0 && m_selectedHotspotPoly < m_hotspotPolyCount)
    m_hotspotPolys[m_selectedHotspotPoly].releaseVertex();
}

void GameObject::deleteHotspotPolyVertex() {
  if (m_selectedHotspotPoly >= 0 && m_selectedHotspotPoly < m_hotspotPolyCount)
    m_hotspotPolys[m_selectedHotspotPoly].deleteVertex();
}

void GameObject::printHotspotPoly() {
  if (m_selectedHotspotPoly >= 0 && m_selectedHotspotPoly < m_hotspotPolyCount)
    m_hotspotPolys[m_selectedHotspotPoly].print();
}

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

void GameObject::saveExtraCoordInfo(KZ8::XMLNode* node) const {
  auto* element = new KZ8::XMLElement("extra-coord-info");
  element->SetAttribute("object", m_name.c_str());
  // Coordinates are cut to whole numbers by kz8_trunc_to_int, so fractions are not saved.
  element->SetAttribute("x", kz8_trunc_to_int(m_positionOffset.x));
  element->SetAttribute("y", kz8_trunc_to_int(m_positionOffset.y));
  element->SetAttribute("hotspotx", kz8_trunc_to_int(m_hotspot.x));
  element->SetAttribute("hotspoty", kz8_trunc_to_int(m_hotspot.y));
  // The element is linked as node's last child, and the node's document then holds it.
  node->LinkEndChild(element);
}
