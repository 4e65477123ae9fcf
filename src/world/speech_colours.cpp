// Speaker colours (see speech_colours.h).
#include "world/speech_colours.h"

#include "core/data_manager.h"
#include "core/log.h"
#include "core/xml.h"
#include "world/game_object.h"

namespace {

// Every fatal message names this path, even when the text was given from memory.
const char* const COLOURS_PATH = "globals/colours.xml";

}  // namespace

// Starts null; nothing in this file sets it.
GlobalSpeechColours* g_speechColours = nullptr;

GlobalSpeechColours::GlobalSpeechColours() {
  size_t size = 0;
  // A missing file gives an empty buffer, and the table then stays empty.
  FileBuffer text(DataManager::loadFile(COLOURS_PATH, &size));
  if (text) load(text.get());
}

GlobalSpeechColours::GlobalSpeechColours(const char* xmlText) { load(xmlText); }

void GlobalSpeechColours::load(const char* xmlText) {
  KZ8::XMLDocument doc;
  doc.Parse(xmlText);
  // Malformed XML is fatal, reporting the parser's description and row.
  if (doc.Error()) kz8_fatal(kz8_format("%s: %s (line %d)", COLOURS_PATH, doc.ErrorDesc(), doc.ErrorRow()));
  KZ8::XMLNode* root = doc.FirstChild("speech-colours");
  // Without a <speech-colour> root there are simply no entries, not an error.
  if (!root) return;
  for (KZ8::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    // Only elements and comments may sit under the root; stray text fails this check.
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    KZ8::XMLElement* element = node->ToElement();
    // Comments and other elements are skipped.
    if (!element || element->ValueStr() != "speech-colour") continue;
    // Every entry names its speaker and all three channels; a partial one
    // would colour someone by accident.
    const char* who = element->Attribute("who");
    int r = 0, g = 0, b = 0;
    if (!who || element->QueryIntAttribute("r", &r) != TIXML_SUCCESS ||
        element->QueryIntAttribute("g", &g) != TIXML_SUCCESS || element->QueryIntAttribute("b", &b) != TIXML_SUCCESS)
      kz8_fatal(kz8_format("%s: <speech-colour> on line %d needs \"who\" and integer \"r\", \"g\" and \"b\"",
                           COLOURS_PATH, element->Row()));
    // A later entry for the same speaker replaces the earlier one; alpha is always opaque.
    m_colours[who] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
  }
}

bool GlobalSpeechColours::find(const char* speaker, Colour* colour) const {
  if (!speaker) return false;
  // The lookup matches names exactly, case included.
  auto it = m_colours.find(speaker);
  if (it == m_colours.end()) return false;
  *colour = it->second;
  return true;
}

void GlobalSpeechColours::applyColour(GameObject* object, const char* speaker) const {
  Colour colour;
  // A null object or an unknown speaker leaves everything unchanged.
  if (object && find(speaker, &colour)) object->m_speechColour = colour;
}
