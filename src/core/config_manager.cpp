#include "core/config_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/data_manager.h"
#include "core/display_config.h"
#include "core/folders.h"
#include "core/text_table.h"

ConfigManager* g_configManager = nullptr;

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

ConfigManager::ConfigManager() { load(); }

ConfigManager::~ConfigManager() { save(); }

void ConfigManager::load() {
  FILE* fp = DataManager::openUserFile(CONFIG_FILE_NAME, 0);
  if (!fp) return;
  char line[MAX_CONFIG_LINE + 1];
  // A line longer than 127 characters is read on as the next line; a line that
  // does not start with a letter or has no "=" ends the loading.
  while (fgets(line, sizeof(line), fp)) {
    if (!isLetter(line[0])) break;
    line[strcspn(line, "\r\n")] = 0;
    char* equals = strchr(line, '=');
    if (!equals) break;
    *equals = 0;
    setString(line, equals + 1);
  }
  fclose(fp);
}

void ConfigManager::save() {
  std::string text;
  for (const auto& [key, value] : m_values) text += key + "=" + value + "\n";
  FILE* fp = DataManager::openUserFile(CONFIG_FILE_NAME, 1);
  if (!fp) return;
  fwrite(text.data(), 1, text.size(), fp);
  fclose(fp);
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
