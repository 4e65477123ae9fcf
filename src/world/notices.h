// On-screen notices (g_notices): the achievement banners. A banner with the
// achievement's icon and text slides in from the right edge, stays two
// seconds and slides out, with an interface sound when it starts. Banners
// queue in one process-lifetime list; the frame cycle updates and draws them
// after the mode's render, over every game mode, stacking them downwards from
// y 40. The slide moves per frame; only the hold counts seconds. Positions are
// screen pixels. Main thread only.
#pragma once

#include <string>
#include <vector>

class Animation;

constexpr const char* NOTICE_SOUND = "UI_achievement_unlocked";
constexpr float NOTICE_SOUND_VOLUME = 0.1f;
constexpr const char* NOTICE_MISSING_ICON = "missing_icon";
constexpr float NOTICE_TOP = 40.0f;
constexpr float NOTICE_START_SPEED = 10.0f;  // pixels per frame
constexpr float NOTICE_HOLD_SECONDS = 2.0f;

enum NoticeState {
  NOTICE_NEW = 0,
  NOTICE_SLIDING_IN = 1,
  NOTICE_SLIDING_OUT = 2,
  NOTICE_HOLDING = 3,
  NOTICE_FINISHED = 7,
};

struct Notice {
  std::string text;
  std::string iconPath;  // "icons/<name>"
  int state = NOTICE_NEW;
  float x = 0.0f;          // left edge, starting just off the right of the screen
  float width = 0.0f;      // text width plus 0.8 x the icon's width
  float remaining = 0.0f;  // still to slide in
  float speed = NOTICE_START_SPEED;
  float hold = NOTICE_HOLD_SECONDS;

  void setupAchievement(const char* text, const char* icon);
  // One frame at row top y: steps, draws, sets *active while the banner shows;
  // answers the row's height (1.1 x the icon's height).
  float update(float y, float dt, bool* active);

 private:
  void step(float dt);
  void draw(Animation* icon, float y);
};

class NoticeQueue {
 public:
  void add(const Notice& notice) { m_notices.push_back(notice); }
  // Every banner in order, one row below the other; the list empties on a
  // frame in which none is new, sliding or holding.
  void update(float dt);
  const std::vector<Notice>& notices() const { return m_notices; }

 private:
  std::vector<Notice> m_notices;
};

extern NoticeQueue* g_notices;

// Queues a banner unless the setting "no_achievement_announce" exists.
void addAchievementNotice(const char* text, const char* icon);
// The frame cycle's entry: g_notices's update, when it exists.
void updateNotices(float dt);
