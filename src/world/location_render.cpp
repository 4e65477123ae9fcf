// Drawing a location, once per drawn frame (see location.h and
// location_render.h). The frame steps the camera, builds the draw list without
// drawing (layers, the light mask, objects with their lighting, the ghost of a
// dragged object), sorts it, draws it under each layer's projection, then the
// overlays: the tutorial box, the puzzles, the interface, the fader, and last
// the speech of talking objects.
//
// Lit objects: the shadow map tints an object by the darkness under its feet,
// the location's colour grades it, the light that reaches it shades its body,
// and its rim light is drawn through the 512 x 512 render target: the object
// is drawn there in the rim colour, a shrunken black copy shifted away from the
// light covers all but the lit edge, and the edge is added onto the screen.
#include <algorithm>
#include <cmath>

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "core/text_table.h"
#include "core/truncate.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "script/global_vars.h"
#include "system/system.h"
#include "system/texture.h"
#include "world/game_record.h"
#include "world/world_events.h"
#include "world/location.h"
#include "world/mega.h"

namespace {

// The rim light fits an object into the target at this scale, or smaller.
constexpr float RIM_FIT = 0.66f;
// How much the black copy shrinks per unit of the object's rim scale.
constexpr float RIM_SHRINK_X = 0.04f;
constexpr float RIM_SHRINK_Y = 0.01f;
// The share of a plain object's height its black copy is lifted by.
constexpr float RIM_BASE_HEIGHT = 0.8782f;

constexpr Colour TUTORIAL_BOX_COLOUR = {0, 0, 0, 200};
constexpr float TUTORIAL_BOX_MARGIN = 10.0f;
constexpr Colour LABEL_COLOUR = {255, 255, 255, 255};
constexpr Colour BLACK = {0, 0, 0, 255};
constexpr Colour TRANSPARENT = {0, 0, 0, 0};

// Speech placement: screen-fixed lines sit this far down the screen; phone
// lines this far right of the speaker.
constexpr float FIXED_SPEECH_HEIGHT = 0.85f;
constexpr float PHONE_SPEECH_SHIFT = 50.0f;
constexpr const char* NO_SPEECH_SETTING = "no_speech_rendering";


float logicalWidth() { return static_cast<float>(g_system->logicalWidth()); }
float logicalHeight() { return static_cast<float>(g_system->logicalHeight()); }

uint8_t clampByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// ---------------------------------------------------------------------------
// Items and colour arithmetic
// ---------------------------------------------------------------------------

void RenderItem::clear() {
  x = y = 0.0f;
  colour = Colour{255, 255, 255, 255};
  resource.clear();
  kind = RENDER_LAYER;
  frame = 0;
  brightness = 255;
  layer = 0;
  anchorX = anchorY = 0.0f;
  object = nullptr;
  labelShown = false;
  labelKey.clear();
  sortKey = 0.0f;
}

void kz8_sort_render_items(RenderItem** items, int count) {
  for (int pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      if (items[i + 1]->sortKey < items[i]->sortKey) {
        std::swap(items[i], items[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;  // a pass without a swap leaves the rest as it is
  }
}

uint8_t kz8_shadow_tint(float shadow, uint8_t brightness, uint8_t shade) {
  float f = shadow * static_cast<float>(255 - brightness) / 255.0f;
  return clampByte(255 - kz8_trunc_to_int(f * static_cast<float>(255 - shade)));
}

uint8_t kz8_grade_channel(uint8_t tint, float amount, uint8_t grade) {
  int graded = kz8_trunc_to_int(255.0f - amount * static_cast<float>(255 - grade));
  return clampByte(tint * graded / 255);
}

uint8_t kz8_body_shade_channel(uint8_t channel, float h, uint8_t shadeAlpha, uint8_t shade) {
  float t = static_cast<float>(shadeAlpha) / 255.0f;
  float f = 1.0f - ((1.0f - h) * (1.0f - t) + t);
  int shaded = 255 - kz8_trunc_to_int(f * static_cast<float>(255 - shade));
  return clampByte(shaded * channel / 255);
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void Location::render(float dt) {
  m_camera.update(dt, m_backgroundCount, m_foregroundCount, m_parallax);
  buildRenderList();
  drawRenderList();
  drawOverlays();
}

Light* Location::lightAt(float x, float y) { return kz8_first_light_at(m_lights, MAX_lights, x, y); }

void Location::createRenderTarget() {
  if (m_renderTarget || !g_system) return;
  m_renderTarget = g_system->createTarget(RIM_TARGET_SIZE, RIM_TARGET_SIZE, TARGET_RGBA8);
}

bool Location::deleteRenderTarget() {
  if (!m_renderTarget) return false;
  delete m_renderTarget;
  m_renderTarget = nullptr;
  return true;
}

LocationRenderTargetRenewal::LocationRenderTargetRenewal() {
  m_hadTarget = g_location && g_location->deleteRenderTarget();
}

LocationRenderTargetRenewal::~LocationRenderTargetRenewal() {
  if (m_hadTarget && g_location) g_location->createRenderTarget();
}

// ---------------------------------------------------------------------------
// Building the list
// ---------------------------------------------------------------------------

void Location::buildRenderList() {
  m_renderItemCount = 0;
  m_casterCount = 0;
  m_renderList.clear();

  addLayerItems();
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    m_currentObjectIndex = static_cast<int32_t>(i);
    Mega& object = m_objects[i];
    if (object.m_live && object.m_hasGraphic && object.m_rendered) addObjectItem(object);
  }
  m_currentObjectIndex = static_cast<int32_t>(m_objectCount);

  for (int i = 0; i < m_renderItemCount; ++i) m_renderList.push_back(&m_renderItems[i]);
  if (m_renderItemCount >= 2) kz8_sort_render_items(m_renderList.data(), m_renderItemCount);
}

RenderItem& Location::addItem() {
  KZ8_CHECK(m_renderItemCount < MAX_RENDER_ITEMS);
  RenderItem& item = m_renderItems[m_renderItemCount++];
  item.clear();
  return item;
}

void Location::addLayerItems() {
  const float unit = RENDER_LAYER_SORT_UNIT * g_screenScaleY;
  for (int i = 0; i < m_backgroundCount; ++i) {
    RenderItem& item = addItem();
    DataManager::locationPath(m_graphicsLocation.c_str(), m_backgroundLayers[i].c_str(), &item.resource);
    item.layer = static_cast<uint8_t>(i);
    item.sortKey = -unit * static_cast<float>(i + 1);
  }
  for (const Light& light : m_lights) {
    if (!light.isLit()) continue;
    RenderItem& item = addItem();
    item.kind = RENDER_LIGHT_MASK;
    DataManager::locationPath(m_graphicsLocation.c_str(), m_lightMaskName.c_str(), &item.resource);
    item.sortKey = RENDER_LIGHT_MASK_SORT_OFFSET - unit;
    break;
  }
  for (int j = 0; j < m_foregroundCount; ++j) {
    RenderItem& item = addItem();
    DataManager::locationPath(m_graphicsLocation.c_str(), m_foregroundLayers[j].c_str(), &item.resource);
    item.layer = static_cast<uint8_t>(m_backgroundCount + j);
    item.sortKey = unit * static_cast<float>(j + 1);
  }
}

void Location::addObjectItem(Mega& object) {
  Animation* animation = object.animation();
  if (!animation) kz8_fatal(kz8_format("missing anim [%s %s]", object.m_name.c_str(), object.m_animName.c_str()));
  animation->setFrame(object.m_frame, object.m_entry);

  RenderItem& item = addItem();
  item.kind = RENDER_OBJECT;
  item.resource = object.m_animPath;
  item.hint = object.m_animHint;
  item.frame = object.m_frame;
  item.object = &object;

  LiftDrag drag;
  const bool lifted = g_worldEvents->liftDrag(m_currentObjectIndex, &drag);
  if (object.m_walking) {
    placeWalkingCharacter(item, object, *animation);
  } else {
    placePlainObject(item, object, *animation);
    if (lifted) {
      // Under the pointer, where it grips the object, in front of everything.
      item.x = kz8_screen_to_world_x(drag.pointerX - m_camera.scrollX() - drag.offsetX);
      item.y = kz8_screen_to_world_y(drag.pointerY - m_camera.scrollY() - drag.offsetY);
      item.sortKey = RENDER_LIFTED_SORT_KEY;
    }
    item.x += object.m_positionOffset.x;
    item.y += object.m_positionOffset.y;
    object.updateAutoAnchors();
  }

  lightObject(item, object);
  if (object.m_labeled) {
    item.labelShown = true;
    item.labelKey = object.m_labelKey;
  }
  if (lifted && object.m_liftDropShadow) addGhostItem(item, object, drag);
}

// Pictures are registered to the background: an object stands at (0, 0) and
// its frame offsets place it. Its ground point is its frame's bottom centre.
void Location::placePlainObject(RenderItem& item, Mega& object, Animation& animation) {
  const int frame = animation.currentFrame();
  const float xOffset = animation.frameXOffset(frame);
  const float yOffset = animation.frameYOffset(frame);
  const int width = animation.frameWidth(frame);
  const int height = animation.frameHeight(frame);
  item.sortKey = object.m_hasYSort ? object.m_ySort : yOffset + static_cast<float>(height);
  if (object.m_posed && !animation.hasAnchorPoints()) {
    item.anchorX = object.m_feet.x;
    item.anchorY = object.m_feet.y;
  } else {
    item.anchorX = kz8_screen_to_world_x(xOffset + static_cast<float>(width / 2));
    item.anchorY = kz8_screen_to_world_y(yOffset + static_cast<float>(height));
  }
}

// A character in walking mode stands on its feet: they are its position and
// its ground point. Its scale line gives it its scale at the feet, its speech
// hangs above its head, and its feet's screen y is its depth.
void Location::placeWalkingCharacter(RenderItem& item, Mega& object, Animation& animation) {
  object.applyScaleLine();
  item.x = item.anchorX = object.m_feet.x;
  item.y = item.anchorY = object.m_feet.y;
  object.placeSpeechAnchor(static_cast<float>(animation.frameHeight(animation.currentFrame())));
  item.sortKey = object.sortKey();
}

// The foot segments of the object's current frame, in screen pixels: the
// anchor points of its packed animation (a frame without them keeps the ones
// placed last).
int Location::giveFootSegments(Mega& object, FootSegment segments[2]) {
  const int32_t mask = object.updateAnchors();
  int count = 0;
  for (int segment = 0; segment < 2; ++segment) {
    if (!(mask & (1 << segment))) continue;
    const WorldPoint& heel = object.m_anchors[2 * segment];
    const WorldPoint& toe = object.m_anchors[2 * segment + 1];
    segments[count++] = FootSegment{heel.x, heel.y, toe.x, toe.y};
  }
  return count;
}

// Brightness from the shadow map, the tint it gives, drop-shadow casting and
// the colour grading.
void Location::lightObject(RenderItem& item, Mega& object) {
  const ObjectLighting& lighting = object.m_lighting;
  item.brightness = 255;
  if (lighting.shadow + lighting.light + lighting.lightRim > 0.0f) {
    item.anchorX += lighting.shadowSampleOffsetX;
    item.anchorY += lighting.shadowSampleOffsetY;
    item.brightness = m_shadowMap.brightness(kz8_world_to_screen_x(item.anchorX),
                                             kz8_world_to_screen_y(item.anchorY), m_backgroundWidth,
                                             m_backgroundHeight);
  }
  uint8_t tint[3] = {255, 255, 255};
  if (lighting.shadow != 0.0f) {
    // The record keeps a flag where the brightness is remembered.
    object.m_lighting.drawnLit = item.brightness != 0;
    for (int c = 0; c < 3; ++c) tint[c] = kz8_shadow_tint(lighting.shadow, item.brightness, m_shade[c]);
  }

  const bool anyLight = std::any_of(std::begin(m_lights), std::end(m_lights), [](const Light& l) { return l.isLit(); });
  if (anyLight && lighting.feetLength != 0.0f && m_casterCount < MAX_DROP_SHADOW_CASTERS) {
    RenderCaster& caster = m_casters[m_casterCount++];
    caster.item = &item;
    caster.value = object.m_walking ? object.m_scale : scaleAt(object.m_scaleIndex, item.anchorY);
  }

  uint8_t channels[3];
  for (int c = 0; c < 3; ++c)
    channels[c] = lighting.colour != 0.0f ? kz8_grade_channel(tint[c], lighting.colour, m_colour[c]) : tint[c];
  item.colour = Colour{channels[0], channels[1], channels[2], 255};
}

// Where a lifted object would land: displaced by the pointer's steps on the
// lift-snap grid, or, in a location with lift zones, in the column of its
// track that a zone drop would slide it into.
void Location::addGhostItem(const RenderItem& item, Mega& object, const LiftDrag& drag) {
  RenderItem& ghost = addItem();
  ghost.kind = RENDER_OBJECT;
  ghost.resource = item.resource;
  ghost.hint = item.hint;
  ghost.frame = item.frame;
  ghost.object = item.object;
  ghost.anchorX = item.anchorX;
  ghost.anchorY = item.anchorY;
  ghost.brightness = item.brightness;
  ghost.colour = RENDER_GHOST_COLOUR;
  ghost.sortKey = RENDER_GHOST_SORT_KEY;
  if (m_liftZones.empty()) {
    ghost.x = kz8_screen_to_world_x(drag.snapX) + object.m_positionOffset.x;
    ghost.y = kz8_screen_to_world_y(drag.snapY) + object.m_positionOffset.y;
    return;
  }
  ghost.x = object.m_positionOffset.x;
  ghost.y = object.m_positionOffset.y;
  float offsetX = 0.0f;
  if (liftZoneOffset(object, drag, &offsetX)) {
    ghost.x = offsetX;
    ghost.y = kz8_screen_to_world_y(0.0f);
  }
}

// The position offset a zone drop gives the dragged object (the drop of
// "lift_zone_drop"): the column under the point its hotspot is dragged to,
// counted from the object's starting column (its global "<name>_original"),
// whose picture stands in it. False when that point is in no zone (the drop
// leaves the object where it is) or the object has no starting column (its
// data is wrong, which the drop reports; drawing must not). Zones are tried in
// order; a later one holding the point wins, as in the drop.
bool Location::liftZoneOffset(Mega& object, const LiftDrag& drag, float* offsetX) const {
  const std::string original = object.m_name + "_original";
  if (!g_globalVars || !g_globalVars->all().count(original)) return false;
  float x = 0.0f;
  float y = 0.0f;
  draggedPoint(&object, drag.pointerX, drag.pointerY, drag.offsetX, drag.offsetY, &x, &y);
  bool found = false;
  for (const LiftZone& zone : m_liftZones) {
    float cell = 0.0f;
    const int column = liftZoneColumnAt(zone, x, y, &cell);
    if (column < 0) continue;
    *offsetX = liftColumnOffsetX(cell, column, g_globalVars->getGVar(original.c_str()));
    found = true;
  }
  return found;
}

// ---------------------------------------------------------------------------
// Drawing the list
// ---------------------------------------------------------------------------

void Location::drawRenderList() {
  for (RenderItem* item : m_renderList) {
    switch (item->kind) {
      case RENDER_LAYER:
        drawLayer(*item);
        break;
      case RENDER_LIGHT_MASK:
        drawDropShadows(*item);
        break;
      case RENDER_OBJECT:
        m_camera.applyLayer(0);
        drawObject(*item);
        break;
      default:
        kz8_fatal("unhandled RESOURCE_TYPE");
    }
  }
}

// A layer of another size than the background scrolls in proportion, so that
// all layers reach their far edges together.
void Location::drawLayer(const RenderItem& item) {
  m_camera.applyLayer(item.layer);
  Animation* animation = g_resourceCaches->getLayerAnimation(ResourceKey(item.resource, &item.hint), 0);
  if (!animation) return;
  const int frame = animation->currentFrame();
  const float shiftX = m_camera.m_x.layerShift(static_cast<float>(animation->frameWidth(frame)), logicalWidth());
  const float shiftY = m_camera.m_y.layerShift(static_cast<float>(animation->frameHeight(frame)), logicalHeight());
  // The origin at (screen offset + shift) on screen.
  animation->setPosition(shiftX / g_screenScaleX, shiftY / g_screenScaleY);
  animation->setColour(item.colour.r, item.colour.g, item.colour.b, item.colour.a);
  animation->draw();
}

void Location::drawDropShadows(const RenderItem& item) {
  if (m_casterCount == 0) return;
  m_camera.applyLayer(0);
  Sprite* mask = g_resourceCaches->getLayerImage(ResourceKey(item.resource, &item.hint), 0);
  if (!mask || !mask->texture) return;
  const float scrollX = m_camera.scrollX();
  const float scrollY = m_camera.scrollY();
  for (int i = 0; i < m_casterCount; ++i) {
    const RenderCaster& caster = m_casters[i];
    Light* light = lightAt(caster.item->anchorX, caster.item->anchorY);
    if (!light) continue;
    Sprite* feet = light->feetImage();
    if (!feet || !feet->texture) continue;
    Mega& object = static_cast<Mega&>(*caster.item->object);
    const DropShadowCaster shape{object.m_lighting.feetOffset, object.m_lighting.feetLength,
                                 object.m_lighting.feetWidth, caster.value};
    FootSegment segments[2];
    const int count = giveFootSegments(object, segments);
    for (int s = 0; s < count; ++s) {
      FootSegment foot = segments[s];
      foot.x1 += scrollX;
      foot.x2 += scrollX;
      foot.y1 += scrollY;
      foot.y2 += scrollY;
      feet->texture->bind();
      light->drawDropShadow(mask->texture, scrollX, scrollY, foot, shape, m_backgroundWidth, m_backgroundHeight);
    }
  }
}

void Location::drawObject(RenderItem& item) {
  Animation* animation =
      g_resourceCaches ? g_resourceCaches->getAnimation(ResourceKey(item.resource, &item.hint), 0) : nullptr;
  if (!animation) return;
  Mega& object = static_cast<Mega&>(*item.object);
  const ObjectLighting& lighting = object.m_lighting;

  // How strongly the light reaching the ground point rims and shades the body:
  // nothing where the shadow map is darker than the falloff.
  Light* light = lightAt(item.anchorX, item.anchorY);
  float rim = 0.0f;
  float shade = 0.0f;
  if (light) {
    const float b = item.brightness;
    const float rimFalloff = light->m_bodyRimFalloff;
    const float shadeFalloff = light->m_bodyShadeFalloff;
    if (rimFalloff < b)
      rim = (b - rimFalloff) / (255.0f - rimFalloff) * (light->m_bodyRim.a / 255.0f) * lighting.lightRim *
            light->m_strength;
    if (shadeFalloff < b)
      shade = (b - shadeFalloff) / (255.0f - shadeFalloff) * light->m_strength * lighting.light;
  }

  float x = m_camera.scrollX() + g_screenOffsetX + item.x * g_screenScaleX;
  float y = m_camera.scrollY() + g_screenOffsetY + item.y * g_screenScaleY;
  animation->setFrame(item.frame, object.m_entry);
  if (object.m_telescopeView) {
    // Seen through the telescope: in the middle of the screen.
    const int frame = animation->currentFrame();
    x = static_cast<float>(g_system->logicalWidth() / 2 - animation->frameWidth(frame) / 2);
    y = static_cast<float>(g_system->logicalHeight() / 2 - animation->frameHeight(frame) / 2);
  }
  const float scale = object.m_drawScale * animation->scale();
  animation->setFrameScale(scale, scale);
  animation->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y));

  Colour colour = item.colour;
  if (shade != 0.0f) {
    const Colour& body = light->m_bodyShade;
    colour.r = kz8_body_shade_channel(colour.r, shade, body.a, body.r);
    colour.g = kz8_body_shade_channel(colour.g, shade, body.a, body.g);
    colour.b = kz8_body_shade_channel(colour.b, shade, body.a, body.b);
  }
  animation->setColour(colour.r, colour.g, colour.b, colour.a);
  const bool drew = animation->draw();

  if (item.labelShown) {
    if (Font* font = SizePicker::labelFont()) {
      const float xOffset = animation->frameXOffset(animation->currentFrame());
      const float yOffset = animation->frameYOffset(animation->currentFrame());
      font->drawText(TextTable::get(item.labelKey.c_str()),
                     static_cast<float>(kz8_trunc_to_int(xOffset + static_cast<float>(kz8_trunc_to_int(x)))),
                     static_cast<float>(kz8_trunc_to_int(yOffset + static_cast<float>(kz8_trunc_to_int(y)))),
                     LABEL_COLOUR);
    }
  }

  if (drew && rim != 0.0f && m_renderTarget) drawRimLight(item, *animation, *light, rim, x, y, scale);
}

// The object drawn into the target in the rim colour, then again in black,
// a little smaller and shifted away from the light: only the edge that faces
// the light stays, and it is added onto the object on screen.
void Location::drawRimLight(RenderItem& item, Animation& animation, const Light& light, float rim, float x,
                            float y, float scale) {
  Target& target = *m_renderTarget;
  const Mega& object = static_cast<const Mega&>(*item.object);
  const float width = static_cast<float>(target.width());
  const float height = static_cast<float>(target.height());

  // The object's box on screen, and the screen point's place in it.
  const float boxX = animation.screenX();
  const float boxY = animation.screenY();
  const float boxW = animation.width();
  const float boxH = animation.height();
  const float dx = x - (boxW * 0.5f + boxX);
  const float dy = y - (boxH * 0.5f + boxY);

  // Fitted into the target by its longer side.
  float k;
  if (boxH <= boxW)
    k = boxW * RIM_FIT <= width ? RIM_FIT : width / boxW;
  else
    k = boxH * RIM_FIT <= height ? RIM_FIT : height / boxH;

  target.begin();
  g_system->clear(TRANSPARENT);
  const float pointX = width * 0.5f + dx * k;
  const float pointY = height * 0.5f + dy * k;
  animation.setFrameScale(k * scale, k * scale);
  animation.setPosition(kz8_screen_to_world_x(pointX), kz8_screen_to_world_y(pointY));
  const Colour& rimColour = light.m_bodyRim;
  animation.setColour(static_cast<uint8_t>(item.colour.r * rimColour.r / 255),
                      static_cast<uint8_t>(item.colour.g * rimColour.g / 255),
                      static_cast<uint8_t>(item.colour.b * rimColour.b / 255), item.colour.a);
  animation.draw();
  const float cx = animation.screenX();
  const float cy = animation.screenY();
  const float cw = animation.width();
  const float ch = animation.height();

  // Which way the light falls across the object, -1 to 1.
  float towards;
  if (light.m_firstKind == LIGHT_POINT) {
    const float lightX = kz8_world_to_screen_x(light.m_x);
    const float centre = boxW * 0.5f + boxX - m_camera.scrollX();
    towards = light.m_rimRange > 0.0f
                  ? std::clamp(lightX - centre, -light.m_rimRange, light.m_rimRange) / light.m_rimRange
                  : 0.0f;
  } else {
    towards = -light.m_x;
  }

  const float w = object.m_lighting.rimScale;
  const float sx = (1.0f - w * RIM_SHRINK_X) * k;
  const float sy = (1.0f - w * RIM_SHRINK_Y) * k;
  float baseX = pointX;
  float baseY = pointY;
  if (!object.m_walking) {
    // A plain object shrinks towards its bottom, where it stands.
    const float lift = ch * RIM_BASE_HEIGHT;
    baseX = width * 0.5f + sx * dx;
    baseY = (lift - (1.0f - w * RIM_SHRINK_Y) * lift) * 0.5f + dy * sy + height * 0.5f;
  }
  baseX -= towards * (light.m_rimScale * w * object.m_scale) * animation.scale();
  // The copy shrinks from the first drawing's size, the object's scale included.
  animation.setFrameScale(sx * scale, sy * scale);
  animation.setPosition(kz8_screen_to_world_x(baseX), kz8_screen_to_world_y(baseY));
  animation.setColour(BLACK.r, BLACK.g, BLACK.b, BLACK.a);
  animation.draw();
  target.end();

  target.bind();
  g_system->setBlendMode(BLEND_ADD);
  const uint8_t level = clampByte(kz8_trunc_to_int(rim * 255.0f));
  drawTexturedQuad(boxX, boxY, boxX + boxW, boxY + boxH, Colour{level, level, level, 255}, cx / width, cy / height,
                   (cx + cw) / width, (cy + ch) / height);
  g_system->setBlendMode(BLEND_ALPHA);
}

// ---------------------------------------------------------------------------
// Overlays
// ---------------------------------------------------------------------------

void Location::drawOverlays() {
  if (g_gameRecord->m_tutorialMode) {
    const float textBottom = g_worldEvents->interfaceState().tutorialTextBottom;
    if (textBottom > 0.0f)
      g_system->fillRect(TUTORIAL_BOX_MARGIN, TUTORIAL_BOX_MARGIN, logicalWidth() - TUTORIAL_BOX_MARGIN,
                         textBottom - TUTORIAL_BOX_MARGIN, TUTORIAL_BOX_COLOUR);
  }
  g_worldEvents->drawPuzzles();
  m_camera.restoreProjection();
  g_worldEvents->drawInterface();
  g_screenEffects->draw();
  drawSpeech();
}

// Each talking object's line, placed by its speech kind: voiceovers and
// announcements at a fixed place on the screen, the others at their speech
// anchor in the scene (through the camera's scroll and zoom).
void Location::drawSpeech() {
  if (!g_worldEvents) return;
  if (g_configManager && g_configManager->hasKey(NO_SPEECH_SETTING)) return;
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    m_currentObjectIndex = static_cast<int32_t>(i);
    Mega& object = m_objects[i];
    if (!object.m_live || !object.m_speaking) continue;
    float x;
    float y;
    switch (object.m_speechKind) {
      case 2:
      case 4:
      case 7:
        g_worldEvents->drawSpeechLine(&object, object.m_speechBias.x + logicalWidth() * 0.5f,
                 object.m_speechBias.y + logicalHeight() * FIXED_SPEECH_HEIGHT);
        continue;
      case 5:
        x = object.giveSpeechBoxScreenX();
        y = object.giveOutOfViewBoxScreenY();
        break;
      default:
        x = object.giveSpeechBoxScreenX();
        y = kz8_world_to_screen_y(object.m_speechBox.y);
        if (object.isPhone()) x += PHONE_SPEECH_SHIFT * g_screenScaleX;
        break;
    }
    x += m_camera.scrollX();
    y += m_camera.scrollY();
    m_camera.worldToScreen(x, y);
    g_worldEvents->drawSpeechLine(&object, x, y);
  }
  m_currentObjectIndex = static_cast<int32_t>(m_objectCount);
}

// ---------------------------------------------------------------------------
// Grid editor
// ---------------------------------------------------------------------------

void Location::pickGridCell(float x, float y) {
  m_camera.screenToWorld(x, y);
  m_router.pickCell(x - m_camera.scrollX(), y - m_camera.scrollY());
}

void Location::drawGrid() {
  m_camera.applyLayer(0);
  m_router.drawGrid(m_camera.scrollX(), m_camera.scrollY());
  m_camera.restoreProjection();
}
