// The Gallery Hall's pictures and walk geometry as the build leaves them in the
// demo data, read through the engine's own readers (the graphics caches, with
// textures from the headless System; the shadow map, light and router code) in
// every graphics folder the demo ships: the layers the description names and
// how they fit the screen, the camera and the walk grid; the light mask and the
// shadow map against the places characters stand and objects are lit; every
// sprite the object definitions name, registered where its object's hotspot
// is; the drop-shadow shapes of both lights; the scale lines; and the walk
// points, each on a free cell that a route reaches. Skipped until the demo data
// has been built.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/util.h"
#include "core/xml.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "support/system/headless_system.h"
#include "demo_data_support.h"
#include "demo_hall.h"
#include "support/test_support.h"
#include "world/light.h"
#include "world/location.h"
#include "world/poly_area.h"
#include "world/router.h"
#include "world/shadow_map.h"
#include "world/walk_grid.h"
#include "world_fixtures.h"

namespace {

using kz8test::attribute;
using kz8test::demoText;
using kz8test::DemoXml;
using kz8test::HALL;
using kz8test::HALL_FOLDER;
using kz8test::number;

constexpr float WORLD_WIDTH = 1920.0f;  // the reference space of positions in location files
// The hall's size in world units (the design's), over which its full-size
// pictures (main layer, light mask, shadow map) lie.
constexpr float HALL_WIDTH = 3840.0f;
constexpr float HALL_HEIGHT = 1080.0f;
constexpr float WALK_CELL_WIDTH = 96.0f;  // the design's walk-grid cell

// The render sizes whose "graphics/WxH/" folders the demo ships.
struct Resolution {
  int width, height;
};
const Resolution RESOLUTIONS[] = {{1280, 720}};

struct Point {
  float x = 0.0f, y = 0.0f;
};


// Alpha (255 for an RGB texture) of the pixel at a fraction (u, v) of a
// texture's width and height; -1 when the texture holds no pixels.
int alphaAt(const Texture2D* texture, float u, float v) {
  auto* headless = dynamic_cast<const kz8test::HeadlessTexture*>(texture);
  if (!headless || headless->pixels().empty()) return -1;
  const int x = std::clamp(static_cast<int>(u * texture->width()), 0, texture->width() - 1);
  const int y = std::clamp(static_cast<int>(v * texture->height()), 0, texture->height() - 1);
  if (texture->bytesPerPixel() == 3) return 255;
  return headless->pixels()[(static_cast<size_t>(y) * texture->width() + x) * 4 + 3];
}

// A frame's box in screen pixels.
struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool contains(Point p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

Box frameBox(Animation* animation, int frame) {
  animation->setFrame(frame);
  const float x = animation->frameXOffset(frame), y = animation->frameYOffset(frame);
  return {x, y, x + animation->frameWidth(frame), y + animation->frameHeight(frame)};
}

class DemoHallPictures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string folder = KZ8_DEMO_DATA;
    if (!kz8test::fileExists(folder + "graphics.kz8a")) return;
    s_built = true;
    setDataFolder(folder);
    DataManager::init();
    s_description = new DemoXml();
    ASSERT_TRUE(s_description->load(HALL_FOLDER + HALL + ".xml", "location") && s_description->ok());
    for (const std::string& object : s_description->texts("object")) {
      auto definition = std::make_unique<DemoXml>();
      ASSERT_TRUE(definition->load(HALL_FOLDER + object + ".xml", "object-definition") && definition->ok()) << object;
      s_definitions[object] = std::move(definition);
    }
  }

  static void TearDownTestSuite() {
    if (!s_built) return;
    s_definitions.clear();
    delete s_description;
    s_description = nullptr;
    DataManager::shutdown();
    setDataFolder("./");
  }

  void SetUp() override {
    if (!s_built) GTEST_SKIP() << "the demo data has not been built";
    m_system.install();
  }

  void TearDown() override {
    delete g_resourceCaches;
    g_resourceCaches = nullptr;
    m_system.uninstall();
  }

  // The caches and the world-to-screen transform of one render size.
  void useResolution(const Resolution& r) {
    delete g_resourceCaches;
    g_resourceCaches = new ResourceCaches(r.width, r.height);
    m_transform.reset();  // the old one puts the identity back as it goes
    m_transform = std::make_unique<kz8test::ScopedScreenTransform>(r.width / WORLD_WIDTH, r.width / WORLD_WIDTH);
    m_scale = r.width / WORLD_WIDTH;
  }

  Point screen(Point world) const { return {world.x * m_scale, world.y * m_scale}; }

  Animation* layer(const std::string& name) {
    return g_resourceCaches->getLayerAnimation(DataManager::locationPath(HALL, name.c_str()).c_str(), 0);
  }

  Texture2D* layerTexture(const std::string& name) {
    Animation* animation = layer(name);
    return animation ? animation->pages().page(0) : nullptr;
  }

  // Background layer 0's size in render pixels.
  Point background() {
    Animation* main = layer(s_description->texts("background").at(0));
    EXPECT_NE(main, nullptr);
    if (!main) return {};
    return {static_cast<float>(main->frameWidth(0)), static_cast<float>(main->frameHeight(0))};
  }

  // The lights of the description, read as the location reads them.
  std::vector<std::unique_ptr<Light>> lights() {
    std::vector<std::unique_ptr<Light>> out;
    for (const KZ8::XMLElement* element : s_description->named("lightcast")) {
      out.push_back(std::make_unique<Light>());
      out.back()->readLightcast(element);
    }
    return out;
  }

  // The named walk points and the characters' starting feet, in world units.
  static std::vector<std::pair<std::string, Point>> standingPoints() {
    std::vector<std::pair<std::string, Point>> out;
    for (const KZ8::XMLElement* e : s_description->named("walk-position"))
      out.push_back({attribute(e, "name"), {number(e, "x"), number(e, "y")}});
    for (const auto& [object, definition] : s_definitions)
      for (const KZ8::XMLElement* feet : definition->named("feet"))
        out.push_back({object + " feet", {number(feet, "x"), number(feet, "y")}});
    return out;
  }

  static inline bool s_built = false;
  static inline DemoXml* s_description = nullptr;
  static inline std::map<std::string, std::unique_ptr<DemoXml>> s_definitions;

  kz8test::HeadlessSystem m_system;
  std::unique_ptr<kz8test::ScopedScreenTransform> m_transform;
  float m_scale = 1.0f;
};

// The layers fill the screen at every scroll position, the farthest one is
// opaque, deeper layers are narrower (they move more slowly) and foregrounds
// wider than the hall; the hall's windows are open onto the layers behind it
// and its painted fixtures are painted where their hotspots are.
TEST_F(DemoHallPictures, LayersFitTheScreenAndOpenTheWindows) {
  const std::vector<std::string> backgrounds = s_description->texts("background");
  const std::vector<std::string> foregrounds = s_description->texts("foreground");
  ASSERT_EQ(backgrounds.size(), 3u);
  ASSERT_EQ(foregrounds.size(), 2u);
  for (const Resolution& r : RESOLUTIONS) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    useResolution(r);
    const Point hall = background();
    // 3840 world units: the router's 40 columns and the design's scroll range.
    EXPECT_FLOAT_EQ(hall.x / m_scale, HALL_WIDTH);
    EXPECT_FLOAT_EQ(hall.y, static_cast<float>(r.height));

    float previousWidth = hall.x;
    for (size_t i = 0; i < backgrounds.size() + foregrounds.size(); ++i) {
      const bool isBackground = i < backgrounds.size();
      const std::string& name = isBackground ? backgrounds[i] : foregrounds[i - backgrounds.size()];
      SCOPED_TRACE(name);
      Animation* animation = layer(name);
      ASSERT_NE(animation, nullptr) << "missing";
      ASSERT_EQ(animation->frameCount(), 1);
      const float width = static_cast<float>(animation->frameWidth(0));
      EXPECT_EQ(animation->frameHeight(0), r.height);
      EXPECT_GE(width, static_cast<float>(r.width));
      if (isBackground && i > 0) {
        EXPECT_LT(width, previousWidth) << "a deeper layer scrolls more slowly";
      }
      if (isBackground) previousWidth = width;
      if (!isBackground && i == backgrounds.size()) {
        EXPECT_GT(width, hall.x) << "the near columns pass faster";
      }
    }
    // Nothing behind the farthest layer: it is opaque everywhere.
    Texture2D* sky = layerTexture(backgrounds.back());
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->bytesPerPixel(), 3);

    // The tall window's polygon is mostly open in the hall's picture.
    Texture2D* main = layerTexture(backgrounds[0]);
    ASSERT_NE(main, nullptr);
    PolyArea window;
    ASSERT_TRUE(window.load(HALL, "poly_window", true));
    int inside = 0, open = 0;
    for (float y = 180; y <= 640; y += 20)
      for (float x = 2200; x <= 2440; x += 20) {
        Point p = screen({x, y});
        if (!window.contains(p.x, p.y)) continue;
        ++inside;
        if (alphaAt(main, x / HALL_WIDTH, y / HALL_HEIGHT) == 0) ++open;
      }
    ASSERT_GT(inside, 50);
    EXPECT_GT(open * 4, inside * 3) << open << " of " << inside << " points open";
    // Objects without a graphic are painted into the background under their hotspots.
    for (const auto& [object, definition] : s_definitions) {
      if (!definition->named("graphic").empty() || !definition->named("megaset").empty()) continue;
      if (object == "gallery_window") continue;  // a hole in the picture
      for (const KZ8::XMLElement* hotspot : definition->named("hotspot"))
        EXPECT_EQ(alphaAt(main, number(hotspot, "x") / HALL_WIDTH, number(hotspot, "y") / HALL_HEIGHT), 255) << object;
    }

    // The camera's limits stay inside the scroll range.
    for (const KZ8::XMLElement* camera : s_description->named("camera")) {
      EXPECT_GE(number(camera, "limitLeft"), 0.0f);
      EXPECT_LE(number(camera, "limitRight") * m_scale, hall.x - r.width + 0.5f);
    }
  }
}

// Drop shadows fall on the floor where characters stand, not on the walls; the
// shadow map loads, is darker at the ends of the hall than in the lamp's pool,
// and lets the rim light show on the objects that ask for it.
TEST_F(DemoHallPictures, LightMaskAndShadowMapFitTheHall) {
  const std::vector<const KZ8::XMLElement*> maps = s_description->named("shadowmap");
  ASSERT_EQ(maps.size(), 1u);
  const std::string mapName = maps[0]->Attribute("map") ? attribute(maps[0], "map") : "shadowmap";
  const float shade = number(maps[0], "shadeA");
  for (const Resolution& r : RESOLUTIONS) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    useResolution(r);
    const Point hall = background();
    std::vector<std::unique_ptr<Light>> all = lights();
    ASSERT_GE(all.size(), 1u);

    // Light 0 names the mask.
    std::string maskName = DEFAULT_LIGHT_MASK;
    if (const char* named = s_description->named("lightcast")[0]->Attribute("feetMask")) maskName = named;
    Sprite* mask = g_resourceCaches->getLayerImage(DataManager::locationPath(HALL, maskName.c_str()).c_str(), 0);
    ASSERT_NE(mask, nullptr) << maskName;
    ASSERT_NE(mask->texture, nullptr);
    for (const auto& [name, p] : standingPoints())
      EXPECT_EQ(alphaAt(mask->texture, p.x / HALL_WIDTH, p.y / HALL_HEIGHT), 255) << name << " is off the floor";
    for (const char* wall : {"painting_harbour", "clock_wall", "door_staff"})
      for (const KZ8::XMLElement* hotspot : s_definitions.at(wall)->named("hotspot"))
        EXPECT_EQ(alphaAt(mask->texture, number(hotspot, "x") / HALL_WIDTH, number(hotspot, "y") / HALL_HEIGHT), 0)
            << wall;

    ShadowMap map;
    map.load((std::string(g_resourceCaches->folder()) + DataManager::locationPath(HALL, mapName.c_str()) + ".sdw")
                 .c_str(),
             shade);
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map.width(), 160);
    EXPECT_EQ(map.height(), 45);
    auto brightness = [&](Point world) {
      Point p = screen(world);
      return static_cast<int>(map.brightness(p.x, p.y, hall.x, hall.y));
    };
    const int pool = brightness({2620, 880});  // wp_desk
    EXPECT_GT(pool, brightness({190, 1000}) + 60) << "the west end";
    EXPECT_GT(pool, brightness({3720, 930}) + 60) << "the east end";

    // An object's rim light shows only where the map is brighter than the
    // falloff of the light at its anchor (the bottom middle of its frame).
    for (const auto& [object, definition] : s_definitions) {
      float rim = 0.0f;
      for (const KZ8::XMLElement* flags : definition->named("flags"))
        if (flags->Attribute("lightRim")) rim = number(flags, "lightRim");
      if (rim <= 0.0f) continue;
      for (const KZ8::XMLElement* graphic : definition->named("graphic")) {
        SCOPED_TRACE(object + " " + attribute(graphic, "name"));
        Animation* animation = g_resourceCaches->getAnimation(
            DataManager::locationAnimationPath(HALL, attribute(graphic, "name").c_str()).c_str(), 0);
        ASSERT_NE(animation, nullptr);
        Box box = frameBox(animation, 0);
        Point anchor = {(box.left + box.right) / 2 / m_scale, box.bottom / m_scale};
        Light* light = nullptr;
        for (auto& candidate : all)
          if (!light && candidate->affects(anchor.x, anchor.y)) light = candidate.get();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light, all[0].get()) << "the desk lamp lights it";
        EXPECT_GT(brightness(anchor), static_cast<int>(light->m_bodyRimFalloff));
      }
    }
  }
}

// Every sprite an object definition names loads from the hall's animation
// folder, has the frames the definitions show, lies inside the background and
// holds one of its object's hotspots (sprites are registered to the background
// by their frame offsets: an object stands at (0, 0)).
TEST_F(DemoHallPictures, PropSpritesLieWhereTheirObjectsAre) {
  for (const Resolution& r : RESOLUTIONS) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    useResolution(r);
    const Point hall = background();
    int sprites = 0;
    for (const auto& [object, definition] : s_definitions) {
      std::vector<Point> hotspots;
      for (const KZ8::XMLElement* hotspot : definition->named("hotspot"))
        hotspots.push_back(screen({number(hotspot, "x"), number(hotspot, "y")}));
      for (const KZ8::XMLElement* graphic : definition->named("graphic")) {
        const std::string name = attribute(graphic, "name");
        SCOPED_TRACE(object + " " + name);
        Animation* animation =
            g_resourceCaches->getAnimation(DataManager::locationAnimationPath(HALL, name.c_str()).c_str(), 0);
        if (!animation) {
          ADD_FAILURE() << "missing";
          continue;
        }
        ++sprites;
        const int frames = animation->frameCount();
        int frame = 0;
        if (graphic->QueryIntAttribute("frame", &frame) == TIXML_SUCCESS) {
          EXPECT_LT(frame, frames);
        }
        for (int i = 0; i < frames; ++i) {
          Box box = frameBox(animation, i);
          EXPECT_GT(box.right, box.left) << "frame " << i << " is empty";
          EXPECT_GE(box.left, 0.0f) << "frame " << i;
          EXPECT_GE(box.top, 0.0f) << "frame " << i;
          EXPECT_LE(box.right, hall.x) << "frame " << i;
          EXPECT_LE(box.bottom, hall.y) << "frame " << i;
        }
        Box first = frameBox(animation, 0);
        EXPECT_TRUE(std::any_of(hotspots.begin(), hotspots.end(), [&](Point p) { return first.contains(p); }))
            << "no hotspot of the object on its picture";
      }
    }
    EXPECT_GE(sprites, 15);
  }
}

// Both lights read as the location reads them; each finds its drop-shadow
// shape, which is densest at the middle of its top edge (the feet) and fades
// out before its bottom edge.
TEST_F(DemoHallPictures, LightsReadAndFindTheirShadowShapes) {
  for (const Resolution& r : RESOLUTIONS) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    useResolution(r);
    std::vector<std::unique_ptr<Light>> all = lights();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->m_firstKind, LIGHT_POINT);
    EXPECT_GT(all[0]->m_radius, all[0]->m_innerRadius);
    EXPECT_EQ(all[1]->m_firstKind, LIGHT_DIRECTIONAL);
    EXPECT_NEAR(all[1]->m_x * all[1]->m_x + all[1]->m_y * all[1]->m_y, 1.0f, 1e-5f);
    std::set<std::string> shapes;
    for (const auto& light : all) {
      SCOPED_TRACE(light->m_feetShape);
      EXPECT_TRUE(light->isLit());
      shapes.insert(light->m_feetShape);
      Sprite* shape = light->feetImage();
      ASSERT_NE(shape, nullptr) << "missing";
      ASSERT_NE(shape->texture, nullptr);
      Texture2D* t = shape->texture;
      const float bottom = (t->height() - 0.5f) / t->height();
      EXPECT_GE(alphaAt(t, 0.5f, 0.0f), 180) << "the feet";
      EXPECT_LT(alphaAt(t, 0.0f, 0.0f), alphaAt(t, 0.5f, 0.0f)) << "soft sides";
      EXPECT_GT(alphaAt(t, 0.5f, 0.0f), alphaAt(t, 0.5f, 0.5f)) << "fading away from the feet";
      for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) EXPECT_EQ(alphaAt(t, u, bottom), 0) << u;
    }
    EXPECT_EQ(shapes, (std::set<std::string>{"fx/foot_shadow_default", "fx/foot_shadow_soft"}));
  }
}

// The scale lines read as the location reads them, and scale characters to a
// positive size everywhere in the walk grid's band.
TEST_F(DemoHallPictures, ScaleLinesParse) {
  const std::vector<const KZ8::XMLElement*> lines = s_description->named("scaling");
  ASSERT_EQ(lines.size(), 2u);
  const KZ8::XMLElement* router = s_description->named("router").at(0);
  const float top = number(router, "y"), bottom = top + 24.0f * number(router, "nodeDepth");
  std::set<std::string> ids;
  for (const KZ8::XMLElement* line : lines) {
    SCOPED_TRACE(attribute(line, "id"));
    EXPECT_TRUE(ids.insert(attribute(line, "id")).second) << "an id twice";
    const float y1 = number(line, "y1"), y2 = number(line, "y2"), s1 = number(line, "s1"), s2 = number(line, "s2");
    ASSERT_NE(y1, y2);
    const float slope = (s2 - s1) / (y2 - y1), intercept = s2 - y2 * slope;
    EXPECT_GT(slope * top + intercept, 0.0f);
    EXPECT_GT(slope * bottom + intercept, 0.0f);
  }
}

// The router set up on the hall's background covers it with the design's 40
// columns; every walk point and every starting position lies in the hall's
// walk area on a free cell, and a route reaches it from where Tamsel starts.
TEST_F(DemoHallPictures, WalkPointsLieOnFreeCellsThatRoutesReach) {
  for (const Resolution& r : RESOLUTIONS) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    useResolution(r);
    const KZ8::XMLElement* element = s_description->named("router").at(0);
    auto router = std::make_unique<Router>();
    router->reset();
    router->init(number(element, "y"), static_cast<int>(number(element, "nodeDepth")), background().x);
    EXPECT_EQ(router->columns(), static_cast<int>(HALL_WIDTH / WALK_CELL_WIDTH));
    ASSERT_TRUE(kz8_read_grid_file(*router, (HALL_FOLDER + attribute(element, "grid")).c_str()));

    PolyArea hall;
    ASSERT_TRUE(hall.load(HALL, "walk_hall", true));
    const Point start = {1700, 950};  // Tamsel's feet on a new game
    for (const auto& [name, p] : standingPoints()) {
      SCOPED_TRACE(name);
      Point s = screen(p);
      EXPECT_TRUE(hall.contains(s.x, s.y)) << "outside the walk area";
      EXPECT_FALSE(router->isBlockedAt(p.x, p.y)) << "on a blocked cell";
      if (p.x != start.x || p.y != start.y) {
        EXPECT_TRUE(router->findRoute(start.x, start.y, p.x, p.y)) << "no route";
      }
    }
  }
}

}  // namespace
