// kz8-data cipher: the cipher puzzle's table for a message of a text table, made
// by the engine's own set-up (fixed seed, draw and lower-casing), so that the
// demo's build can check that its telegram deciphers.
#include <cstdio>
#include <string>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "core/util.h"
#include "tool.h"
#include "ui/minigame_encryption.h"

namespace {

// A letter as UTF-8 for printing.
std::string utf8(uint16_t unit) {
  // Encodes one 16-bit unit as 1 to 3 UTF-8 bytes; e.g. 0xE9 gives 0xC0|(0xE9>>6)=0xC3, then
  // 0x80|(0xE9&0x3F)=0xA9.
  std::string out;
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    // A uint16_t never exceeds 0xFFFF, so three bytes are the most this needs.
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return out;
}

int runCipher(const ToolArgs& args) {
  std::string language = "english";
  std::vector<std::string> positional;
  // --language takes the next argument as its value; other words starting with "--" are refused,
  // and everything else, a single dash included, is positional.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--language") {
      if (i + 1 >= args.size()) return tool_fail("cipher: --language needs a value");
      language = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      return tool_fail("cipher: unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return tool_fail("cipher takes DATA_DIR KEY (see --help)");
  std::string folder = positional[0];
  // The slash is added only when missing, so "data" and "data/" give the same folder; an empty
  // argument stays empty.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  setDataFolder(folder);
  // The folder must be set before DataManager starts, and DataManager must be up before the table
  // is looked up or loaded.
  DataManager::init();
  const std::string table = "languages/" + language + ".txa";
  // The archive lookup comes first, so a missing table fails before load is tried; both failures
  // report the same message.
  if (!DataManager::fileExists(table.c_str()) || !TextTable::load(language.c_str()))
    return tool_fail("cipher: no " + table + " in " + folder);
  const std::string& key = positional[1];
  if (!TextTable::has(key.c_str())) return tool_fail("cipher: no text '" + key + "' in " + table);

  MinigameEncryption puzzle;
  // setup is given the text key, not the message, so the table must still be loaded here and
  // unloaded only afterwards.
  puzzle.setup(key.c_str());
  printf("%zu letters (plain -> cipher)\n", puzzle.letters().size());
  for (const CipherLetter& letter : puzzle.letters())
    printf("%s -> %s\n", utf8(letter.plain).c_str(), utf8(letter.cipher).c_str());
  printf("%zu keys\n", puzzle.keys().size());
  printf(puzzle.usedFallback() ? "fallback: the draw alone does not end for this message\n"
                               : "draw: ends without the fallback\n");
  // Shut down in the reverse order of start-up.
  TextTable::unload();
  DataManager::shutdown();
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(cipher, "cipher", "print the cipher puzzle's table for a message",
                "usage: kz8-data cipher [--language NAME] DATA_DIR KEY\n"
                "\n"
                "Reads the text KEY from \"languages/NAME.txa\" (default english) in the\n"
                "archives of DATA_DIR and sets the cipher puzzle up on it as the engine does\n"
                "(init_encrypt): prints each distinct letter of the message, lower-cased, with\n"
                "the letter that stands for it, the number of keyboard keys, and whether the\n"
                "message needed the fallback of the draw (one distinct letter, or the last\n"
                "letter left with only itself). Saved games keep guesses by cipher letter: a\n"
                "change of this table breaks them.\n",
                runCipher);
