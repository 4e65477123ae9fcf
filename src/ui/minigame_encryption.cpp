// The cipher puzzle: set-up, clicks, drawing and saved state (see
// minigame_encryption.h).
#include "ui/minigame_encryption.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/hash.h"
#include "core/log.h"
#include "core/random.h"
#include "core/text_table.h"
#include "core/util.h"
#include "core/xml.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "menus/game_services.h"
#include "script/global_vars.h"
#include "ui/ui.h"

MinigameEncryption* g_minigame_encryption = nullptr;

namespace {

constexpr float ALPHA_DIM = 64.0f;
constexpr float ALPHA_FULL = 255.0f;
constexpr float ALPHA_STEP = 8.0f;  // per drawn frame while a letter is selected
constexpr Colour KEY_COLOUR = {140, 140, 140, 255};
constexpr Colour KEY_TEXT = {240, 240, 240, 255};
constexpr Colour LETTER = {0, 0, 0, 255};
constexpr Colour LETTER_SELECTED = {225, 0, 0, 255};
constexpr Colour GUESS = {0, 0, 225, 255};

// A pair of upper and lower case blocks: [first, last] map by +delta, or, with
// step 2, every second unit maps to the one after it.
struct CaseRange {
  uint16_t first;
  uint16_t last;
  int16_t delta;
  uint8_t step;  // 1: the whole range is upper case; 2: every second unit from first
};
constexpr CaseRange CASE_RANGES[] = {
    {0x0041, 0x005A, 32, 1},  {0x00C0, 0x00D6, 32, 1},  {0x00D8, 0x00DE, 32, 1},  {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},   {0x0139, 0x0147, 1, 2},   {0x014A, 0x0176, 1, 2},   {0x0179, 0x017D, 1, 2},
    {0x0391, 0x03A1, 32, 1},  {0x03A3, 0x03AB, 32, 1},  {0x0400, 0x040F, 80, 1},  {0x0410, 0x042F, 32, 1},
};

float squared(float dx, float dy) { return dx * dx + dy * dy; }

Colour withAlpha(Colour c, float alpha) {
  c.a = static_cast<uint8_t>(alpha);
  return c;
}

}  // namespace

uint16_t kz8_cipher_lower(uint16_t c) {
  if (c == 0x0130) return 'i';   // capital I with dot
  if (c == 0x0178) return 0xFF;  // capital Y with diaeresis
  for (const CaseRange& range : CASE_RANGES) {
    if (c < range.first || c > range.last) continue;
    if ((c - range.first) % range.step != 0) return c;
    return static_cast<uint16_t>(c + range.delta);
  }
  return c;
}

// ---------------------------------------------------------------------------
// The draw
// ---------------------------------------------------------------------------

bool kz8_cipher_draw(std::vector<CipherLetter>& letters) {
  const int n = static_cast<int>(letters.size());
  for (CipherLetter& letter : letters) {
    letter.taken = false;
    letter.cipher = letter.plain;
  }
  if (n <= 1) return n == 1;  // one letter has nothing to change places with
  RandomState state;
  kz8_rand_seed(&state, CIPHER_SEED);
  for (int j = 0; j < n; ++j) {
    // Only the last entry can find itself the one left untaken.
    if (j == n - 1 && !letters[j].taken) {
      bool other = false;
      for (int r = 0; r < n - 1; ++r) other = other || !letters[r].taken;
      if (!other) {
        letters[j].taken = true;
        letters[j].cipher = letters[0].cipher;
        letters[0].cipher = letters[j].plain;
        return true;
      }
    }
    int r;
    do {
      r = kz8_rand_int(&state, 0, n - 1);
    } while (r == j || letters[r].taken);
    letters[r].taken = true;
    letters[j].cipher = letters[r].plain;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void MinigameEncryption::setup(const char* textKey) {
  setupText(TextTable::getByHash(kz8_hash(textKey)), textKey);
}

void MinigameEncryption::setupText(const char* text, const char* textKey) {
  m_letters.clear();
  m_keys.clear();
  m_message.clear();
  m_active = true;
  // No interface in the data tool, nor in a first location's init scripts.
  if (g_ui) g_ui->enterPuzzleMode(UI_MODE_CIPHER);
  m_keyboardAlpha = m_selected != 0 ? ALPHA_FULL : ALPHA_DIM;

  // The widened text lives in a shared buffer: copied at once.
  const uint16_t* wide = kz8_widen(text);
  if (!wide) kz8_fatal(kz8_format("Cipher text '%s' is not valid UTF-8 or longer than %d units", textKey,
                                  MAX_WIDE_TEXT - 1));
  for (const uint16_t* c = wide; *c; ++c) {
    CipherChar ch;
    ch.code = kz8_cipher_lower(*c);
    m_message.push_back(ch);
  }
  buildTable();
  for (const CipherGuess& pending : m_pending) {
    for (CipherLetter& letter : m_letters) {
      if (letter.cipher != pending.cipher) continue;
      letter.guess = pending.guess;
      letter.guessed = true;
    }
  }
  m_pending.clear();
  buildKeyboard();
}

void MinigameEncryption::buildTable() {
  for (const CipherChar& ch : m_message) {
    if (ch.code == CIPHER_BLANK || entryOf(ch.code) >= 0) continue;
    CipherLetter letter;
    letter.plain = ch.code;
    m_letters.push_back(letter);
  }
  m_usedFallback = kz8_cipher_draw(m_letters);
}

// 'a' to 'z', then the message's other letters in order of first appearance.
void MinigameEncryption::buildKeyboard() {
  for (uint16_t c = 'a'; c <= 'z'; ++c) m_keys.push_back(CipherKey{c, 0.0f, 0.0f});
  for (const CipherLetter& letter : m_letters) {
    if (letter.plain >= 'a' && letter.plain <= 'z') continue;
    m_keys.push_back(CipherKey{letter.plain, 0.0f, 0.0f});
  }
}

int MinigameEncryption::entryOf(uint16_t plain) const {
  for (size_t i = 0; i < m_letters.size(); ++i)
    if (m_letters[i].plain == plain) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------

void MinigameEncryption::click(float x, float y) {
  // 1. A character of the message selects its cipher letter (it beats a key).
  int best = -1;
  float bestDistance = PUZZLE_CLICK_DISTANCE_SQ;
  for (size_t i = 0; i < m_message.size(); ++i) {
    const CipherChar& ch = m_message[i];
    if (ch.code == CIPHER_BLANK) continue;
    float d = squared(ch.hitX - x, ch.hitY - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) {
    int entry = entryOf(m_message[best].code);
    if (entry >= 0) m_selected = m_letters[entry].cipher;
    autosave();
    return;
  }

  // 2. A key gives its letter to the selected cipher letter, taking it from
  // any other that had it.
  const CipherKey* key = nullptr;
  bestDistance = PUZZLE_CLICK_DISTANCE_SQ;
  for (const CipherKey& k : m_keys) {
    float d = squared(k.x - x, k.y - y);
    if (d < bestDistance) {
      bestDistance = d;
      key = &k;
    }
  }
  if (!key) return;
  for (CipherLetter& letter : m_letters)
    if (letter.guess == key->letter) letter.guessed = false;
  for (CipherLetter& letter : m_letters) {
    if (letter.cipher != m_selected) continue;
    letter.guess = key->letter;
    letter.guessed = true;
  }
  autosave();

  // 3.
  if (solved() && g_globalVars) g_globalVars->setGVar(CIPHER_SOLVED_GLOBAL, 1);
}

// A letter whose guess was taken by another keeps the letter but not the flag:
// only what the board shows (and a saved game keeps) counts.
bool MinigameEncryption::solved() const {
  for (const CipherLetter& letter : m_letters)
    if (!letter.guessed || letter.guess != letter.plain) return false;
  return true;
}

void MinigameEncryption::autosave() const {
  g_gameServices->autosave();
}

// ---------------------------------------------------------------------------
// Layout and drawing
// ---------------------------------------------------------------------------

void MinigameEncryption::layout(Font& font, float width, float height) {
  const float m = static_cast<float>(font.glyphBottom('M'));
  const float a = static_cast<float>(font.glyphAdvance('M'));

  // The keyboard: two centred rows, the first holding half the keys.
  const float k = 1.5f * m, p = 1.5f * k;
  const int n = static_cast<int>(m_keys.size());
  const int firstRow = n / 2;
  for (int i = 0; i < n; ++i) {
    bool first = i < firstRow;
    int count = first ? firstRow : n - firstRow;
    int column = first ? i : i - firstRow;
    float x = 0.5f * width - 0.5f * p * count + column * p;
    float y = height - 3.5f * k + (first ? 0.0f : p);
    m_keys[i].x = x + 0.5f * k;
    m_keys[i].y = y + 0.5f * k;
  }

  // The message, wrapped after its last blank. A line with no blank after its
  // first character breaks at the current one, so that a long word cannot
  // restart the same line for ever.
  const float left = 0.05f * width, limit = 0.98f * width;
  float x = left, y = 0.2f * height;
  int lineStart = 0, lastBlank = -1;
  const int count = static_cast<int>(m_message.size());
  for (int i = 0; i < count; ++i) {
    CipherChar& ch = m_message[i];
    ch.layoutX = x;
    ch.layoutY = y;
    if (ch.code == CIPHER_BLANK) lastBlank = i;
    x += 1.5f * a;
    if (x < limit) continue;
    int next = lastBlank > lineStart ? lastBlank + 1 : (i > lineStart ? i : i + 1);
    lineStart = next;
    lastBlank = -1;
    x = left;
    y += 2.0f * m;
    i = next - 1;
  }

  // Hit points: the layout x, and the middle of the drawn cipher letter.
  for (CipherChar& ch : m_message) {
    if (ch.code == CIPHER_BLANK) continue;
    int entry = entryOf(ch.code);
    if (entry < 0) continue;
    uint16_t shown = m_letters[entry].cipher;
    float top = ch.layoutY - 0.5f * font.glyphBottom(shown);
    ch.hitX = ch.layoutX;
    ch.hitY = top + 0.5f * font.glyphHeight(shown);
  }
}

void MinigameEncryption::render() {
  Font* font = SizePicker::puzzleFont();
  if (!font || !g_system) return;
  const float width = static_cast<float>(g_system->logicalWidth());
  const float height = static_cast<float>(g_system->logicalHeight());
  if (m_selected != 0) m_keyboardAlpha = fminf(m_keyboardAlpha + ALPHA_STEP, ALPHA_FULL);
  layout(*font, width, height);

  const float m = static_cast<float>(font->glyphBottom('M'));
  const float k = 1.5f * m;
  for (const CipherKey& key : m_keys) {
    float x = key.x - 0.5f * k, y = key.y - 0.5f * k;
    g_system->fillRect(x, y, x + k, y + k, withAlpha(KEY_COLOUR, m_keyboardAlpha));
    float tx = truncf(x + 0.5f * k - 0.5f * font->glyphAdvance(key.letter));
    float ty = truncf(y + 0.5f * k - 0.6f * font->glyphBottom(key.letter));
    font->drawChar(key.letter, tx, ty, withAlpha(KEY_TEXT, m_keyboardAlpha));
  }

  for (const CipherChar& ch : m_message) {
    if (ch.code == CIPHER_BLANK) continue;
    int entry = entryOf(ch.code);
    KZ8_CHECK(entry >= 0);  // i<m_letters.size(): setup put every letter in the table
    const CipherLetter& letter = m_letters[entry];
    float x = ch.layoutX - 0.5f * font->glyphAdvance(letter.cipher);
    float y = ch.layoutY - 0.5f * font->glyphBottom(letter.cipher);
    font->drawChar(letter.cipher, x, y, letter.cipher == m_selected ? LETTER_SELECTED : LETTER);
    if (letter.guessed) font->drawChar(letter.guess, x, ch.layoutY - 1.3f * m, GUESS);
  }
}

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

void MinigameEncryption::save(TiXmlNode* body) const {
  for (const CipherLetter& letter : m_letters) {
    if (!letter.guessed) continue;
    TiXmlElement element("encryption");
    element.SetAttribute("initial", letter.cipher);
    element.SetAttribute("user", letter.guess);
    body->InsertEndChild(element);
  }
  TiXmlElement selected("encryption-selected");
  selected.SetAttribute("selected", m_selected);
  body->InsertEndChild(selected);
}

void MinigameEncryption::restoreGuess(uint16_t cipher, uint16_t guess) { m_pending.push_back({cipher, guess}); }
