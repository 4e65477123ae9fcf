// Lights: the defaults and the "lightcast" attributes in their order, the
// strength at a point, the first light at a point, the feet shape from the
// layer-image cache, the drop-shadow mesh against geometry worked out by hand,
// and, drawn for real (Xvfb, Mesa), a drop shadow through the alpha mask and a
// textured quad.
#include "world/light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/xml.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "system/gl_fixture.h"
#include "world_fixtures.h"

using kz8test::ScopedScreenTransform;

namespace {

// Reads one <lightcast .../> into the light; answers its feetMask or "".
std::string readLightcast(Light& light, const std::string& attributes) {
  KZ8::XMLDocument doc;
  doc.Parse(("<lightcast " + attributes + "/>").c_str());
  EXPECT_FALSE(doc.Error()) << attributes;
  const char* mask = light.readLightcast(doc.RootElement());
  return mask ? mask : "";
}

// ---------------------------------------------------------------------------
// Record and reading
// ---------------------------------------------------------------------------

TEST(Light, DefaultsFollowTheScreenScaleAtConstruction) {
  ScopedScreenTransform transform(1.0f, 0.5f);
  Light light;
  EXPECT_EQ(light.m_firstKind, LIGHT_NOT_CAST);
  EXPECT_EQ(light.m_secondKind, LIGHT_DIRECTIONAL);
  EXPECT_FALSE(light.isCast());
  EXPECT_FALSE(light.isLit());
  EXPECT_EQ(light.m_x2, 1.0f);
  EXPECT_EQ(light.m_y2, 0.0f);
  EXPECT_EQ(light.m_radius, 0.0f);
  EXPECT_EQ(light.m_rimScale, 2.25f);
  EXPECT_EQ(light.m_rimRange, 600.0f);
  EXPECT_EQ(light.m_feetLength, 150.0f);
  EXPECT_EQ(light.m_feetWidthMin, 22.5f);
  EXPECT_EQ(light.m_feetWidthMax, 32.5f);
  EXPECT_EQ(light.m_feetOffset, -15.0f);
  EXPECT_EQ(light.m_bodyRim.a, 255);
  EXPECT_EQ(light.m_bodyShade.a, 178);
  EXPECT_EQ(light.m_bodyShade.r, 0);
  EXPECT_EQ(light.m_bodyRimFalloff, 200);
  EXPECT_EQ(light.m_bodyShadeFalloff, 150);
  EXPECT_EQ(light.m_feet.a, 120);
  EXPECT_EQ(light.m_feetShape, "");
  EXPECT_TRUE(light.m_on);
  EXPECT_EQ(light.feetImage(), nullptr) << "no shape, no image";
}

TEST(Light, TheDemoHallsLightsReadAsDescribed) {
  const float sY = 720.0f / 1080.0f;
  ScopedScreenTransform transform(1280.0f / 1920.0f, sY);
  Light lamp;
  EXPECT_EQ(readLightcast(lamp,
                          R"(type="point" x="2640" y="560" centreX="2640" centreY="900" radius="1150" radiusInner="350"
             rimScale="4.5" rimRange="1000" bodyRimR="255" bodyRimG="205" bodyRimB="140" bodyRim="0.75"
             bodyShadeR="10" bodyShadeG="10" bodyShadeB="40" bodyShadeA="0.6"
             feetLength="330" feetWidthMin="45" feetWidthMax="70" feetOffset="-30" feetA="0.45" feetMask="lightmask")"),
            "lightmask");
  EXPECT_EQ(lamp.m_firstKind, LIGHT_POINT);
  EXPECT_EQ(lamp.m_secondKind, LIGHT_DIRECTIONAL) << "no x2, y2";
  EXPECT_EQ(lamp.m_x, 2640.0f);
  EXPECT_EQ(lamp.m_y, 560.0f);
  EXPECT_EQ(lamp.m_centreY, 900.0f);
  EXPECT_EQ(lamp.m_radius, 1150.0f);
  EXPECT_EQ(lamp.m_innerRadius, 350.0f);
  EXPECT_FLOAT_EQ(lamp.m_rimScale, 4.5f * sY);
  EXPECT_FLOAT_EQ(lamp.m_rimRange, 1000.0f * sY);
  EXPECT_EQ(lamp.m_bodyRim.r, 255);
  EXPECT_EQ(lamp.m_bodyRim.g, 205);
  EXPECT_EQ(lamp.m_bodyRim.b, 140);
  EXPECT_EQ(lamp.m_bodyRim.a, 191);  // trunc(0.75 x 255)
  EXPECT_EQ(lamp.m_bodyShade.b, 40);
  EXPECT_EQ(lamp.m_bodyShade.a, 153);  // 0.6 x 255
  EXPECT_EQ(lamp.m_bodyRimFalloff, 200);
  EXPECT_FLOAT_EQ(lamp.m_feetLength, 330.0f * sY);
  EXPECT_FLOAT_EQ(lamp.m_feetWidthMax, 70.0f * sY);
  EXPECT_FLOAT_EQ(lamp.m_feetOffset, -30.0f * sY);
  EXPECT_EQ(lamp.m_feet.a, 114);  // trunc(114.75)
  EXPECT_EQ(lamp.m_feetShape, "fx/foot_shadow_default");
  EXPECT_TRUE(lamp.isLit());

  Light moon;
  EXPECT_EQ(readLightcast(moon, R"(type="directional" x="0.45" y="1.0" bodyRimR="150" bodyRimG="180" bodyRimB="255"
             bodyRim="0.5" feetLength="240" feetA="0.3" feetShape="foot_shadow_soft")"),
            "");
  EXPECT_EQ(moon.m_firstKind, LIGHT_DIRECTIONAL);
  const float length = std::sqrt(0.45f * 0.45f + 1.0f);
  EXPECT_FLOAT_EQ(moon.m_x, 0.45f / length);
  EXPECT_FLOAT_EQ(moon.m_y, 1.0f / length);
  EXPECT_EQ(moon.m_bodyRim.a, 127);  // bodyRim 0.5
  EXPECT_EQ(moon.m_feet.a, 76);
  EXPECT_EQ(moon.m_radius, 0.0f) << "no centre: reaches everywhere";
  EXPECT_EQ(moon.m_feetShape, "fx/foot_shadow_soft");
}

TEST(Light, EachAttributeChangesOnlyWhatItNames) {
  Light light;
  readLightcast(light, R"(x="10" y="20" x2="30" y2="40" centreX="5" centreY="6" radius="100" bodyRimR="1" feetR="9"
                          feetA="1" switch="off")");
  EXPECT_EQ(light.m_secondKind, LIGHT_POINT);
  EXPECT_EQ(light.m_x2, 30.0f);
  EXPECT_EQ(light.m_innerRadius, 100.0f) << "radius alone sets the inner radius too";
  EXPECT_FALSE(light.m_on);
  EXPECT_FALSE(light.isLit());
  EXPECT_TRUE(light.isCast());

  // Half of a pair changes nothing of the pair (nor what depends on it).
  readLightcast(light, R"(x2="99" type2="directional" centreX="77" radius="300" radiusInner="1")");
  EXPECT_EQ(light.m_x2, 30.0f);
  EXPECT_EQ(light.m_secondKind, LIGHT_POINT);
  EXPECT_EQ(light.m_centreX, 5.0f);
  EXPECT_EQ(light.m_radius, 100.0f);
  EXPECT_EQ(light.m_innerRadius, 100.0f);
  // Absent attributes keep their values; the light stays off without switch.
  EXPECT_EQ(light.m_x, 10.0f);
  EXPECT_EQ(light.m_bodyRim.r, 1);
  EXPECT_EQ(light.m_bodyRim.g, 255);
  EXPECT_EQ(light.m_feet.r, 9);
  EXPECT_EQ(light.m_feet.a, 255);
  EXPECT_FALSE(light.m_on);

  readLightcast(light, R"(centreX="7" centreY="8" radiusInner="25" x2="3" y2="4" type2="directional")");
  EXPECT_EQ(light.m_centreX, 7.0f);
  EXPECT_EQ(light.m_radius, 100.0f);
  EXPECT_EQ(light.m_innerRadius, 25.0f);
  EXPECT_EQ(light.m_secondKind, LIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(light.m_x2, 0.6f);
  EXPECT_FLOAT_EQ(light.m_y2, 0.8f);

  // Colours outside their ranges stop at the ends of the byte.
  readLightcast(light, R"(bodyRimR="300" bodyShadeG="-4" feetA="1.5" bodyShadeA="-0.2" bodyRimFalloff="999")");
  EXPECT_EQ(light.m_bodyRim.r, 255);
  EXPECT_EQ(light.m_bodyShade.g, 0);
  EXPECT_EQ(light.m_feet.a, 255);
  EXPECT_EQ(light.m_bodyShade.a, 0);
  EXPECT_EQ(light.m_bodyRimFalloff, 255);
}

TEST(LightDeathTest, BadTypesAndDirectionsWithoutLengthAreFatal) {
  Light light;
  EXPECT_DEATH(readLightcast(light, R"(type="spot")"),
               "Invalid lightcast attribute 'type=spot' - expect either 'point' or 'directional'");
  EXPECT_DEATH(readLightcast(light, R"(x2="1" y2="2" type2="area")"),
               "Invalid lightcast attribute 'type2=area' - expect either 'point' or 'directional'");
  EXPECT_DEATH(readLightcast(light, R"(type="directional" x="0" y="0")"),
               "Invalid lightcast attribute 'type=directional': the direction \\(0, 0\\) has no length");
}

// ---------------------------------------------------------------------------
// Strength
// ---------------------------------------------------------------------------

TEST(Light, StrengthFallsFromTheInnerRadiusToTheRadius) {
  Light light;
  readLightcast(light, R"(centreX="100" centreY="100" radius="150" radiusInner="50")");
  struct Case {
    float x, y;
    bool affected;
    float strength;
  };
  const Case cases[] = {
      {100, 100, true, 1.0f},  // the centre
      {140, 100, true, 1.0f},  // inside the inner radius
      {100, 150, true, 1.0f},  // on it
      {200, 100, true, 0.5f},  // 100 away: half way to the radius
      {100, 225, true, 0.25f},
      {250, 100, false, 0.0f},  // on the radius: strength 0
      {251, 100, false, 0.0f},
  };
  for (const Case& c : cases) {
    light.m_strength = 0.7f;
    EXPECT_EQ(light.affects(c.x, c.y), c.affected) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(light.m_strength, c.strength) << c.x << "," << c.y;
  }

  Light everywhere;
  readLightcast(everywhere, R"(x="1" y="1")");
  EXPECT_TRUE(everywhere.affects(-50000.0f, 90000.0f)) << "radius 0";
  EXPECT_EQ(everywhere.m_strength, 1.0f);

  Light notCast;
  EXPECT_FALSE(notCast.affects(0.0f, 0.0f));
  everywhere.m_on = false;
  EXPECT_FALSE(everywhere.affects(0.0f, 0.0f));
  EXPECT_EQ(everywhere.m_strength, 0.0f);
}

TEST(Light, TheFirstLightAtAPointSkipsLightsSwitchedOff) {
  Light lights[4];
  readLightcast(lights[1], R"(switch="off")");
  readLightcast(lights[2], R"(centreX="5000" centreY="0" radius="10")");
  readLightcast(lights[3], "");
  EXPECT_EQ(kz8_first_light_at(lights, 4, 0.0f, 0.0f), &lights[3]);
  EXPECT_EQ(kz8_first_light_at(lights, 4, 5000.0f, 5.0f), &lights[2]);
  EXPECT_EQ(kz8_first_light_at(lights, 3, 0.0f, 0.0f), nullptr);

  EXPECT_EQ(lights[1].m_feetShape, "fx/foot_shadow_default") << "off keeps its settings";
  lights[1].m_on = true;
  EXPECT_EQ(kz8_first_light_at(lights, 4, 5000.0f, 5.0f), &lights[1]);
}

TEST(Light, TheFeetShapeComesFromTheLayerImages) {
  kz8test::TempDir dir;
  const std::vector<uint8_t> pixels(3 * 5 * 4, 200);
  kz8test::writeFile(dir.file("soft.png"), kz8test::makePng(3, 5, 4, pixels));
  kz8test::CommandResult made = kz8test::runTool({"texture", dir.file("soft.png"), dir.file("soft.tex")});
  ASSERT_EQ(made.status, 0) << made.output;
  kz8test::ArchiveData data;
  data.add("graphics/1280x720/fx/foot_shadow_soft.tex", kz8test::readFile(dir.file("soft.tex")));
  data.mount();
  kz8test::HeadlessSystem system;
  system.install();
  g_resourceCaches = new ResourceCaches(1280, 720);

  Light light;
  readLightcast(light, R"(feetShape="foot_shadow_soft")");
  Sprite* image = light.feetImage();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->texture, nullptr);
  EXPECT_EQ(image->texture->width(), 3);
  EXPECT_EQ(image->texture->height(), 5);
  EXPECT_EQ(g_resourceCaches->layerImages().slot(0).name, "fx/foot_shadow_soft");
  readLightcast(light, "");
  EXPECT_EQ(light.feetImage(), nullptr) << "the default shape is not in this data";

  delete g_resourceCaches;
  g_resourceCaches = nullptr;
}

// ---------------------------------------------------------------------------
// Drop-shadow mesh
// ---------------------------------------------------------------------------

struct MeshPoint {
  float x = 0.0f, y = 0.0f;
};

struct MeshCase {
  const char* what = "";
  float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;  // the world-to-screen transform
  float scrollX = 0.0f, scrollY = 0.0f;
  Light light;
  FootSegment foot;
  DropShadowCaster caster;
  MeshPoint a, c, farA, e, farB, b;  // base corners and centre, far corners and centre
};

MeshCase meshCase(const char* what, const Light& light) {
  MeshCase m;
  m.what = what;
  m.light = light;
  return m;
}

Light pointLight(float x, float y, float widthMin, float widthMax, float length, float offset) {
  Light light;
  light.m_firstKind = LIGHT_POINT;
  light.m_x = x;
  light.m_y = y;
  light.m_feetWidthMin = widthMin;
  light.m_feetWidthMax = widthMax;
  light.m_feetLength = length;
  light.m_feetOffset = offset;
  return light;
}

std::vector<MeshCase> meshCases() {
  std::vector<MeshCase> cases;
  {
    // Light straight above a foot lying across it: the widest base, h = 40;
    // the far corners lie on the rays from (100, 0) through the base corners,
    // twice as far down: x = 100 -/+ 2 x 40.
    MeshCase m = meshCase("point light above a foot across it", pointLight(100, 0, 20, 40, 100, 0));
    m.foot = {90, 100, 110, 100};
    m.caster = {0, 1, 1, 1};
    m.a = {60, 100}, m.c = {100, 100}, m.farA = {20, 200}, m.e = {100, 200}, m.farB = {180, 200}, m.b = {140, 100};
    cases.push_back(m);
  }
  {
    // The light at world (300, -50) is screen (300 x 0.5 + 10 - 50, -50 x 0.5 +
    // 5 + 20) = (110, 0). A foot along the light: the narrowest base,
    // h = 1.5 x 0.5 x 20 = 15. Offset (-30 + 10) x 0.5 = -10 moves the base up
    // to y 90; the length 0.5 x 100 x 2 = 100 puts the far edge at y 190, and
    // the rays through (95, 90) and (125, 90) reach it at 110 -/+ 15 x 190 / 90.
    MeshCase m = meshCase("foot along the light, scaled caster, offsets and scroll",
                          pointLight(300, -50, 20, 40, 100, -30));
    m.scaleX = m.scaleY = 0.5f;
    m.offsetX = 10, m.offsetY = 5;
    m.scrollX = -50, m.scrollY = 20;
    m.foot = {110, 80, 110, 120};
    m.caster = {10, 2, 1.5f, 0.5f};
    m.a = {95, 90}, m.c = {110, 90}, m.e = {110, 190}, m.b = {125, 90};
    m.farA = {110 - 15 * 190 / 90.0f, 190}, m.farB = {110 + 15 * 190 / 90.0f, 190};
    cases.push_back(m);
  }
  {
    // Direction (0.6, 0.8) against a foot along x: w = 1 - 0.6, h = 20 + 20 x
    // 0.4 = 28, over the base's slant 0.8: 35. Parallel rays and a horizontal
    // far edge make a parallelogram moved by 100 x (0.6, 0.8).
    Light light = pointLight(0, 0, 20, 40, 100, 0);
    light.m_firstKind = LIGHT_DIRECTIONAL;
    light.m_x = 0.6f;
    light.m_y = 0.8f;
    MeshCase m = meshCase("directional light", light);
    m.foot = {90, 100, 110, 100};
    m.caster = {0, 1, 1, 1};
    m.a = {65, 100}, m.c = {100, 100}, m.farA = {125, 180}, m.e = {160, 180}, m.farB = {195, 180}, m.b = {135, 100};
    cases.push_back(m);
  }
  {
    // A second point light at (-100, 100) tilts the far edge onto the line
    // y = x + 200 through it and E = (0, 200); the rays from (0, 0) through
    // (-50, 100) and (50, 100) meet it at t = 4/3 and t = 4.
    Light light = pointLight(0, 0, 50, 50, 100, 0);
    light.m_secondKind = LIGHT_POINT;
    light.m_x2 = -100;
    light.m_y2 = 100;
    MeshCase m = meshCase("second point light", light);
    m.foot = {-10, 100, 10, 100};
    m.caster = {0, 1, 1, 1};
    m.a = {-50, 100}, m.c = {0, 100}, m.farA = {-200 / 3.0f, 400 / 3.0f}, m.e = {0, 200}, m.farB = {200, 400},
    m.b = {50, 100};
    cases.push_back(m);
  }
  return cases;
}

TEST(DropShadowMesh, FourTrianglesFromTheBaseToTheFarEdge) {
  for (const MeshCase& m : meshCases()) {
    ScopedScreenTransform transform(m.scaleX, m.scaleY, m.offsetX, m.offsetY);
    DropShadowMesh mesh;
    ASSERT_TRUE(m.light.buildDropShadowMesh(m.foot, m.scrollX, m.scrollY, m.caster, &mesh)) << m.what;
    const MeshPoint order[12] = {m.a, m.c, m.farA, m.farA, m.c, m.e, m.e, m.c, m.farB, m.farB, m.c, m.b};
    for (int i = 0; i < 12; ++i) {
      EXPECT_NEAR(mesh.positions[2 * i], order[i].x, 1e-3f) << m.what << ", vertex " << i;
      EXPECT_NEAR(mesh.positions[2 * i + 1], order[i].y, 1e-3f) << m.what << ", vertex " << i;
    }
  }
  // The image's top edge on the base, its bottom edge on the far edge.
  DropShadowMesh mesh;
  ASSERT_TRUE(meshCases()[0].light.buildDropShadowMesh({90, 100, 110, 100}, 0, 0, {0, 1, 1, 1}, &mesh));
  const float texCoords[24] = {0, 0, 0.5f, 0, 0, 1, 0, 1, 0.5f, 0, 0.5f, 1,
                               0.5f, 1, 0.5f, 0, 1, 1, 1, 1, 0.5f, 0, 1, 0};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(mesh.texCoords[i], texCoords[i]) << i;
}

TEST(DropShadowMesh, ShapesWithoutADirectionAreSkipped) {
  DropShadowMesh mesh;
  const DropShadowCaster caster{0, 1, 1, 1};
  Light onTheFeet = pointLight(100, 100, 20, 40, 100, 0);
  EXPECT_FALSE(onTheFeet.buildDropShadowMesh({90, 100, 110, 100}, 0, 0, caster, &mesh)) << "feet on the light";

  Light secondOnTheBase = pointLight(100, 0, 20, 40, 100, 0);
  secondOnTheBase.m_secondKind = LIGHT_POINT;
  secondOnTheBase.m_x2 = 100;
  secondOnTheBase.m_y2 = 100;
  EXPECT_FALSE(secondOnTheBase.buildDropShadowMesh({90, 100, 110, 100}, 0, 0, caster, &mesh))
      << "base of no direction";

  Light alongTheBase = pointLight(0, 0, 20, 40, 100, 0);
  alongTheBase.m_firstKind = LIGHT_DIRECTIONAL;
  alongTheBase.m_x = 1;
  alongTheBase.m_y = 0;
  EXPECT_FALSE(alongTheBase.buildDropShadowMesh({90, 100, 110, 100}, 0, 0, caster, &mesh))
      << "far-corner lines parallel to the far edge";

  Light notCast;
  EXPECT_FALSE(notCast.buildDropShadowMesh({90, 100, 110, 100}, 0, 0, caster, &mesh));
}

// ---------------------------------------------------------------------------
// Drawn under Xvfb
// ---------------------------------------------------------------------------

class LightDraw : public kz8test::GLTest {
 protected:
  // A texture of width x height texels of one colour, or of colours per texel.
  std::unique_ptr<Texture2D> texture(int width, int height, const std::vector<uint8_t>& rgba) {
    std::unique_ptr<Texture2D> made(m_system->createTexture(width, height, 4));
    made->upload(rgba.data(), width, height, width, nullptr);
    return made;
  }

  void expectAllAlphaZero() {
    std::vector<uint8_t> pixels = frame();
    int nonZero = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) nonZero += pixels[i] != 0;
    EXPECT_EQ(nonZero, 0) << "pixels whose alpha is not 0";
  }
};

TEST_F(LightDraw, ADropShadowFallsOnlyWhereTheLightMaskAllows) {
  // The light mask covers the 320 x 180 background: opaque in its left half,
  // transparent in its right half. Scrolled by -40, its middle is at screen x
  // 120.
  std::vector<uint8_t> maskTexels;
  for (int x = 0; x < 64; ++x) maskTexels.insert(maskTexels.end(), {255, 255, 255, uint8_t(x < 32 ? 255 : 0)});
  std::unique_ptr<Texture2D> mask = texture(64, 1, maskTexels);
  std::unique_ptr<Texture2D> feet = texture(4, 4, std::vector<uint8_t>(64, 255));

  // A point light at world (150, -40), screen (110, -40), above a foot from
  // (90, 60) to (130, 60): the shadow is the trapezoid from that base to the
  // far edge (74, 140)-(146, 140).
  Light light = pointLight(150, -40, 20, 20, 80, 0);
  readLightcast(light, R"(feetR="20" feetG="40" feetB="60" feetA="0.503")");  // feet alpha 128
  const Colour ground{200, 200, 200, 0};
  m_system->clear(ground);
  feet->bind();
  light.drawDropShadow(mask.get(), -40.0f, 0.0f, {90, 60, 130, 60}, {0, 1, 1, 1}, 320.0f, 180.0f);

  // Half the feet colour over half the ground, where the mask lets it through.
  const kz8test::Pixel shaded{110, 120, 130, 0};
  const kz8test::Pixel plain{200, 200, 200, 0};
  EXPECT_TRUE(kz8test::near(pixel(100, 100), shaded, 3)) << "in the shadow, mask opaque";
  EXPECT_TRUE(kz8test::near(pixel(85, 130), shaded, 3)) << "near a far corner";
  EXPECT_TRUE(kz8test::near(pixel(135, 100), plain)) << "in the shadow, mask transparent";
  EXPECT_TRUE(kz8test::near(pixel(78, 65), plain)) << "beside the base, outside the trapezoid";
  EXPECT_TRUE(kz8test::near(pixel(100, 150), plain)) << "past the far edge";
  EXPECT_TRUE(kz8test::near(pixel(20, 20), plain)) << "far away";
  expectAllAlphaZero();

  // The state drawing expects afterwards: colour writes without alpha, alpha blending.
  GLboolean mask4[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask4);
  EXPECT_TRUE(mask4[0] && mask4[1] && mask4[2] && !mask4[3]);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &source);
  glGetIntegerv(GL_BLEND_DST_RGB, &destination);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(LightDraw, ATexturedQuadMapsItsCornersAndTakesTheColour) {
  // 2 x 2 texels: red, green / blue, white.
  std::unique_ptr<Texture2D> image =
      texture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  m_system->clear(Colour{0, 0, 0, 0});
  image->bind();
  drawTexturedQuad(10, 20, 50, 60, Colour{255, 255, 128, 255}, 0, 0, 1, 1);
  EXPECT_TRUE(kz8test::near(pixel(12, 22), {255, 0, 0, 0})) << "top left";
  EXPECT_TRUE(kz8test::near(pixel(47, 22), {0, 255, 0, 0})) << "top right";
  EXPECT_TRUE(kz8test::near(pixel(12, 57), {0, 0, 128, 0})) << "bottom left";
  EXPECT_TRUE(kz8test::near(pixel(47, 57), {255, 255, 128, 0})) << "bottom right";
  EXPECT_TRUE(kz8test::near(pixel(52, 40), {0, 0, 0, 0})) << "outside";
}

}  // namespace
