// The inventory's frame: the display list of the open view, its layout, the
// state step (and the location's "inv_opened" scene once the carried items are
// open), the held item at the pointer and the item-received announcement (see
// inventory.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/inventory_draw.h"
#include "ui/ui.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/mega.h"

namespace {

// A flying-back item loses this much alpha per frame, so from 255 it is gone after 16 frames.
constexpr int32_t FLY_BACK_FADE = 16;
constexpr int HELD_RISE_FRAMES = 8;
// An announcement starts rising at a tenth of its icon's height per call. Its speed drops by a
// 24th of that each call, so it peaks after about 24 calls and falls back below its start after
// about 48. For a 100-pixel icon the speed starts at 10 and the alpha at 255-100=155.
constexpr float ANNOUNCE_SPEED = 0.1f;      // of the icon's height
constexpr float ANNOUNCE_RISE_CALLS = 24.0f;
// The sound plays once the speed falls under 5, which for a 100-pixel icon is after about a dozen
// calls. An icon under 50 pixels high plays it on the first call.
constexpr float ANNOUNCE_SOUND_SPEED = 5.0f;
constexpr float ANNOUNCE_FADE = 10.0f;
constexpr float ANNOUNCE_LIFT = 10.0f;

Animation* ownIcon(const std::string& name) {
  return g_resourceCaches ? g_resourceCaches->getAnimation(DataManager::iconPath(name.c_str()).c_str(), 0) : nullptr;
}

// The handset cannot call out where there is no walking player or the
// location offers its own way back.
bool handsetUnusable() {
  // No location, a shown back button, no player found or a player who is not walking each make the
  // handset unusable.
  if (!g_location) return true;
  if (g_location->m_backButtonShown || !g_location->m_playerFound) return true;
  Mega& player = g_location->slot(g_location->m_playerIndex);
  return !player.m_walking;
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void Inventory::render() {
  // These are rebuilt every frame. placeEntry refills the slots, any fade step clears m_settled,
  // and listPlayerItems sets m_phoneListed again.
  m_slotCount = 0;
  m_settled = true;
  m_phoneListed = false;
  if (m_state != INV_CLOSED) {
    bool classic = kz8_classic_inventory();
    switch (m_visualType) {
      case MENU_LIST:
        // The system list takes every present entry of block 1 in index order, without the
        // visibility test or sorting, and always uses the classic top grid.
        m_displayCount = 0;
        for (int i = 0; i < MAX_inv_items; ++i)
          if (m_blocks[1][i].present) m_display[m_displayCount++] = i;
        m_displayTextCount = 0;
        m_displayItemCount = m_displayCount;
        layoutClassic(1);
        break;
      case MENU_INVENTORY:
      case MENU_PHONE:
        listPlayerItems(m_visualType == MENU_PHONE ? INV_TYPE_PHONE_NUMBER : INV_TYPE_OBJECT);
        if (classic)
          layoutClassic(0);
        else
          layoutModernRow(0);
        break;
      case MENU_SPEECH:
        // The two-part modern layout is used only when the level mixes text and item subjects;
        // otherwise it shows a single row.
        listSpeechLevel();
        if (classic)
          layoutClassic(m_level);
        else if (m_displayTextCount > 0 && m_displayItemCount > 0)
          layoutModernSpeech(m_level);
        else
          layoutModernRow(m_level);
        break;
      default:
        kz8_fatal("Inventory::render says no");
    }
  }
  // The held item is drawn after the layout so it stays on top, and it is drawn even when the
  // inventory is closed.
  if (m_heldState == HELD_ON_POINTER || m_heldState == HELD_FLYING_BACK) drawHeldItem();

  // The state advances only when nothing stepped this frame.
  if (m_state == INV_CLOSING && m_settled) {
    m_state = INV_CLOSED;
  } else if (m_state == INV_OPENING && m_settled) {
    m_state = INV_OPEN;
    // The flag is cleared only when the location has the scene, so it is run once. The UI is told
    // to reopen the inventory before the scene is queued.
    if (m_runOpenedScene && g_location->scriptEngine()) {
      ScriptContext scene = g_location->scriptEngine()->getScript(INV_OPENED_SCRIPT);
      if (!scene.isEmpty()) {
        m_runOpenedScene = false;
        g_ui->reopenInventoryAfterScene();
        g_sceneManager->addScene(scene, false);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Display lists
// ---------------------------------------------------------------------------

// A bubble sort by order that swaps only on strictly smaller keys, so equal
// keys keep their index order.
void Inventory::sortDisplayByOrder(int block) {
  // The sort makes m_displayCount passes; for example, orders 3, 1, 3 become 1, 3, 3, and the two
  // 3s keep their index order.
  for (int pass = 0; pass < m_displayCount; ++pass) {
    for (int i = 0; i + 1 < m_displayCount - pass; ++i) {
      if (m_blocks[block][m_display[i + 1]].order < m_blocks[block][m_display[i]].order)
        std::swap(m_display[i], m_display[i + 1]);
    }
  }
}

void Inventory::listPlayerItems(int32_t kind) {
  // Only entries owned by the active player are listed; with no game record the owner must be
  // empty.
  const std::string player = g_gameRecord ? g_gameRecord->m_activePlayerName : std::string();
  m_displayCount = 0;
  for (int i = 0; i < MAX_inv_items; ++i) {
    InventoryItem& entry = m_blocks[0][i];
    if (!entry.present || !entry.visible || entry.type != kind || entry.owner != player) continue;
    m_display[m_displayCount++] = i;
    if (entry.phone) {
      m_phoneListed = true;
      // Here a phone is greyed while the handset cannot be used.
      if (handsetUnusable()) entry.greyed = true;
    }
  }
  sortDisplayByOrder(0);
  m_displayTextCount = 0;
  // Every listed entry counts as an item, since no text subjects are listed here.
  m_displayItemCount = m_displayCount;
}

void Inventory::listSpeechLevel() {
  m_displayCount = 0;
  m_displayTextCount = 0;
  m_displayItemCount = 0;
  for (int i = 0; i < MAX_inv_items; ++i) {
    // Speech levels use the block numbered by m_level and do not filter by owner.
    const InventoryItem& entry = m_blocks[m_level][i];
    if (!entry.present || !entry.visible) continue;
    m_display[m_displayCount++] = i;
    if (entry.type != INV_TYPE_OBJECT)
      ++m_displayTextCount;
    else
      ++m_displayItemCount;
  }
  sortDisplayByOrder(m_level);
}

// ---------------------------------------------------------------------------
// The held item
// ---------------------------------------------------------------------------

void Inventory::drawHeldItem() {
  if (m_heldState == HELD_NONE) return;
  // A flying-back item fades by 16 per frame. When it reaches 0 its state becomes none and nothing
  // is drawn that frame.
  if (m_heldState == HELD_FLYING_BACK) {
    m_flight.alpha -= FLY_BACK_FADE;
    if (m_flight.alpha <= 0) {
      m_flight.alpha = 0;
      m_heldState = HELD_NONE;
      return;
    }
  }
  float mouseX = g_ui ? g_ui->m_pointerX : 0.0f, mouseY = g_ui ? g_ui->m_pointerY : 0.0f;
  // The icon keeps the point where it was grabbed under the pointer, shifted by the nudge and
  // raised by the rise.
  float x = mouseX - m_grabOffsetX + m_flight.nudgeX;
  float y = mouseY - m_grabOffsetY - m_flight.rise;
  Animation* icon = kz8_inventory_icon(heldItemName());
  // With no icon nothing is drawn, and neither the drawn position nor the rise advances.
  if (!icon) return;
  bool hovered = g_ui && g_ui->m_hoveredObject != NO_OBJECT;
  bool secret = g_ui && g_ui->m_hoveredType == HOTSPOT_TYPE_SECRET;
  // The outline shows when the pointer is over a hotspot or an inventory slot, except while flying
  // back or over a secret hotspot.
  if ((hovered || m_touching) && m_heldState != HELD_FLYING_BACK && !secret)
    drawHighlightOutline(icon, x, y, m_cellSize, m_flight.alpha);
  kz8_draw_inventory_icon(icon, x, y, m_cellSize, m_flight.alpha);
  m_flight.drawnX = x;
  // drawnY is the icon's bottom edge.
  m_flight.drawnY = y + m_cellSize;
  // For 8 frames the rise grows by an eighth of startY, so in total it equals startY; a startY of
  // 40 adds 5 per frame.
  if (m_flight.riseFrames < HELD_RISE_FRAMES) {
    m_flight.rise += m_flight.startY / static_cast<float>(HELD_RISE_FRAMES);
    ++m_flight.riseFrames;
  }
}

// ---------------------------------------------------------------------------
// Announcements
// ---------------------------------------------------------------------------

// An item without an icon, or with one of no height (it would never rise or
// end), is not announced; nor is one that would be the eighth in the queue.
void Inventory::announceItem(const char* item) {
  Animation* icon = ownIcon(item);
  if (!icon || icon->frameHeight(icon->currentFrame()) <= 0) return;
  if (m_announceCount >= MAX_inv_announce - 1) return;
  m_announceNames[m_announceCount] = item;
  // The first name starts at once; later ones wait until the one ahead of them falls back.
  if (m_announceCount == 0) {
    m_announceIndex = 0;
    m_announceCount = 1;
    startAnnouncement();
    return;
  }
  ++m_announceCount;
}

void Inventory::startAnnouncement() {
  Animation* icon = ownIcon(m_announceNames[m_announceIndex]);
  float height = icon ? static_cast<float>(icon->frameHeight(icon->currentFrame())) : 0.0f;
  // The speed and its deceleration scale with the icon's current-frame height, so every
  // announcement follows the same arc in proportion to its size.
  m_announceSpeed = ANNOUNCE_SPEED * height;
  m_announceDeceleration = m_announceSpeed / ANNOUNCE_RISE_CALLS;
  m_announceRise = 0.0f;
  m_announceSoundPlayed = false;
}

void Inventory::renderAnnouncement(float x, float y) {
  // An empty queue draws nothing.
  if (m_announceCount == 0) return;
  if (!m_announceSoundPlayed && m_announceSpeed < ANNOUNCE_SOUND_SPEED) {
    g_audioManager->playSfx(INV_SOUND_RECEIVED, UI_SFX_CHANNEL, INV_RECEIVED_VOLUME, false);
    m_announceSoundPlayed = true;
  }
  // The alpha is highest when the speed is near 0, at the top of the rise, and clamped to 0 for
  // fast starts.
  int32_t alpha = static_cast<int32_t>(255.0f - std::fabs(m_announceSpeed) * ANNOUNCE_FADE);
  m_announceAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  m_announceRise += m_announceSpeed;
  m_announceSpeed -= m_announceDeceleration;
  // Once the rise drops below 0 the next queued name starts; after the last one the queue is
  // emptied and nothing is drawn.
  if (m_announceRise < 0.0f) {
    if (++m_announceIndex >= m_announceCount) {
      m_announceCount = 0;
      m_announceIndex = 0;
      return;
    }
    startAnnouncement();
  }
  Animation* icon = ownIcon(m_announceNames[m_announceIndex]);
  if (!icon) return;
  icon->setFrame(0);
  // The icon is drawn at frame 0, 10 screen units above y plus the current rise.
  icon->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y - ANNOUNCE_LIFT - m_announceRise));
  icon->setColour(255, 255, 255, m_announceAlpha);
  icon->draw();
}
