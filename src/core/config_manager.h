// The player's settings: "kz8.ini" in the user folder, lines of key=value kept in
// key order. Boolean options are on when their key exists, whatever the value.
// A line that is no setting is skipped; the file is written whole through the
// safe replacement (see safe_file.h). Setters do not save; callers save after
// a change (the menus after each one), and the destructor saves once more. One
// instance, g_configManager.
#pragma once

#include <map>
#include <string>

struct DisplayConfig;

constexpr const char* CONFIG_FILE_NAME = "kz8.ini";
constexpr int MAX_CONFIG_LINE = 127;  // characters of a settings line; a longer line is skipped

class ConfigManager {
 public:
  ConfigManager();  // loads "kz8.ini"
  virtual ~ConfigManager();  // saves

  virtual void load();
  virtual void save();
  virtual void setString(const std::string& key, const std::string& value);
  virtual void setInt(const std::string& key, int value);
  // The value, or "<empty>" for a missing key.
  virtual std::string getString(const std::string& key);
  // atoi of the value; 0 for a missing key.
  virtual int getInt(const std::string& key);
  virtual void erase(const std::string& key);
  virtual bool hasKey(const std::string& key);

  const std::map<std::string, std::string>& values() const { return m_values; }

 private:
  const std::string m_empty = "<empty>";
  std::map<std::string, std::string> m_values;
};

extern ConfigManager* g_configManager;

// The settings rules of start-up, run once after the settings load: defaults for
// "fullscreen" and "monitor", dropping obsolete keys and default volumes, the text
// language (loads its text table), and the display-size override, which may
// replace *request's display size.
void kz8_apply_startup_settings(ConfigManager* config, DisplayConfig* request);
