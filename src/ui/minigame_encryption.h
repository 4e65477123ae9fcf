// The cipher puzzle (g_minigame_encryption): a message from the text table is
// shown with every letter replaced by another, and the player gives plain
// letters to the cipher letters with an on-screen keyboard until the message
// reads right, which sets the script global "telegram_solved".
//
// The cipher comes from a local RandomState seeded with 42, so a message gives
// the same cipher on every run; saved guesses name cipher letters and rely on
// it. The seed, the draw and the lower-casing table are therefore game data:
// a golden test holds them. Letters are UTF-16 units.
//
// The object lives for the whole process; a script's init_encrypt rebuilds it,
// end_encrypt and every location change only deactivate it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class Font;
class TiXmlNode;

constexpr int32_t CIPHER_SEED = 42;
constexpr float PUZZLE_CLICK_DISTANCE_SQ = 1600.0f;  // 40 pixels
constexpr uint16_t CIPHER_BLANK = 32;
constexpr const char* CIPHER_SOLVED_GLOBAL = "telegram_solved";

// One entry of the cipher table: a distinct letter of the message.
struct CipherLetter {
  uint16_t plain = 0;   // lower case
  uint16_t cipher = 0;  // the letter shown in its place
  uint16_t guess = 0;   // the player's plain letter for it
  bool guessed = false;
  bool taken = false;   // its plain letter already serves as a cipher letter (the draw)
};

// A key of the on-screen keyboard.
struct CipherKey {
  uint16_t letter = 0;
  float x = 0.0f;  // centre, screen pixels
  float y = 0.0f;
};

// A guess read from a saved game, applied by the next setup.
struct CipherGuess {
  uint16_t cipher = 0;
  uint16_t guess = 0;
};

// One character of the message.
struct CipherChar {
  uint16_t code = 0;      // lower case
  float hitX = 0.0f;      // where clicks find it, screen pixels
  float hitY = 0.0f;
  float layoutX = 0.0f;   // where it is drawn (centred), screen pixels
  float layoutY = 0.0f;
};

// The locale-free lower case of a UTF-16 unit (ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic capitals; everything else stays).
uint16_t kz8_cipher_lower(uint16_t c);

// Fills each entry's cipher letter from plain letters by the puzzle's draw:
// for each entry j in order, r is drawn from 0 to n - 1 (kz8_rand_int's rule
// on a local state seeded with CIPHER_SEED) until r != j and entry r is not
// taken. Where that draw could never end, the table still becomes a
// permutation: with at most one letter it is the identity; when only the last
// entry is left for itself, it takes entry 0's cipher letter and entry 0 takes
// the last plain letter. Answers whether that fallback was needed.
bool kz8_cipher_draw(std::vector<CipherLetter>& letters);

class MinigameEncryption {
 public:
  // Rebuilds the puzzle from the text of textKey and makes it active (UI mode
  // 24). Fatal, naming the key, when the text is not valid UTF-8 or too long.
  void setup(const char* textKey);
  // The same from the text itself (the data tool and tests).
  void setupText(const char* text, const char* textKey);
  // A click at screen (x, y): selects a cipher letter or gives it a key's letter.
  void click(float x, float y);
  // Draws the keyboard and the message (while active).
  void render();
  // Places the keys and the message's characters (layout and hit points) with
  // the font's measures on a width x height screen; render draws at these
  // places and clicks find them.
  void layout(Font& font, float width, float height);
  bool solved() const;

  // --- Saved games ---
  // Appends one "encryption" element per guessed entry, then "encryption-selected".
  void save(TiXmlNode* body) const;
  // An "encryption" element: queued for the next setup.
  void restoreGuess(uint16_t cipher, uint16_t guess);
  // "encryption-selected": at once.
  void restoreSelected(uint16_t cipher) { m_selected = cipher; }
  // Drops the waiting guesses and the selection (a restore replaces the game).
  void forget() {
    m_pending.clear();
    m_selected = 0;
  }

  bool isActive() const { return m_active; }
  void deactivate() { m_active = false; }
  bool usedFallback() const { return m_usedFallback; }
  uint16_t selected() const { return m_selected; }
  float keyboardAlpha() const { return m_keyboardAlpha; }
  const std::vector<CipherLetter>& letters() const { return m_letters; }
  const std::vector<CipherKey>& keys() const { return m_keys; }
  const std::vector<CipherChar>& message() const { return m_message; }
  const std::vector<CipherGuess>& pendingGuesses() const { return m_pending; }
  // The table entry of a plain letter, or -1.
  int entryOf(uint16_t plain) const;

 private:
  void buildTable();
  void buildKeyboard();
  void autosave() const;

  bool m_active = false;
  std::vector<CipherLetter> m_letters;
  std::vector<CipherKey> m_keys;
  std::vector<CipherGuess> m_pending;
  uint16_t m_selected = 0;  // a cipher letter; 0 none
  std::vector<CipherChar> m_message;
  float m_keyboardAlpha = 64.0f;
  bool m_usedFallback = false;
};

extern MinigameEncryption* g_minigame_encryption;

// The puzzles' script functions: init_encrypt, end_encrypt and init_cuneform
// (puzzle_functions.cpp).
void kz8_install_puzzle_functions();
