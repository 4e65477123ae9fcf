// Writing and restoring the saved-game body (see save_body.h).
#include "engine/save_body.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/audio_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/play_statistics.h"
#include "core/xml.h"
#include "engine/game.h"
#include "saves/save_file.h"
#include "saves/save_file_manager.h"
#include "saves/save_format.h"
#include "script/global_vars.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "world/achievements.h"
#include "world/game_object.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/mega_set.h"
#include "world/pushed_megas.h"
#include "world/speech_history.h"

namespace {

using Element = KZ8::XMLElement;

// Effect channels whose looping sounds are saved.
const int SAVED_SFX_CHANNELS = 4;
const float RESTORE_MUSIC_FADE_SECONDS = 0.5f;

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

void addText(KZ8::XMLNode* root, const char* name, const char* text) {
  auto* element = new Element(name);
  element->LinkEndChild(new TiXmlText(text));
  root->LinkEndChild(element);
}

void addInt(KZ8::XMLNode* root, const char* name, int value) {
  char text[16];
  snprintf(text, sizeof(text), "%d", value);
  addText(root, name, text);
}

void setVolume(Element* element, double volume) {
  char text[32];
  snprintf(text, sizeof(text), "%g", volume);
  element->SetAttribute("volume", text);
}

void addSavedText(KZ8::XMLNode* root, const char* name, const std::string& text) { addText(root, name, text.c_str()); }

// --- Writers, one a row of the list below ---

void writeVersion(Game&, KZ8::XMLNode* root) { addInt(root, "version", SAVE_BODY_VERSION); }
void writePlayTime(Game& game, KZ8::XMLNode* root) { addInt(root, "time", game.updatePlayTime()); }
void writePlatform(Game& game, KZ8::XMLNode* root) {
  addText(root, "platform", game.m_system ? game.m_system->platformName() : "");
}
void writePercent(Game& game, KZ8::XMLNode* root) { addInt(root, "percent", game.m_percent); }
void writeHintsRevealed(Game& game, KZ8::XMLNode* root) { addInt(root, "hints", game.m_hintsRevealed); }
void writeSessions(Game& game, KZ8::XMLNode* root) { addInt(root, "sessions", game.m_sessions); }
void writeGameUid(Game& game, KZ8::XMLNode* root) { addInt(root, "gameUID", game.m_gameNum); }
void writeFlags(Game&, KZ8::XMLNode* root) {
  g_globalVars->save(root);
}
void writeSpeechHistory(Game&, KZ8::XMLNode* root) {
  g_speechHistory->save(root);
}
void writeLocation(Game&, KZ8::XMLNode* root) { addSavedText(root, "location", g_location->name()); }
void writeLocationNameRef(Game&, KZ8::XMLNode* root) {
  addSavedText(root, "location-name-ref", g_location->nameKey());
}
void writeButtonFilter(Game& game, KZ8::XMLNode* root) { addInt(root, "button-filter", game.m_buttonFilter); }
void writePushedLocations(Game& game, KZ8::XMLNode* root) {
  for (const std::string& pushed : game.m_pushedLocations) addSavedText(root, "pop_location", pushed);
}
void writePlayerName(Game& game, KZ8::XMLNode* root) { addSavedText(root, "player_name", game.m_activePlayerName); }
void writeHints(Game&, KZ8::XMLNode* root) {
  g_hints->save(root);
}
void writePushedMegas(Game&, KZ8::XMLNode* root) {
  g_pushedMegas->save(root);
}
void writeFeet(Game&, KZ8::XMLNode* root) {
  g_location->saveFeet(root);
}
void writeExtraCoordInfo(Game&, KZ8::XMLNode* root) {
  g_location->saveExtraCoordInfo(root);
}
void writeInventory(Game&, KZ8::XMLNode* root) {
  g_inventory->save(root);
}
void writeAchievements(Game&, KZ8::XMLNode* root) {
  g_achievements->save(root);
}

void writeMusic(Game&, KZ8::XMLNode* root) {
  AudioManager* audio = g_audioManager;
  // Players save from the menu, whose music holds the game's track paused.
  bool playing = audio->isMusicPlaying() || audio->musicHeldByMenu();
  if (!playing || audio->currentMusic().empty()) return;
  auto* music = new Element("music");
  music->SetAttribute("name", audio->currentMusic().c_str());
  music->SetAttribute("loop", audio->musicLoop() ? 1 : 0);
  setVolume(music, audio->musicTrackVolume());
  root->LinkEndChild(music);
}

void writeLoopingSfx(Game&, KZ8::XMLNode* root) {
  AudioManager* audio = g_audioManager;
  for (int channel = 0; channel < SAVED_SFX_CHANNELS; ++channel) {
    if (!audio->channelLoop(channel)) continue;
    auto* sfx = new Element("sfx");
    sfx->SetAttribute("name", audio->channelSound(channel).c_str());
    sfx->SetAttribute("channel", channel);
    setVolume(sfx, audio->channelVolume(channel));
    root->LinkEndChild(sfx);
  }
}

// A puzzle's state is saved only while it is open; what a restore hands it
// waits for the next init_encrypt or init_cuneform.
void writeEncryption(Game&, KZ8::XMLNode* root) {
  if (g_minigame_encryption && g_minigame_encryption->isActive()) g_minigame_encryption->save(root);
}
void writeCuneform(Game&, KZ8::XMLNode* root) {
  if (g_minigame_cuneform && g_minigame_cuneform->isActive()) g_minigame_cuneform->save(root);
}

// ---------------------------------------------------------------------------
// Reading: every handler reads through these, which give "" (and so 0) for a
// missing attribute or the text of an empty element, where TinyXML gives null.
// ---------------------------------------------------------------------------

const char* orEmpty(const char* text) { return text ? text : ""; }
const char* attribute(const Element& element, const char* name) { return orEmpty(element.Attribute(name)); }
const char* text(const Element& element) { return orEmpty(element.GetText()); }
int intAttribute(const Element& element, const char* name) { return atoi(attribute(element, name)); }
int intText(const Element& element) { return atoi(text(element)); }
// A missing or unreadable number is 0.
double doubleAttribute(const Element& element, const char* name) { return strtod(attribute(element, name), nullptr); }

void restorePlayTime(Game& game, const Element& e) { game.setPlayTime(intText(e)); }
// Above 100 (never written: the achievements stop the game's percent there)
// the body is refused before its restore begins (saves/restore_check.h).
void restorePercent(Game& game, const Element& e) { game.setPercent(intText(e)); }
void restoreHints(Game& game, const Element& e) { game.m_hintsRevealed = intText(e); }
void restoreSessions(Game& game, const Element& e) { game.m_sessions = intText(e); }
void restoreGameUid(Game& game, const Element& e) { game.m_gameNum = intText(e); }
void restoreButtonFilter(Game& game, const Element& e) { game.m_buttonFilter = intText(e); }
void restorePlayerName(Game& game, const Element& e) { game.m_activePlayerName = text(e); }

void restorePushedLocation(Game& game, const Element& e) {
  // An empty name would be a location change to nothing when it is popped.
  if (*text(e)) game.m_pushedLocations.push_back(text(e));
}

// A global this game's data does not define (a save of another version of
// the game, or an edited file) is left out instead of stopping the engine.
void restoreFlag(Game&, const Element& e) {
  const char* name = attribute(e, "name");
  if (!g_globalVars || g_globalVars->all().find(name) == g_globalVars->all().end()) {
    kz8_log(kz8_format("Saved game: unknown global '%s' skipped", name));
    return;
  }
  g_globalVars->setGVar(name, intAttribute(e, "value"));
}

void restoreSpeechHistory(Game&, const Element& e) {
  const char* flag = attribute(e, "flag");
  if (*flag) g_speechHistory->restore(flag, intAttribute(e, "value"));
}

// Loaded as a location change loads, without the audio-init and music-poll
// objects; the new Location is current before its load runs.
void restoreLocation(Game& game, const Element& e) {
  const char* name = text(e);
  delete g_location;
  g_location = nullptr;
  g_location = new Location();
  g_location->load(name, false);
  game.m_locationName = name;
  g_inventory->clear();
  g_playStatistics->onLocationLeave();
  g_playStatistics->onLocationEnter(name);
}

GameObject* savedObject(const Element& e) {
  return g_location ? g_location->findObjectByHash(kz8_hash(attribute(e, "object"))) : nullptr;
}

void restoreFeet(Game&, const Element& e) {
  auto* mega = dynamic_cast<Mega*>(savedObject(e));
  const char* dir = attribute(e, "dir");
  // An unknown direction would stop the engine in the character's code.
  if (!mega || kz8_mega_direction_index(dir) < 0) return;
  mega->setPositionAndDirection(static_cast<float>(intAttribute(e, "x")), static_cast<float>(intAttribute(e, "y")),
                                dir);
}

void restoreExtraCoordInfo(Game&, const Element& e) {
  GameObject* object = savedObject(e);
  if (!object) return;
  object->m_positionOffset = WorldPoint{static_cast<float>(intAttribute(e, "x")),
                                        static_cast<float>(intAttribute(e, "y"))};
  *object->giveHotspot() = WorldPoint{static_cast<float>(intAttribute(e, "hotspotx")),
                                      static_cast<float>(intAttribute(e, "hotspoty"))};
}

void restorePushedMegaLocation(Game&, const Element& e) {
  g_pushedMegas->setLocationName(text(e));
}

void restorePushedMega(Game&, const Element& e) {
  g_pushedMegas->add(attribute(e, "mega"), intAttribute(e, "x"), intAttribute(e, "y"), intAttribute(e, "dir"),
                     strcmp(attribute(e, "hotspot"), "true") == 0);
}

// Played, then paused: the track waits until the menu music stops.
void restoreMusic(Game&, const Element& e) {
  g_audioManager->playMusic(attribute(e, "name"), static_cast<float>(doubleAttribute(e, "volume")),
                            intAttribute(e, "loop") != 0, RESTORE_MUSIC_FADE_SECONDS);
  g_audioManager->pauseMusic();
}

void restoreSfx(Game&, const Element& e) {
  int channel = intAttribute(e, "channel");
  // Only the channels the effects play on; the driver refuses the others.
  if (channel < 0 || channel > UI_SFX_CHANNEL) return;
  g_audioManager->playSfx(attribute(e, "name"), channel, static_cast<float>(doubleAttribute(e, "volume")), true);
  g_audioManager->pauseSfx();
}

void restoreHintStart(Game&, const Element& e) {
  g_hints->restoreStart(attribute(e, "initial"));
}

void restoreHintHistory(Game&, const Element& e) {
  const char* hint = attribute(e, "hint");
  if (*hint) g_hints->restoreHistoryEntry(hint, intAttribute(e, "answer"));
}

// Each item is added under a new timestamp, which keeps their order.
void restoreInventory(Game&, const Element& e) {
  const char* owner = attribute(e, "owner");
  const char* item = attribute(e, "item");
  if (!*owner || !*item) return;
  int type = strcmp(attribute(e, "type"), "telephone") == 0 ? 2 : 0;
  g_inventory->addItem(owner, item, type, strcmp(attribute(e, "phone"), "yes") == 0);
}

void restoreAchievement(Game&, const Element& e) {
  const char* name = attribute(e, "name");
  if (*name) g_achievements->setPercent(name, intAttribute(e, "percent"));
}

void restoreEncryption(Game&, const Element& e) {
  g_minigame_encryption->restoreGuess(static_cast<uint16_t>(intAttribute(e, "initial")),
                                      static_cast<uint16_t>(intAttribute(e, "user")));
}

void restoreEncryptionSelected(Game&, const Element& e) {
  g_minigame_encryption->restoreSelected(static_cast<uint16_t>(intAttribute(e, "selected")));
}

void restoreCuneform(Game&, const Element& e) {
  g_minigame_cuneform->restorePlacement(intAttribute(e, "cune"), intAttribute(e, "word"));
}

void restoreCuneformSelected(Game&, const Element& e) {
  g_minigame_cuneform->restoreSelected(intAttribute(e, "cune"));
}

// One element of the body: who writes it and who takes it back. A row
// without a writer is written by the row before it (an owner that saves two
// elements); a row without a restore is ignored on restore.
struct Section {
  const char* element;
  void (*write)(Game& game, KZ8::XMLNode* root);
  void (*restore)(Game& game, const Element& element);
};

// In the body's order. Writing runs every writer from the top; restoring
// hands each element, in document order, to the row of its name (names not
// here are ignored).
const Section SECTIONS[] = {
    {"version", writeVersion, nullptr},
    {"time", writePlayTime, restorePlayTime},
    {"platform", writePlatform, nullptr},
    {"percent", writePercent, restorePercent},
    {"hints", writeHintsRevealed, restoreHints},
    {"sessions", writeSessions, restoreSessions},
    {"gameUID", writeGameUid, restoreGameUid},
    {"flag", writeFlags, restoreFlag},
    {"speech-history", writeSpeechHistory, restoreSpeechHistory},
    {"location", writeLocation, restoreLocation},
    {"location-name-ref", writeLocationNameRef, nullptr},  // read by the slot scan
    {"button-filter", writeButtonFilter, restoreButtonFilter},
    {"pop_location", writePushedLocations, restorePushedLocation},
    {"player_name", writePlayerName, restorePlayerName},
    {"hint-start", writeHints, restoreHintStart},
    {"hint-history", nullptr, restoreHintHistory},
    {"pushed_mega_location", writePushedMegas, restorePushedMegaLocation},
    {"pushed_mega", nullptr, restorePushedMega},
    {"feet", writeFeet, restoreFeet},
    {"extra-coord-info", writeExtraCoordInfo, restoreExtraCoordInfo},
    {"inventory", writeInventory, restoreInventory},
    {"achievement", writeAchievements, restoreAchievement},
    {"music", writeMusic, restoreMusic},
    {"sfx", writeLoopingSfx, restoreSfx},
    {"encryption", writeEncryption, restoreEncryption},
    {"encryption-selected", nullptr, restoreEncryptionSelected},
    {"cuneform", writeCuneform, restoreCuneform},
    {"cuneform-selected", nullptr, restoreCuneformSelected},
};

void restoreElement(Game& game, const Element& element) {
  for (const Section& section : SECTIONS) {
    if (strcmp(section.element, element.Value()) != 0) continue;
    if (section.restore) section.restore(game, element);
    return;
  }
}

// Step 2 of a restore: the old location and its sound go at once.
void clearCurrentWorld() {
  delete g_location;
  g_location = nullptr;
  g_audioManager->stopMusic(0.0f);
  g_audioManager->stopAllSfx();
  g_audioManager->stopSpeech();
}

}  // namespace

// ---------------------------------------------------------------------------
// Public
// ---------------------------------------------------------------------------

std::string writeSaveGameXml(Game& game) {
  KZ8::XMLDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new Element(SAVE_ROOT);
  document.LinkEndChild(root);

  for (const Section& section : SECTIONS) {
    if (section.write) section.write(game, root);
  }

  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\n");
  document.Accept(&printer);
  return printer.CStr();
}

bool restoreSaveGameXml(Game& game, const std::string& body) {
  KZ8::XMLDocument document;
  if (!kz8_parse_save_body(body, &document) || !kz8_save_children_valid(*document.RootElement())) return false;

  clearCurrentWorld();
  for (const KZ8::XMLNode* node = document.RootElement()->FirstChild(); node; node = node->NextSibling()) {
    if (const Element* element = node->ToElement()) restoreElement(game, *element);
  }
  if (!g_location) return false;
  g_location->cameraFollowPlayer();
  g_playStatistics->restartClock();
  return true;
}

namespace {

// The body first: writing it brings the play time up to date.
SavedGame runningGame() {
  SavedGame saved;
  saved.body = writeSaveGameXml(*g_game);
  saved.percent = g_game->m_percent;
  saved.playTime = g_game->m_playTime;
  return saved;
}

}  // namespace

bool kz8_save_game(int slot) { return g_game && g_saveFileManager->saveToSlot(slot, runningGame()); }

bool kz8_autosave() { return g_game && g_saveFileManager->autosave(runningGame()); }
