// A light of the location (four of them): a centre and radius within which it
// affects objects, a first point or direction that decides where rim light and
// drop shadows fall, a second one that orients a drop shadow's base, the body
// rim and body shade colours of lit objects, and the colour, size and shape
// image of the drop shadows under characters' feet.
//
// A drop shadow is drawn through the framebuffer's alpha channel, which every
// other drawing leaves alone and which is 0 outside these draws: the shadow
// shape goes into alpha, is multiplied by the light mask's alpha, the feet
// colour is blended in by it, and alpha is put back to 0. Drawing is main
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/xml.h"
#include "system/system.h"

struct Sprite;
class Texture2D;

// The kinds of a light's first and second point.
constexpr int32_t LIGHT_NOT_CAST = 0;  // first kind only: the light does nothing
constexpr int32_t LIGHT_POINT = 1;
constexpr int32_t LIGHT_DIRECTIONAL = 2;

constexpr const char* LIGHT_FEET_SHAPE_FOLDER = "fx/";
constexpr const char* DEFAULT_FEET_SHAPE = "foot_shadow_default";

// One foot of a character, from heel to toe: screen pixels with the camera's
// scroll positions already added.
struct FootSegment {
  float x1 = 0.0f, y1 = 0.0f;
  float x2 = 0.0f, y2 = 0.0f;
};

// What a drop shadow takes from the object that casts it: its shadow factors
// (the definition's "feetOffset", already in screen units, "feetLength" and
// "feetWidth") and its caster value, the object's scale.
struct DropShadowCaster {
  float feetOffset = 0.0f;
  float feetLength = 0.0f;
  float feetWidth = 0.0f;
  float scale = 1.0f;
};

// Four triangles from the base A-C-B at the feet to the far edge FA-E-FB: the
// shadow image's top edge on the base, its bottom edge on the far edge.
struct DropShadowMesh {
  static constexpr int VERTEX_COUNT = 12;
  float positions[VERTEX_COUNT * 2];  // screen pixels
  float texCoords[VERTEX_COUNT * 2];  // into the feet image
};

class Light {
 public:
  // The defaults; sizes in screen units of the current g_screenScaleY.
  Light();
  ~Light() = default;

  // Applies one "lightcast" element, attribute by attribute; whatever an
  // attribute does not name keeps its value. Answers the element's "feetMask"
  // (null when absent), which only light 0 uses: the caller's to act on.
  const char* readLightcast(const KZ8::XMLElement* element);

  bool isCast() const { return m_firstKind != LIGHT_NOT_CAST; }
  bool isLit() const { return isCast() && m_on; }
  // Whether the light reaches the world point, setting m_strength (0..1).
  bool affects(float x, float y);
  // The feet shape from the layer-image cache, or null (no shape, or no image).
  Sprite* feetImage() const;
  void setFeetShape(const char* name);  // "fx/" + name

  // The drop shadow of one foot; false when the light and the foot give no
  // shape this frame (the foot on the light's point, a base of no length, far
  // corner lines that never meet).
  bool buildDropShadowMesh(const FootSegment& foot, float scrollX, float scrollY, const DropShadowCaster& caster,
                           DropShadowMesh* mesh) const;
  // Draws that shadow with the feet image already bound, masked by the light
  // mask (stretched over the background of the given size in render pixels);
  // the framebuffer's alpha is back at 0 afterwards.
  void drawDropShadow(Texture2D* lightMask, float scrollX, float scrollY, const FootSegment& foot,
                      const DropShadowCaster& caster, float backgroundWidth, float backgroundHeight) const;

  // The record, in its fixed order; the drawing and the script functions read it.
  int32_t m_firstKind = LIGHT_NOT_CAST;
  int32_t m_secondKind = LIGHT_DIRECTIONAL;
  float m_centreX = 0.0f, m_centreY = 0.0f;  // world units
  float m_radius = 0.0f;                     // world units; 0 reaches everywhere
  float m_innerRadius = 0.0f;                // full strength within it
  float m_x = 0.0f, m_y = 0.0f;              // first point (world units) or direction
  float m_x2 = 1.0f, m_y2 = 0.0f;            // second point (world units) or direction
  float m_rimScale = 0.0f;                   // screen units
  float m_rimRange = 0.0f;                   // screen units
  Colour m_bodyRim = {255, 255, 255, 255};
  Colour m_bodyShade = {0, 0, 0, 178};
  uint8_t m_bodyRimFalloff = 200;
  uint8_t m_bodyShadeFalloff = 150;
  float m_feetLength = 0.0f;                 // screen units
  float m_feetWidthMin = 0.0f;
  float m_feetWidthMax = 0.0f;
  float m_feetOffset = 0.0f;
  Colour m_feet = {0, 0, 0, 120};
  std::string m_feetShape;                   // image name below the graphics folder, empty for none
  float m_strength = 0.0f;                   // set by affects
  bool m_on = true;
};

// The first light, in index order, that affects the world point (what
// Location::lightAt answers), or null. Lights switched off are skipped.
Light* kz8_first_light_at(Light* lights, int count, float x, float y);

// System::drawQuad of the rectangle with corners (left, top) to (right,
// bottom), the matching texture coordinates and the colour; the caller binds
// the texture.
void drawTexturedQuad(float left, float top, float right, float bottom, Colour colour, float textureLeft,
                      float textureTop, float textureRight, float textureBottom);
