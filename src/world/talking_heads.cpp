// Talking heads (see talking_heads.h): the two head layouts and the talking
// slots of a walking character.
#include "world/talking_heads.h"

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/random.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "world/action_kind.h"
#include "world/game_record.h"
#include "world/mega.h"
#include "world/speech_lines.h"

namespace {

// These are used when the action's gesture or expression names no body or head in the pack.
constexpr const char* FALLBACK_BODY = "idle";
constexpr const char* FALLBACK_HEAD = "normal";

// Equal chance for each of the frames.
template <int N>
int pick(const int (&frames)[N]) {
  return frames[kz8_rand_int(0, N - 1)];
}

// updateTalking alternates between the talk and alt-talk tables on each head change.
constexpr int NEW_TALK[] = {4, 5};
constexpr int NEW_ALT_TALK[] = {1, 2, 3};
constexpr int OLD_TALK[] = {3, 4, 5, 8};
constexpr int OLD_ALT_TALK[] = {0, 2, 6, 9};

const HeadNew s_newPicker;
const HeadOld s_oldPicker;

// The action's expression and gesture: kinds 7 and 12 carry them as their
// second and third strings.
const char* stringOf(const GameObjectAction* action, int i) {
  // A missing string yields "" rather than reading past numStrings.
  return action->numStrings > i ? action->strings[i].c_str() : "";
}

bool voicePlaying() { return g_audioManager && g_audioManager->isSpeechPlaying(); }
bool mouthOpen() { return g_audioManager && g_audioManager->isMouthOpen(); }

}  // namespace

const HeadNew* const s_headNew = &s_newPicker;
const HeadOld* const s_headOld = &s_oldPicker;

int HeadNew::restFrame() const { return 0; }
int HeadNew::talkFrame() const { return pick(NEW_TALK); }
int HeadNew::altTalkFrame() const { return pick(NEW_ALT_TALK); }
int HeadNew::fixedFrame() const { return 6; }

int HeadOld::restFrame() const { return 7; }
int HeadOld::talkFrame() const { return pick(OLD_TALK); }
int HeadOld::altTalkFrame() const { return pick(OLD_ALT_TALK); }
int HeadOld::fixedFrame() const { return 1; }

// Only a normal line (style 1) shows a talking animation. The heads guard the
// character data: a talking set without a "normal" head, or a head of another
// frame count, is fatal in every build, naming the animation.
void Mega::startTalking(GameObjectAction* action) {
  // Only style 1 (a normal line) animates. Without caches or a pack, the object returns quietly
  // and never enters talking state 1.
  if (m_speechKind != SPEECH_SPEAK || !g_resourceCaches) return;
  PackedAnimation* pack = g_resourceCaches->getPackedAnimationWithAnim(m_animPath.c_str(), m_entry, 0);
  if (!pack) return;
  int bodyFrames = pack->selectBody(stringOf(action, 2), m_entry);
  if (bodyFrames <= 0) bodyFrames = pack->selectBody(FALLBACK_BODY, m_entry);
  // A missing body, even after the "idle" fallback, ends quietly. A missing head, by contrast, is
  // fatal.
  if (bodyFrames <= 0) return;
  int headFrames = pack->selectHead(stringOf(action, 1), m_entry);
  if (headFrames <= 0) headFrames = pack->selectHead(FALLBACK_HEAD, m_entry);
  if (headFrames <= 0)
    kz8_fatal(kz8_format("%s: talking entry %d has no head (assertion \"head\")", m_animPath.c_str(), m_entry));
  // The head frame count alone picks the layout, and each layout has its own rest, talk and fixed
  // frames.
  if (headFrames == HeadOld::NUM_HEADS) {
    m_headPicker = s_headOld;
  } else if (headFrames == HeadNew::NUM_HEADS) {
    m_headPicker = s_headNew;
  } else {
    kz8_fatal(kz8_format("%s: a talking head of %d frames (assertion \"head == HeadNew::NUM_HEADS\")",
                         m_animPath.c_str(), headFrames));
  }
  // State 1 means talking. The body plays through the frame count of the selected body, starting
  // at frame 0 with the head at rest.
  m_talkState = 1;
  action->talkFrame = 0;
  action->talkFrameCount = bodyFrames;
  m_headFrame = static_cast<int16_t>(m_headPicker->restFrame());
  m_nextHeadChange = 0;
  m_skipRequested = false;
  pack->setBodyFrame(0);
  pack->setHeadFrame(m_headFrame);
}

void Mega::updateTalking(GameObjectAction* action) {
  if (m_talkState != 1 || !m_headPicker) return;
  const uint32_t now = kz8_game_time_ms();
  // A line ends once its end time has passed and either it is a gesture, which has no voice, or
  // the voice has stopped. A started voice sets the end time to 0, so the line then ends with the
  // voice.
  const bool finishing = m_speechEndTime < now && (action->kind == ACTION_GESTURE || !voicePlaying());
  if (finishing) {
    m_headFrame = static_cast<int16_t>(m_headPicker->restFrame());
  } else if (!voicePlaying() || !mouthOpen()) {
    m_headFrame = static_cast<int16_t>(m_headPicker->restFrame());
    m_nextHeadChange = 0;
  } else if (now > m_nextHeadChange) {
    m_headFrame = static_cast<int16_t>(m_headAlternate ? m_headPicker->altTalkFrame() : m_headPicker->talkFrame());
    m_headAlternate = m_headAlternate ? 0 : 1;
    m_nextHeadChange = now + static_cast<uint32_t>(kz8_rand_int(HEAD_CHANGE_MIN_MS, HEAD_CHANGE_MAX_MS));
  }
  bool bodyHasMore = false;
  PackedAnimation* pack =
      g_resourceCaches ? g_resourceCaches->getPackedAnimationWithAnim(m_animPath.c_str(), m_entry, 0) : nullptr;
  if (pack) {
    pack->setHeadFrame(m_headFrame);
    // A skipped line that is finishing advances the body several frames per step, never past the
    // last frame.
    const int steps = finishing && m_skipRequested ? SKIPPED_BODY_FRAMES_PER_STEP : 1;
    for (int i = 0; i < steps && action->talkFrame + 1 < action->talkFrameCount; ++i) ++action->talkFrame;
    pack->setBodyFrame(action->talkFrame);
    bodyHasMore = action->talkFrame + 1 < action->talkFrameCount;
  }
  // State 2 ends talking only after the body has reached its last frame. continueLine and
  // doActionTalkAnimation wait for the state to leave 1.
  if (!bodyHasMore && finishing) {
    m_talkState = 2;
    m_skipRequested = false;
  }
}
