// Hints: the hint file, the choice of the current hint and the revealed
// answers (see hints.h).
#include "world/hints.h"

#include <cstdio>
#include <cstring>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/text_table.h"
#include "script/global_vars.h"

Hints* g_hints = nullptr;

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

Hints::Hints() {
  // A missing hints file ends the game with a fatal error naming HINTS_PATH, so a constructed
  // Hints has always read and parsed the whole file.
  FileBuffer text(DataManager::loadFile(HINTS_PATH));
  if (!text) kz8_fatal(kz8_format(" can't find hints file [%s]", HINTS_PATH));
  load(text.get());
}

Hints::Hints(const char* xmlText) { load(xmlText); }

// Parse errors and a document without a <hints> root are fatal; each child of the root must be an
// element or a comment. Comments are skipped, and any element other than <hint> is fatal, so
// m_hints ends up in file order.
void Hints::load(const char* xmlText) {
  KZ8::XMLDocument doc;
  doc.Parse(xmlText);
  if (doc.Error()) kz8_fatal(kz8_format("%s: %s (line %d)", HINTS_PATH, doc.ErrorDesc(), doc.ErrorRow()));
  KZ8::XMLElement* root = doc.FirstChildElement("hints");
  if (!root) kz8_fatal("hints can't find initial <hints> element");
  for (KZ8::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    KZ8::XMLElement* element = node->ToElement();
    if (!element) continue;
    if (element->ValueStr() != "hint") kz8_fatal(kz8_format("illegal element in hints - %s", element->Value()));
    readHint(element);
  }
}

// A hint without an id is fatal. The question key is always the id plus "_QUESTION", e.g. id
// "bell" gives "bell_QUESTION". Only <equals> and <not-equals> children become conditions; other
// element names are passed over silently.
void Hints::readHint(KZ8::XMLElement* element) {
  const char* id = element->Attribute("id");
  if (!id) kz8_fatal("ERROR: hint has no id");
  Hint hint;
  hint.id = id;
  hint.question = hint.id + "_QUESTION";
  for (KZ8::XMLNode* hintNode = element->FirstChild(); hintNode; hintNode = hintNode->NextSibling()) {
    KZ8_CHECK(hintNode->Type() == KZ8::XMLNode::TINYXML_ELEMENT ||
              hintNode->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    KZ8::XMLElement* test = hintNode->ToElement();
    if (!test) continue;
    HintCondition condition;
    if (test->ValueStr() == "equals") {
      condition.kind = HINT_EQUALS;
    } else if (test->ValueStr() == "not-equals") {
      condition.kind = HINT_NOT_EQUALS;
    } else {
      continue;
    }
    // Checked here rather than at the first refresh, which would look up a
    // global without a name in the middle of a game.
    const char* global = test->Attribute("global");
    if (!global)
      kz8_fatal(kz8_format("%s: <%s> of hint [%s] on line %d names no global", HINTS_PATH, test->Value(), id,
                           test->Row()));
    condition.global = global;
    // A missing or non-integer value attribute leaves condition.value at its default 0.
    test->QueryIntAttribute("value", &condition.value);
    hint.conditions.push_back(condition);
  }
  // Answer keys are probed in order from "<id>_ANSWER_001" up to MAX_HINT_ANSWERS (5), and the
  // first key absent from the text table ends the list. With 001, 002 and 004 present, only two
  // answers are kept.
  char key[256];
  for (int n = 1; n <= MAX_HINT_ANSWERS; ++n) {
    snprintf(key, sizeof(key), "%s_ANSWER_%03d", id, n);
    if (!TextTable::has(key)) break;
    hint.m_answer.push_back(key);
  }
  m_hints.push_back(std::move(hint));
}

// ---------------------------------------------------------------------------
// Choosing
// ---------------------------------------------------------------------------

void Hints::setStartHint(const char* id) {
  // A linear search, so with duplicate ids the first in file order wins. An unknown id clears only
  // m_startHintSet; the old index and id stay, but refresh and save ignore them.
  for (size_t i = 0; i < m_hints.size(); ++i) {
    if (m_hints[i].id == id) {
      m_startHintIndex = static_cast<int32_t>(i);
      m_startHintSet = true;
      m_startHintId = id;
      return;
    }
  }
  m_startHintSet = false;
}

bool Hints::conditionsHold(const Hint& hint) const {
  // A hint without conditions is never offered.
  if (hint.conditions.empty()) return false;
  // All conditions must hold. Each reads its global's current value, and the first one that fails
  // stops the scan.
  for (const HintCondition& condition : hint.conditions) {
    int32_t value = g_globalVars->getGVar(condition.global.c_str());
    bool holds = false;
    switch (condition.kind) {
      case HINT_EQUALS:
        holds = value == condition.value;
        break;
      case HINT_NOT_EQUALS:
        holds = value != condition.value;
        break;
      default:
        kz8_fatal("illegal thing in Hints::refresh");
    }
    if (!holds) return false;
  }
  return true;
}

// From the start hint on, the first hint whose conditions all hold becomes the
// current one. Hints before the start are never chosen.
bool Hints::refresh() {
  // The globals belong to a game; without one there is nothing to test.
  if (!m_startHintSet || !g_globalVars) return false;
  // Cleared before the scan, so a refresh that finds nothing leaves hintChosen() false while
  // m_currentHint keeps its last value.
  m_hintChosen = false;
  for (size_t i = static_cast<size_t>(m_startHintIndex); i < m_hints.size(); ++i) {
    if (!conditionsHold(m_hints[i])) continue;
    m_hintChosen = true;
    // The hint is chosen but unchanged, so the result is false. With start 2, hint 2 failing and
    // hint 3 holding, the first refresh sets the current hint to 3 and returns true; the next
    // returns false. m_currentHint starts at 0, so choosing hint 0 first also returns false.
    if (static_cast<int32_t>(i) == m_currentHint) return false;
    m_currentHint = static_cast<int32_t>(i);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The current hint
// ---------------------------------------------------------------------------

const char* Hints::currentQuestion() const {
  // Unlike answerCount, an index out of range fails the check rather than answering empty.
  KZ8_CHECK(m_currentHint >= 0 && static_cast<size_t>(m_currentHint) < m_hints.size());
  return m_hints[m_currentHint].question.c_str();
}

int Hints::answerCount() const {
  // An out-of-range current index counts as no answers, which also makes every call to answer()
  // fail its check.
  if (m_currentHint < 0 || static_cast<size_t>(m_currentHint) >= m_hints.size()) return 0;
  return static_cast<int>(m_hints[m_currentHint].m_answer.size());
}

const char* Hints::answer(int n) const {
  KZ8_CHECK(n >= 0 && n < answerCount());
  return m_hints[m_currentHint].m_answer[n].c_str();
}

// A history may hold one id twice (a new game keeps the history and a save
// without "hint-start" appends to it): the first entry counts.
const HintHistoryEntry* Hints::currentEntry() const {
  if (m_currentHint < 0 || static_cast<size_t>(m_currentHint) >= m_hints.size()) return nullptr;
  const std::string& id = m_hints[m_currentHint].id;
  for (const HintHistoryEntry& entry : m_history) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

HintHistoryEntry* Hints::currentEntry() {
  // Reuses the const search; the cast only hands back a writable pointer into m_history.
  return const_cast<HintHistoryEntry*>(static_cast<const Hints*>(this)->currentEntry());
}

int Hints::answersShown() const {
  const HintHistoryEntry* entry = currentEntry();
  return entry ? entry->answers : 0;
}

void Hints::revealNextAnswer() {
  // A hint already in the history has its first entry's count raised by one.
  if (HintHistoryEntry* entry = currentEntry()) {
    ++entry->answers;
    return;
  }
  KZ8_CHECK(m_currentHint >= 0 && static_cast<size_t>(m_currentHint) < m_hints.size());
  // The first reveal of a hint appends an entry with one answer. Appending may move m_history's
  // storage, so pointers from an earlier currentEntry() call do not stay valid across this call.
  m_history.push_back({m_hints[m_currentHint].id, 1});
}

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

void Hints::save(KZ8::XMLNode* parent) const {
  // hint-start is written before the history because restoreStart empties the history. A loader
  // that reads the elements in order therefore clears it before the entries are appended back.
  if (m_startHintSet) {
    KZ8::XMLElement start("hint-start");
    start.SetAttribute("initial", m_startHintId);
    parent->InsertEndChild(start);
  }
  for (const HintHistoryEntry& entry : m_history) {
    KZ8::XMLElement element("hint-history");
    element.SetAttribute("hint", entry.id);
    element.SetAttribute("answer", entry.answers);
    parent->InsertEndChild(element);
  }
}

// A saved element without its attribute reads as "" and is passed over.
void Hints::restoreStart(const char* initial) {
  // A null or empty id changes nothing, the history included. Otherwise the history is emptied
  // even when setStartHint does not find the id.
  if (!initial || !*initial) return;
  setStartHint(initial);
  m_history.clear();
}

void Hints::restoreHistoryEntry(const char* hint, int32_t answers) {
  // No duplicate check is made, so currentEntry() uses the first entry of a repeated id.
  if (!hint || !*hint) return;
  m_history.push_back({hint, answers});
}
