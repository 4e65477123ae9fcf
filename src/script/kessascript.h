// KessaScript: a compiled script file ("compiled.kessa") with its function list
// (".funct") loaded and bound to the built-in script functions, and the
// interpreter that runs its scripts in place. One engine per file: the Game owns
// the globals engine, each Location its own. Contexts point into the engine's
// file buffer and are valid while the engine lives. Main thread only.
//
// Loading reads every file through the script file loader, which is the data
// manager unless a tool or test installs another (kz8_set_script_file_loader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data_manager.h"
#include "script/script_engine.h"

// Returns a malloc'd copy of the resource at path (the caller frees it) and its
// size, or null when there is none; a path containing ".xml" gets a 0 byte after
// its size, as DataManager::loadFile does.
using ScriptFileLoader = char* (*)(const char* path, size_t* size);
// Installs loader; null restores DataManager::loadFile.
void kz8_set_script_file_loader(ScriptFileLoader loader);

// A loaded ".funct" list: count entries of u32 name hashes.
struct ScriptFunctionList {
  const unsigned char* hashes = nullptr;
  int count = 0;
  uint32_t hash(int j) const;
};

class KessaScript : public ScriptEngine {
 public:
  // Loads path, path + ".funct", and binds the built-in functions by name.
  explicit KessaScript(const char* path);
  ~KessaScript() override;

  ScriptContext getScript(const char* name) override;
  bool hasScript(const char* name) override;
  bool Process_logic_script(ScriptContext& context, bool trace) override;
  int skipTwoWords(int index) override;
  int32_t readInt32(ScriptContext& context) override;
  const char* readString(ScriptContext& context) override;

  // Decodes the call at context.pc and performs it; returns the handler's byte.
  virtual uint8_t callFunction(ScriptContext& context);
  // Binds the first slot of the list whose hash is the name's to handler.
  virtual void registerFunction(const char* name, ScriptFunction handler, const ScriptFunctionList& list);

  const std::string& path() const { return m_path; }
  int scriptCount() const { return m_scriptCount; }

 private:
  friend class ScriptRun;

  // Words from data to the end of the file; data must lie in this engine's file.
  int wordsAvailable(const unsigned char* data) const;
  [[noreturn]] void reportUnboundSlot(int slot);

  FileBuffer m_file;
  size_t m_fileSize = 0;
  const unsigned char* m_runData = nullptr;  // script of the run in progress (or the last one)
  int m_scriptCount = 0;
  std::string m_path;
  const char* m_strings[CALL_ARG_SLOTS] = {};  // arguments of the call in progress
  int32_t m_ints[CALL_ARG_SLOTS] = {};
};
