// Hints (g_hints): which hint the hint screen offers, and how many answers of
// each hint the player has revealed. Reads "globals/hints.xml" once at start-up
// and lives until shutdown. A location names the hint to start from
// ("hint-start"); each refresh takes the first hint from there on whose
// conditions on script globals all hold. Answers are not listed in the file:
// they are the text table's keys <id>_ANSWER_001 upwards, up to the first gap.
// The revealed counts survive a new game; a restored "hint-start" replaces them.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xml.h"

constexpr int MAX_HINT_ANSWERS = 5;
constexpr const char* HINTS_PATH = "globals/hints.xml";

enum HintConditionKind : int32_t {
  HINT_EQUALS = 0,
  HINT_NOT_EQUALS = 1,
};

struct HintCondition {
  int32_t kind = HINT_EQUALS;
  std::string global;  // a script global's name
  int32_t value = 0;   // 0 when the element gives none
};

struct Hint {
  std::string id;
  std::string question;  // text key: id + "_QUESTION"
  std::vector<HintCondition> conditions;
  std::vector<std::string> m_answer;  // text keys id + "_ANSWER_001" onward
};

struct HintHistoryEntry {
  std::string id;
  int32_t answers = 0;  // revealed so far
};

class Hints {
 public:
  // Reads HINTS_PATH; every problem with the file is fatal.
  Hints();
  // Reads a document's text (named HINTS_PATH in messages).
  explicit Hints(const char* xmlText);
  Hints(const Hints&) = delete;
  Hints& operator=(const Hints&) = delete;

  // The first hint of that id becomes the start; an unknown id clears the start
  // and keeps everything else.
  void setStartHint(const char* id);
  // Chooses the current hint; true only when it changed (see hints.cpp).
  bool refresh();

  // The hint screen's questions: valid while hintChosen() holds.
  bool hintChosen() const { return m_hintChosen; }
  const char* currentQuestion() const;
  int answerCount() const;
  const char* answer(int n) const;  // n below answerCount()
  int answersShown() const;
  void revealNextAnswer();

  // Saved state: "hint-start" (when a start is set), then one "hint-history"
  // per entry, appended to parent.
  void save(KZ8::XMLNode* parent) const;
  // "hint-start": the start as setStartHint, and the history emptied.
  void restoreStart(const char* initial);
  // "hint-history": the pair appended.
  void restoreHistoryEntry(const char* hint, int32_t answers);

  const std::vector<Hint>& hints() const { return m_hints; }
  const std::vector<HintHistoryEntry>& history() const { return m_history; }
  int32_t currentIndex() const { return m_currentHint; }
  bool startHintSet() const { return m_startHintSet; }
  const std::string& startHintId() const { return m_startHintId; }

 private:
  void load(const char* xmlText);
  void readHint(KZ8::XMLElement* element);
  bool conditionsHold(const Hint& hint) const;
  // The first history entry of the current hint, or null.
  HintHistoryEntry* currentEntry();
  const HintHistoryEntry* currentEntry() const;

  std::vector<Hint> m_hints;  // file order
  bool m_hintChosen = false;  // the last refresh found a hint
  int32_t m_currentHint = 0;
  std::vector<HintHistoryEntry> m_history;  // in the order first revealed
  std::string m_startHintId;
  bool m_startHintSet = false;
  int32_t m_startHintIndex = 0;
};

extern Hints* g_hints;
