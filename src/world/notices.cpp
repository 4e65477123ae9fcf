// The achievement banners (see notices.h).
#include "world/notices.h"

#include <algorithm>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "system/system.h"

NoticeQueue* g_notices = nullptr;

namespace {

constexpr float ROW_FACTOR = 1.1f;         // row height and text offset, x icon size
constexpr float ICON_WIDTH_FACTOR = 0.8f;  // of the banner's width
constexpr float SLOWDOWN = 0.8f;
constexpr float STOP_SPEED = 0.2f;
constexpr Colour STRIP_COLOUR = {50, 50, 50, 196};
constexpr Colour TEXT_COLOUR = {255, 255, 255, 255};

float logicalWidth() { return g_system ? static_cast<float>(g_system->logicalWidth()) : 0.0f; }

// The banner's icon, or "missing_icon" in its place. With neither there is
// nothing to draw or to measure the banner by: the data is broken.
Animation* findIcon(const std::string& path) {
  if (Animation* icon = g_resourceCaches->getAnimation(path.c_str(), 0)) return icon;
  std::string missing = DataManager::iconPath(NOTICE_MISSING_ICON);
  if (Animation* icon = g_resourceCaches->getAnimation(missing.c_str(), 0)) return icon;
  kz8_fatal(kz8_format("notice icon [%s] not found, nor [%s]", path.c_str(), missing.c_str()));
}

}  // namespace

void Notice::setupAchievement(const char* noticeText, const char* icon) {
  text = noticeText;
  iconPath = DataManager::iconPath(icon);
  Animation* animation = findIcon(iconPath);
  Font* font = SizePicker::labelFont();
  x = logicalWidth();
  width = static_cast<float>(font ? font->textWidth(text.c_str()) : 0) +
          ICON_WIDTH_FACTOR * static_cast<float>(animation->frameWidth(0));
  remaining = width;
  speed = NOTICE_START_SPEED;
  hold = NOTICE_HOLD_SECONDS;
  state = NOTICE_NEW;
}

// One frame of the life cycle: new -> sliding in -> holding -> sliding out ->
// finished. A state that changes goes on with the next state in the same frame.
void Notice::step(float dt) {
  if (state == NOTICE_NEW) {
    g_audioManager->playSfx(NOTICE_SOUND, UI_SFX_CHANNEL, NOTICE_SOUND_VOLUME, false);
    state = NOTICE_SLIDING_IN;
  }
  if (state == NOTICE_SLIDING_IN) {
    x -= speed;
    remaining -= speed;
    // Past its place the banner overshoots and slows down.
    if (remaining < 0.0f) speed *= SLOWDOWN;
    if (speed < STOP_SPEED) state = NOTICE_HOLDING;
  }
  if (state == NOTICE_HOLDING) {
    hold -= dt;
    if (hold < 0.0f) state = NOTICE_SLIDING_OUT;
  }
  if (state == NOTICE_SLIDING_OUT) {
    x += speed;
    if (speed < NOTICE_START_SPEED) speed = std::min(speed / SLOWDOWN, NOTICE_START_SPEED);
    if (x > logicalWidth()) state = NOTICE_FINISHED;
  }
}

void Notice::draw(Animation* icon, float y) {
  float iw = static_cast<float>(icon->frameWidth(0));
  float ih = static_cast<float>(icon->frameHeight(0));
  g_system->fillRect(x, y, logicalWidth(), y + ih, STRIP_COLOUR);
  if (Font* font = SizePicker::labelFont()) {
    float em = static_cast<float>(font->glyphAdvance('M'));
    font->drawText(text.c_str(), static_cast<float>(static_cast<int>(x + ROW_FACTOR * iw)),
                   static_cast<float>(static_cast<int>(y + 0.5f * ih - 0.5f * em)), TEXT_COLOUR);
  }
  // Sprites are placed in world units.
  icon->setFrame(0);
  icon->setColour(255, 255, 255, 255);
  icon->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y));
  icon->draw();
}

float Notice::update(float y, float dt, bool* active) {
  Animation* icon = findIcon(iconPath);
  float rowHeight = ROW_FACTOR * static_cast<float>(icon->frameHeight(0));
  // A finished banner keeps its row until the list empties.
  if (state == NOTICE_FINISHED) return rowHeight;
  step(dt);
  if (state != NOTICE_FINISHED) {
    draw(icon, y);
    *active = true;
  }
  return rowHeight;
}

void NoticeQueue::update(float dt) {
  float y = NOTICE_TOP;
  bool active = false;
  for (Notice& notice : m_notices) y += notice.update(y, dt, &active);
  if (!active) m_notices.clear();
}

void addAchievementNotice(const char* text, const char* icon) {
  if (!g_notices) return;
  if (g_configManager && g_configManager->hasKey("no_achievement_announce")) return;
  Notice notice;
  notice.setupAchievement(text, icon);
  g_notices->add(notice);
}

void updateNotices(float dt) {
  g_notices->update(dt);
}
