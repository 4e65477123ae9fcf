#include "core/config_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/data_manager.h"
#include "core/display_config.h"
#include "core/folders.h"
#include "core/safe_file.h"
#include "core/text_table.h"

ConfigManager* g_configManager = nullptr;

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One line of the file as read: at most MAX_CONFIG_LINE characters are kept;
// longer says the line had more.
struct ConfigLine {
  std::string text;
  bool longer = false;
};

// The next line (up to a line feed or the end of the file) with its first
// carriage return and what follows cut off; false at the end of the file.
bool readLine(FILE* fp, ConfigLine* line) {
  line->text.clear();
  line->longer = false;
  bool ended = false;  // a carriage return ended the line's text
  int c = getc(fp);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = getc(fp)) {
    if (c == '\r') ended = true;
    if (ended) continue;
    if (line->text.size() < static_cast<size_t>(MAX_CONFIG_LINE))
      line->text.push_back(static_cast<char>(c));
    else
      line->longer = true;
  }
  return true;
}

// key=value, the key beginning with a letter; anything else is no setting.
bool isSetting(const ConfigLine& line) {
  return !line.longer && !line.text.empty() && isLetter(line.text[0]) && line.text.find('\0') == std::string::npos &&
         line.text.find('=') != std::string::npos;
}

}  // namespace

ConfigManager::ConfigManager() { load(); }

ConfigManager::~ConfigManager() { save(); }

// A line that is no setting (empty, too long, without "=", not starting with a
// letter, holding a NUL) is skipped: stopping there would lose every later
// setting, as the next save writes the file from what was loaded.
void ConfigManager::load() {
  FILE* fp = DataManager::openUserFile(CONFIG_FILE_NAME, 0);
  if (!fp) return;
  ConfigLine line;
  while (readLine(fp, &line)) {
    if (!isSetting(line)) continue;
    size_t equals = line.text.find('=');
    setString(line.text.substr(0, equals), line.text.substr(equals + 1));
  }
  fclose(fp);
}

// Replaced whole or not at all: a kill or a full disk in the middle of the
// write must not leave the player with half the settings.
void ConfigManager::save() {
  std::string text;
  for (const auto& [key, value] : m_values) text += key + "=" + value + "\n";
  kz8_replace_file(std::string(getUserDataFolder()) + CONFIG_FILE_NAME, text.data(), text.size());
}

void ConfigManager::setString(const std::string& key, const std::string& value) { m_values[key] = value; }

void ConfigManager::setInt(const std::string& key, int value) { m_values[key] = std::to_string(value); }

std::string ConfigManager::getString(const std::string& key) {
  auto it = m_values.find(key);
  return it == m_values.end() ? m_empty : it->second;
}

int ConfigManager::getInt(const std::string& key) {
  auto it = m_values.find(key);
  return it == m_values.end() ? 0 : atoi(it->second.c_str());
}

void ConfigManager::erase(const std::string& key) { m_values.erase(key); }

bool ConfigManager::hasKey(const std::string& key) { return m_values.count(key) != 0; }

// ---------------------------------------------------------------------------
// Start-up rules
// ---------------------------------------------------------------------------

namespace {

constexpr int DEFAULT_VOLUME_PERCENT = 75;  // the audio manager's default; not stored

void chooseTextLanguage(ConfigManager* config) {
  std::string wanted = config->hasKey("text_language") ? config->getString("text_language")
                                                       : kz8_language_name(defaultLanguageFromOS());
  if (!TextTable::load(wanted.c_str())) TextTable::load("english");
  config->setString("text_language", g_textLanguage);
}

// The stored display size survives only when it is plausible for the request:
// within half to twice its logical width, and exactly 16:9.
void checkDisplaySize(ConfigManager* config, DisplayConfig* request) {
  if (!config->hasKey("display_width") || !config->hasKey("display_height")) return;
  int width = config->getInt("display_width");
  int height = config->getInt("display_height");
  int logical = request->logicalWidth;
  bool accepted = width >= logical / 2 && width <= logical * 2 && width != 0 &&
                  static_cast<float>(height) / static_cast<float>(width) == 0.5625f;
  if (accepted) {
    request->displayWidth = width;
    request->displayHeight = height;
  } else {
    config->erase("display_width");
    config->erase("display_height");
  }
}

}  // namespace

void kz8_apply_startup_settings(ConfigManager* config, DisplayConfig* request) {
  if (!config->hasKey("fullscreen")) config->setInt("fullscreen", 1);
  if (!config->hasKey("monitor")) config->setInt("monitor", 0);
  if (config->hasKey("metrics_uid") || config->hasKey("boot_num")) {
    config->erase("metrics_uid");
    config->erase("boot_num");
  }
  for (const char* key : {"volume_music", "volume_sfx", "volume_speech"}) {
    if (config->getInt(key) == DEFAULT_VOLUME_PERCENT) config->erase(key);
  }
  chooseTextLanguage(config);
  checkDisplaySize(config, request);
}
