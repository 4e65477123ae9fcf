// Object definitions: reading "locations/<location>/<object>.xml" element by
// element, and re-reading its hotspot for the script function that refreshes
// it. Elements are matched by whole name in a fixed order; unknown ones are
// ignored and comments skipped.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/xml.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "system/screen_scale.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"

namespace {

// Hotspot types by their definition text; the ten directions come first.
struct HotspotTypeName {
  const char* text;
  int type;
};
// Searched front to back by strcmp, so matching is exact and case-sensitive; the seventeen texts
// are all distinct, so the order only sets the numbers.
const HotspotTypeName HOTSPOT_TYPES[] = {
    {"w", 1},         {"e", 2},     {"n", 3},     {"nw", 4},       {"ne", 5},       {"s", 6},
    {"sw", 7},        {"se", 8},    {"down", 9},  {"up", 10},      {"talk", 11},    {"cogs", 12},
    {"lookat", 13},   {"pickup", 14}, {"examine", 15}, {"secret", 16}, {"lift", 17},
};

// An element without text reads as "", so callers can hand the result straight to strcmp, atoi or
// getScript without a null check.
const char* textOf(const KZ8::XMLElement* element) {
  const char* text = element->GetText();
  return text ? text : "";
}

const char* attributeOf(const KZ8::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

// An absent integer attribute reads as 0.
int intAttribute(const KZ8::XMLElement* element, const char* name) {
  // QueryIntAttribute leaves the value untouched when the attribute is absent, so this initial 0
  // is the default.
  int value = 0;
  element->QueryIntAttribute(name, &value);
  return value;
}

// An absent float attribute leaves the field as it is; answers whether present.
bool floatAttribute(const KZ8::XMLElement* element, const char* name, float* field) {
  float value = 0.0f;
  // Only a successful query writes the field, so a value set earlier, such as the feet defaults in
  // readFlags, survives when the attribute is missing.
  if (element->QueryFloatAttribute(name, &value) != TIXML_SUCCESS) return false;
  *field = value;
  return true;
}

bool isElementOrComment(const KZ8::XMLNode* node) {
  return node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT;
}

Location& currentLocation() {
  KZ8_CHECK(g_location);
  return *g_location;
}

ScriptEngine& locationScript() {
  KZ8_CHECK(g_location && g_location->scriptEngine());
  return *g_location->scriptEngine();
}

// For example, object "door" in location "hall" reads "locations/hall/door.xml".
std::string definitionPath(const std::string& object) {
  return "locations/" + currentLocation().name() + "/" + object + ".xml";
}

}  // namespace

int kz8_hotspot_type(const char* text) {
  // Returns 0 for any text not in the table. setHotspotType treats that as fatal, while
  // refreshHotspotElement stores it.
  for (const HotspotTypeName& entry : HOTSPOT_TYPES)
    if (strcmp(entry.text, text) == 0) return entry.type;
  return 0;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void GameObject::loadDefinition() {
  std::string path = definitionPath(m_name);
  size_t size = 0;
  FileBuffer buffer(DataManager::loadFile(path.c_str(), &size));
  if (!buffer) kz8_fatal(kz8_format("Failed to read [%s]", path.c_str()));
  // Objects start live, so only a later <live> element can turn them off.
  m_live = true;

  KZ8::XMLDocument doc;
  // The loaded buffer is sized, not terminated; copying it into a std::string gives Parse the
  // terminator it needs.
  doc.Parse(std::string(buffer.get(), size).c_str());
  if (doc.Error())
    kz8_fatal(kz8_format("Object definition %s: %s (line %d)", path.c_str(), doc.ErrorDesc(), doc.ErrorRow()));
  // Without the root element the parse still succeeds and nothing from the file is applied.
  if (KZ8::XMLElement* definition = doc.FirstChildElement(OBJECT_DEFINITION_ROOT))
    parseDefinitionElements(definition->FirstChild());
}

void GameObject::parseDefinitionElements(KZ8::XMLNode* first) {
  for (KZ8::XMLNode* node = first; node; node = node->NextSibling()) {
    // Any child other than an element or a comment, such as stray text, aborts the load.
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    if (KZ8::XMLElement* element = node->ToElement()) parseDefinitionElement(element);
  }
}

void GameObject::parseDefinitionElement(KZ8::XMLElement* element) {
  const std::string& name = element->ValueStr();
  // Names are tested in this order and the first match wins; an unrecognised name does nothing.
  if (name == "speech-font-colour") {
    // Each channel is cut to eight bits, so r="300" becomes 44; alpha is always 255.
    m_speechColour = Colour{static_cast<uint8_t>(intAttribute(element, "r")),
                            static_cast<uint8_t>(intAttribute(element, "g")),
                            static_cast<uint8_t>(intAttribute(element, "b")), 255};
  } else if (name == "setglobal") {
    KZ8_CHECK(g_globalVars);
    g_globalVars->setGVar(attributeOf(element, "global"), intAttribute(element, "value"));
  } else if (name == "live") {
    // Any text other than exactly "yes" makes the object not live, unlike exit and
    // lift-drop-shadow, which can only be switched on.
    m_live = strcmp(textOf(element), "yes") == 0;
  } else if (name == "y-sort") {
    // The file gives unscaled screen units: with scale 2 and offset 10, a text of 200 sorts at
    // 410.
    m_ySort = static_cast<float>(atoi(textOf(element))) * g_screenScaleY + g_screenOffsetY;
    m_hasYSort = true;
  } else if (name == "exit") {
    if (strcmp(textOf(element), "yes") == 0) m_exit = true;
  } else if (name == "lift-drop-shadow") {
    if (strcmp(textOf(element), "yes") == 0) m_liftDropShadow = true;
  } else if (name == "init-script") {
    // The init script runs at once, so it sees only the elements read before it.
    m_initScript = locationScript().getScript(textOf(element));
    locationScript().Process_logic_script(m_initScript, false);
  } else if (name == "logic-script") {
    m_logicScript = locationScript().getScript(textOf(element));
    // Unlike click, look, carry and lift-drop scripts, a logic script that cannot be found stops
    // the game.
    if (m_logicScript.isEmpty())
      kz8_fatal(kz8_format("object: %s missing logic script %s", m_name.c_str(), textOf(element)));
    // The current action becomes the script runner, which stepLogicScript executes on each logic
    // step.
    currentAction().kind = ACTION_LOGIC_SCRIPT;
  } else if (name == "global-logic-script") {
    KZ8_CHECK(g_gameRecord && g_gameRecord->globalsScript());
    m_logicScript = g_gameRecord->globalsScript()->getScript(textOf(element));
    if (m_logicScript.isEmpty())
      kz8_fatal(kz8_format("object: %s missing global logic script %s", m_name.c_str(), textOf(element)));
    currentAction().kind = ACTION_GLOBAL_LOGIC_SCRIPT;
  } else if (name == "click-script") {
    m_clickScript = locationScript().getScript(textOf(element));
    m_clickScriptName = textOf(element);
  } else if (name == "look-script") {
    m_lookScript = locationScript().getScript(textOf(element));
    m_lookScriptName = textOf(element);
  } else if (name == "carry-script") {
    m_carryScript = locationScript().getScript(textOf(element));
    m_carryScriptName = textOf(element);
  } else if (name == "lift-drop-script") {
    m_liftDropScript = locationScript().getScript(textOf(element));
    m_liftDropScriptName = textOf(element);
  } else if (name == "hotspot-poly") {
    readHotspotPoly(element);
  } else if (name == "auto-hotspot") {
    readAutoHotspot(element);
  } else if (name == "hotspot") {
    readHotspot(element);
  } else if (name == "position-offset") {
    m_positionOffset.x = static_cast<float>(intAttribute(element, "x"));
    m_positionOffset.y = static_cast<float>(intAttribute(element, "y"));
  } else if (name == "map-position-offset") {
    readMapPositionOffset(element);
  } else if (name == "context") {
    KZ8_CHECK(g_globalVars);
    // The children are read only when the global equals the value. They go through this same
    // parser, so contexts can nest.
    if (g_globalVars->getGVar(attributeOf(element, "global")) == intAttribute(element, "value"))
      parseDefinitionElements(element->FirstChild());
  } else if (name == "graphic") {
    readGraphic(element);
  } else if (name == "custom-text-label") {
    // For example, location "hall" and text "door" give "object_name_hall_door".
    m_labelKey = "object_name_" + currentLocation().name() + "_" + textOf(element);
  } else if (name == "speech-box") {
    readSpeechBox(element);
  } else if (name == "flags") {
    readFlags(element);
  }
}

void GameObject::setHotspotType(const char* text) {
  int type = kz8_hotspot_type(text);
  // An unknown type text is fatal here.
  if (type == 0) kz8_fatal("  illegal type!");
  m_hotspotType = type;
  // m_exit is only ever set, never cleared, so one exit type keeps the object an exit.
  if (kz8_hotspot_type_is_exit(type)) m_exit = true;
}

void GameObject::readHotspotPoly(KZ8::XMLElement* element) {
  // The check comes before the duplicate test, and the +1 limits an object to MAX_HOTSPOT_POLY - 1
  // polygons.
  KZ8_CHECK(m_hotspotPolyCount+1<MAX_HOTSPOT_POLY);
  const char* live = element->Attribute("live");
  // The polygon is live unless the attribute is exactly "no".
  bool isLive = !live || strcmp(live, "no") != 0;
  const char* name = attributeOf(element, "name");
  // A name that is already loaded is skipped, so the first polygon with that name is kept.
  for (int i = 0; i < m_hotspotPolyCount; ++i)
    if (m_hotspotPolys[i].name() == name) return;
  PolyArea& poly = m_hotspotPolys[m_hotspotPolyCount];
  // A missing or degenerate polygon file still gives the object something to
  // hover: the default polygon around its hotspot point.
  if (!poly.load(currentLocation().name(), name, isLive)) poly.setDefaultAt(m_hotspot.x, m_hotspot.y);
  ++m_hotspotPolyCount;
}

void GameObject::readAutoHotspot(KZ8::XMLElement* element) {
  m_autoHotspotOffset.x = static_cast<float>(intAttribute(element, "x"));
  m_autoHotspotOffset.y = static_cast<float>(intAttribute(element, "y"));
  if (const char* type = element->Attribute("type")) setHotspotType(type);
  // These defaults are reset on each read: live, and following the current frame.
  m_hotspotLive = true;
  m_autoHotspot = true;
  m_hotspotFollowsFrame = true;
  if (strcmp(attributeOf(element, "live"), "no") == 0) m_hotspotLive = false;
  // A frame attribute pins the hotspot to that frame instead of following the animation.
  if (element->Attribute("frame")) {
    m_hotspotFollowsFrame = false;
    m_autoHotspotFrame = intAttribute(element, "frame");
  }
  if (strcmp(attributeOf(element, "labeled"), "yes") == 0) m_labeled = true;
}

void GameObject::readHotspot(KZ8::XMLElement* element) {
  m_hotspot.x = static_cast<float>(intAttribute(element, "x"));
  m_hotspot.y = static_cast<float>(intAttribute(element, "y"));
  if (const char* type = element->Attribute("type")) setHotspotType(type);
  // Liveness is recomputed on every read, so a later hotspot without live="no" makes it live
  // again.
  m_hotspotLive = strcmp(attributeOf(element, "live"), "no") != 0;
}

void GameObject::readMapPositionOffset(KZ8::XMLElement* element) {
  MapZone& zone = currentLocation().m_mapZone;
  int x = intAttribute(element, "x");
  int y = intAttribute(element, "y");
  // The cell index comes from the file: keep it inside the zone's cells.
  int64_t cell = static_cast<int64_t>(x) + static_cast<int64_t>(y) * zone.width;
  if (x < 0 || y < 0 || cell >= MAX_ZONE_SIZE)
    kz8_fatal(kz8_format("object %s: map-position-offset (%d, %d) lies outside the %d map-zone cells", m_name.c_str(),
                         x, y, MAX_ZONE_SIZE));
  // The offset is the cell's top-left corner, e.g. left 100, cell size 16 and x 3 give 148.
  m_positionOffset.x = zone.left + zone.cellSize * static_cast<float>(x);
  m_positionOffset.y = zone.top + zone.cellSize * static_cast<float>(y);
  // The cell records which object stands there, by name hash.
  zone.cells[cell] = m_nameHash;
}

void GameObject::readGraphic(KZ8::XMLElement* element) {
  int frame = 0;
  element->QueryIntAttribute("frame", &frame);
  // A frame of -1 asks setAnimation for the last frame; any other value is then written straight
  // to m_frame.
  setAnimation(attributeOf(element, "name"), element->Attribute("location"), frame == -1);
  m_hasGraphic = true;
  if (frame != -1) m_frame = frame;
}

void GameObject::readSpeechBox(KZ8::XMLElement* element) {
  m_speechBox.x = static_cast<float>(intAttribute(element, "x"));
  m_speechBox.y = static_cast<float>(intAttribute(element, "y"));
  m_speechBoxSet = true;
  // The tail defaults to the centre; an unknown tail text keeps that.
  m_speechTail = 1;
  const char* tail = attributeOf(element, "tail");
  if (strcmp(tail, "left") == 0) m_speechTail = 0;
  else if (strcmp(tail, "center") == 0) m_speechTail = 1;
  else if (strcmp(tail, "right") == 0) m_speechTail = 2;
}

// The attributes depend on each other: "light" also sets the rim and the feet
// to their defaults, "feetLength" the feet width, so later attributes may
// override what an earlier one set.
void GameObject::readFlags(KZ8::XMLElement* element) {
  ObjectLighting& l = m_lighting;
  floatAttribute(element, "colour", &l.colour);
  floatAttribute(element, "shadow", &l.shadow);
  floatAttribute(element, "shadowSampleOffsetX", &l.shadowSampleOffsetX);
  floatAttribute(element, "shadowSampleOffsetY", &l.shadowSampleOffsetY);
  // With light 0.6, lightRim becomes 0.6 and the feet become 1 × 1, unless the lightRim,
  // feetLength or feetWidth attributes read below override them.
  if (floatAttribute(element, "light", &l.light)) {
    l.lightRim = l.light;
    l.feetWidth = 1.0f;
    l.feetLength = 1.0f;
  }
  floatAttribute(element, "lightRim", &l.lightRim);
  floatAttribute(element, "rimScale", &l.rimScale);
  // feetOffset is given in unscaled units and is scaled like the y-sort.
  if (floatAttribute(element, "feetOffset", &l.feetOffset)) l.feetOffset *= g_screenScaleY;
  // feetLength resets the width to 1, so feetWidth must follow it to take effect.
  if (floatAttribute(element, "feetLength", &l.feetLength)) l.feetWidth = 1.0f;
  floatAttribute(element, "feetWidth", &l.feetWidth);
}

// ---------------------------------------------------------------------------
// Refreshing the hotspot
// ---------------------------------------------------------------------------

void GameObject::refreshHotspot() {
  // Only the hotspot is re-read; no other field of the object changes.
  std::string path = definitionPath(m_name);
  size_t size = 0;
  FileBuffer buffer(DataManager::loadFile(path.c_str(), &size));
  if (!buffer) kz8_fatal(kz8_format("Failed to read [%s]", path.c_str()));
  KZ8::XMLDocument doc;
  doc.Parse(std::string(buffer.get(), size).c_str());
  KZ8::XMLElement* definition = doc.FirstChildElement(OBJECT_DEFINITION_ROOT);
  // Unlike loadDefinition, a missing root is fatal here, and parse errors are not checked first.
  if (!definition) kz8_fatal("failed to find <object-definition>!");
  for (KZ8::XMLNode* node = definition->FirstChild(); node; node = node->NextSibling()) {
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    KZ8::XMLElement* element = node->ToElement();
    // The scan stops at the first hotspot found inside a matching context; otherwise the last
    // hotspot read stays in force.
    if (element && refreshHotspotElement(element, 0)) break;
  }
}

// A typed hotspot inside a matching context wins; one at the top level (or
// one without a type) can still be replaced by a later one.
bool GameObject::refreshHotspotElement(KZ8::XMLElement* element, int depth) {
  const std::string& name = element->ValueStr();
  if (name == "context") {
    KZ8_CHECK(g_globalVars);
    // A context whose global does not match is skipped along with everything in it.
    if (g_globalVars->getGVar(attributeOf(element, "global")) != intAttribute(element, "value")) return false;
    KZ8::XMLNode* first = element->FirstChild();
    // Only the first child of a context is examined; its later children are never visited.
    if (!first) return false;
    KZ8_CHECK(isElementOrComment(first));
    KZ8::XMLElement* child = first->ToElement();
    // If that first child is a comment, ToElement gives null and the context yields nothing.
    return child && refreshHotspotElement(child, depth + 1);
  }
  if (name != "hotspot") return false;
  // The position is written before the type test, so even a hotspot that does not end the scan
  // moves the point.
  m_hotspot.x = static_cast<float>(intAttribute(element, "x"));
  m_hotspot.y = static_cast<float>(intAttribute(element, "y"));
  const char* type = element->Attribute("type");
  // A hotspot without a type keeps the previous type and never ends the scan.
  if (!type) return false;
  // Every type text the definition reader knows; an unknown text gives type 0.
  m_hotspotType = kz8_hotspot_type(type);
  if (kz8_hotspot_type_is_exit(m_hotspotType)) m_exit = true;
  // A hotspot at depth 0 returns false, so a later hotspot can still replace it.
  return depth > 0;
}
