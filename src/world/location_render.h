// The location's draw list: one item per background layer, the light mask,
// one per foreground layer and one (or, for a lift-dragged object, two) per
// drawn object, each with a depth key. The location rebuilds the list every
// frame without drawing anything, sorts it so that equal keys keep the order
// in which they were added, and then draws it item by item (location.h,
// location_render.cpp). The colour arithmetic of lit objects lives here too, in
// the integer form the pictures were graded with. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/resource_manager.h"
#include "system/system.h"

class GameObject;

// --- Limits and keys -------------------------------------------------------------

// 6 + 1 + 4 layer items and two items per object slot fit with room to spare.
constexpr int MAX_RENDER_ITEMS = 255;
// Drop shadows are drawn for at most this many objects a frame.
constexpr int MAX_DROP_SHADOW_CASTERS = 16;

// Layers sort by multiples of this unit (times g_screenScaleY): every
// background layer behind, every foreground layer in front of all objects.
constexpr float RENDER_LAYER_SORT_UNIT = 5000.0f;
// The light mask lies just in front of the deepest possible background key.
constexpr float RENDER_LIGHT_MASK_SORT_OFFSET = 0.001f;
constexpr float RENDER_LIFTED_SORT_KEY = 100000.0f;  // the object the pointer drags, in front of all
constexpr float RENDER_GHOST_SORT_KEY = 9999.0f;     // where it would drop, in front of the room
constexpr Colour RENDER_GHOST_COLOUR = {64, 64, 64, 128};

enum RenderItemKind : int32_t {
  RENDER_LAYER = 0,
  RENDER_LIGHT_MASK = 1,
  RENDER_OBJECT = 2,
};

// --- Types -----------------------------------------------------------------------

struct RenderItem {
  float x = 0.0f;  // world units: the drawing position of an object, 0 for layers
  float y = 0.0f;
  Colour colour = {255, 255, 255, 255};
  std::string resource;  // layer: "location/<graphics location>/<layer>"; object: its animation path
  mutable CacheHint hint;  // where the graphics cache last found the resource
  int32_t kind = RENDER_LAYER;
  int32_t frame = 0;
  uint8_t brightness = 255;  // the shadow map's brightness at the object
  uint8_t layer = 0;         // background i: i; foreground j: background count + j; else 0
  float anchorX = 0.0f;      // world units: the object's ground point
  float anchorY = 0.0f;
  GameObject* object = nullptr;  // not owned
  bool labelShown = false;
  std::string labelKey;
  float sortKey = 0.0f;

  // Back to a fresh item, keeping the strings' storage.
  void clear();
};

// An object whose feet cast drop shadows this frame, and its caster value (the
// object's scale at its feet).
struct RenderCaster {
  RenderItem* item = nullptr;
  float value = 0.0f;
};

// --- Functions -------------------------------------------------------------------

// Bubble sort by sort key over the whole list, as many passes as items,
// swapping neighbours only when the later key is strictly smaller: items with
// equal keys keep their order.
void kz8_sort_render_items(RenderItem** items, int count);

// The shadow map's tint of one channel: with f = shadow x (255 - brightness) /
// 255, 255 - trunc(f x (255 - shade)); kept within a byte.
uint8_t kz8_shadow_tint(float shadow, uint8_t brightness, uint8_t shade);
// Colour grading of one tinted channel: tint x trunc(255 - amount x (255 -
// grade)) / 255 in integers; kept within a byte.
uint8_t kz8_grade_channel(uint8_t tint, float amount, uint8_t grade);
// A light's body shade over one channel: with t = shade alpha / 255 and the
// shade strength h, f = 1 - ((1 - h)(1 - t) + t); (255 - trunc(f x (255 -
// shade))) x channel / 255 in integers.
uint8_t kz8_body_shade_channel(uint8_t channel, float h, uint8_t shadeAlpha, uint8_t shade);
