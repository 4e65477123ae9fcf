// The developer tool modes, headless: the keys that enter and leave them (only
// with "--dev-tools" and only while the game is idle), the frozen logic, the
// walk-grid editor's painting and saving, the polygon editors' outlines, vertex
// work and printing, the texts beside the tool buttons, the scale-line
// editor's handles and drags, and the lights view's tour of the lights' points.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/xml.h"
#include "engine/game.h"
#include "menus/menu_element.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/ui_tool_state.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/router.h"
#include "world/walk_grid.h"

namespace kz8test {
namespace {

// World (150, 750) .. (1500, 1050): screen (100, 500) .. (1000, 700).
const std::vector<std::pair<int, int>> WALK = {{150, 750}, {1500, 750}, {1500, 1050}, {150, 1050}};
// World (300, 300) .. (600, 600): screen (200, 200) .. (400, 400).
const std::vector<std::pair<int, int>> BOX = {{300, 300}, {600, 300}, {600, 600}, {300, 600}};

// The outlines as the frame draws them: the lines of one colour, each as its
// two end points rounded to whole pixels.
using Segment = std::vector<int>;
std::vector<Segment> linesOf(const std::vector<DrawCall>& draws, Colour colour) {
  std::vector<Segment> lines;
  for (const DrawCall& draw : draws) {
    if (draw.kind != DrawKind::Line || draw.colour.r != colour.r || draw.colour.g != colour.g ||
        draw.colour.b != colour.b)
      continue;
    Segment line;
    for (int i = 0; i < 4; ++i) line.push_back(static_cast<int>(std::lround(draw.positions[i])));
    lines.push_back(line);
  }
  return lines;
}

class ToolTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    kz8_tool_statics() = UiToolStatics();
    kz8_set_dev_tools_enabled(true);
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("box", "<hotspot x=\"450\" y=\"450\"/><hotspot-poly name=\"boxpoly\"/>");
    addPolygon("walk", WALK);
    addPolygon("boxpoly", BOX);
    addFile("locations/uitest/grid.xml", "<grid/>");
  }
  void TearDown() override {
    kz8_set_dev_tools_enabled(false);
    UiTest::TearDown();
  }
  void startWith(const std::string& extra) {
    setLocation("<active-player-name>tamsel</active-player-name><background>wide</background>" + extra +
                    "<router y=\"700\" nodeDepth=\"10\" grid=\"grid.xml\"/><poly-walk-area name=\"walk\"/>"
                    "<object>tamsel</object><object>box</object>",
                ".script \"busy\"\n.scene\n    call scene_time_wait 100000\n    end\n");
    start();
  }
  void key(int32_t code) {
    system().queueInput({static_cast<int>(ui().m_pointerX), static_cast<int>(ui().m_pointerY), INPUT_KEY_DOWN, code});
    frame();
  }
  void drag(int x1, int y1, int x2, int y2, bool right = false) {
    moveTo(x1, y1);
    press(x1, y1, right);
    frame();
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) moveTo(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    release(x2, y2, right);
    frame();
  }
  // A polygon's edges on screen, shifted by the scroll, as linesOf gives them.
  static std::vector<Segment> edgesOf(const std::vector<std::pair<int, int>>& world, int scrollX) {
    std::vector<Segment> edges;
    for (size_t i = 0; i < world.size(); ++i) {
      const auto& a = world[i];
      const auto& b = world[(i + 1) % world.size()];
      edges.push_back({sx(static_cast<float>(a.first)) + scrollX, sy(static_cast<float>(a.second)),
                       sx(static_cast<float>(b.first)) + scrollX, sy(static_cast<float>(b.second))});
    }
    return edges;
  }
  Router& router() { return g_location->m_router; }
  PolyArea& walkArea() { return g_location->m_walkAreas.area(0); }
  PolyArea& boxPoly() { return object("box").m_hotspotPolys[0]; }
  // The grid cell under a screen point (no scroll).
  static int cellColumn(int x) { return static_cast<int>(x / 64.0f); }
  static int cellRow(int y) { return static_cast<int>((y - 700.0f * 2 / 3) / 16.0f); }
};

std::vector<std::pair<int, int>> pointsOf(const PolyArea& area) {
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i + 1 < area.count(); ++i)
    points.push_back({static_cast<int>(area.point(i).x), static_cast<int>(area.point(i).y)});
  return points;
}

std::vector<std::pair<int, int>> pointsOfPrinted(const std::string& text) {
  std::vector<std::pair<int, int>> points;
  TiXmlDocument doc;
  doc.Parse(text.c_str());
  if (doc.Error() || !doc.RootElement()) return points;
  for (const TiXmlElement* n = doc.RootElement()->FirstChildElement("node"); n; n = n->NextSiblingElement("node")) {
    int x = 0, y = 0;
    n->QueryIntAttribute("x", &x);
    n->QueryIntAttribute("y", &y);
    points.push_back({x, y});
  }
  return points;
}

TEST_F(ToolTest, EachKeyEntersItsToolFromIdlePlayAndLeavesIt) {
  startWith("");
  struct Row {
    int32_t key;
    int32_t mode;
  };
  const Row rows[] = {{UI_KEY_F5, 30}, {UI_KEY_F6, 31}, {UI_KEY_F7, 33}, {UI_KEY_F8, 32},
                      {UI_KEY_F9, 35}, {UI_KEY_F10, 36}, {UI_KEY_F11, 34}};
  for (const Row& row : rows) {
    key(row.key);
    EXPECT_EQ(ui().m_mode, row.mode) << std::hex << row.key;
    EXPECT_TRUE(ui().inToolMode());
    key(UI_KEY_F11 == row.key ? UI_KEY_F5 : UI_KEY_F11);  // another tool's key does nothing here
    EXPECT_EQ(ui().m_mode, row.mode);
    key(row.key);
    EXPECT_EQ(ui().m_mode, UI_MODE_PLAY) << std::hex << row.key;
  }
}

TEST_F(ToolTest, TheKeysDoNothingWithoutTheSwitchOrWhileTheGameIsBusy) {
  startWith("");
  kz8_set_dev_tools_enabled(false);
  key(UI_KEY_F7);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  kz8_set_dev_tools_enabled(true);
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("busy"), false));
  frame(34);
  key(UI_KEY_F7);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY) << "a scene runs";
  g_sceneManager->cancelAll();
  ui().m_inputOn = false;
  key(UI_KEY_F7);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY) << "input is off";
}

TEST_F(ToolTest, NoLogicStepRunsInAToolMode) {
  startWith("");
  frames(5, 34);
  const int32_t before = g_game->m_logicFrames;
  EXPECT_GT(before, 0);
  ui().toggleGridEditor();
  frames(10, 34);
  EXPECT_EQ(g_game->m_logicFrames, before);
  ui().toggleGridEditor();
  frames(3, 34);
  EXPECT_GT(g_game->m_logicFrames, before);
}

TEST_F(ToolTest, TheGridEditorPaintsWithTheLeftButtonClearsWithTheRightAndSaves) {
  startWith("");
  ui().toggleGridEditor();
  // Row 2 (screen y 498..514), columns 2 to 9, painted left to right.
  drag(140, 505, 620, 505);
  for (int column = 0; column < router().columns(); ++column)
    EXPECT_EQ(router().isBlocked(column, 2), column >= 2 && column <= 9) << column;
  // Cleared from column 5 on.
  drag(330, 505, 700, 505, true);
  for (int column = 0; column < router().columns(); ++column)
    EXPECT_EQ(router().isBlocked(column, 2), column >= 2 && column <= 4) << column;
  // Painting down past the grid's bottom edge: only the grid's own cells change.
  drag(900, 580, 900, 715);
  int blocked = 0;
  for (int row = 0; row < router().rows(); ++row)
    for (int column = 0; column < router().columns(); ++column) blocked += router().isBlocked(column, row);
  EXPECT_EQ(blocked, 3 + 3);  // rows 7 to 9 of column 14
  for (int row = 7; row < 10; ++row) EXPECT_TRUE(router().isBlocked(14, row)) << row;

  // Save writes "grid.xml" where the engine runs; read back, the same cells.
  TempDir work;
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(work.path());
  UI::toolSaveClicked(&ui());
  std::filesystem::current_path(here);
  const std::string text = readFile(work.file("grid.xml"));
  auto copy = std::make_unique<Router>();
  copy->reset();
  copy->init(router().topY(), router().rows(), router().columns() * 64.0f);
  kz8_parse_grid(*copy, text.data(), text.size(), "grid.xml");
  for (int row = 0; row < router().rows(); ++row)
    for (int column = 0; column < router().columns(); ++column)
      EXPECT_EQ(copy->isBlocked(column, row), router().isBlocked(column, row)) << column << "," << row;
}

TEST_F(ToolTest, TheWalkAreaEditorPicksMovesInsertsAndDeletesAVertex) {
  startWith("");
  key(UI_KEY_F10);
  ASSERT_EQ(ui().m_mode, 36);
  const int count = walkArea().count();
  // Vertex 0 at screen (100, 500), carried to (130, 530).
  moveTo(102, 502);
  press(102, 502);
  frame();
  EXPECT_TRUE(ui().m_tool.vertexPicked);
  moveTo(130, 530);
  // It keeps the two pixels between the press and the vertex.
  EXPECT_NEAR(walkArea().point(0).x, 192.0f, 1.0f);
  EXPECT_NEAR(walkArea().point(0).y, 792.0f, 1.0f);
  key(UI_KEY_INSERT);
  EXPECT_EQ(walkArea().count(), count + 1);
  key(UI_KEY_DELETE);
  EXPECT_EQ(walkArea().count(), count);
  EXPECT_FALSE(ui().m_tool.vertexPicked);
  release(130, 530);
  frame();

  // "w" over the area prints it; the text reads back to its points. Without
  // the key, nothing.
  testing::internal::CaptureStdout();
  moveTo(500, 600);
  frames(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  key(UI_KEY_WRITE);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pointsOfPrinted(printed), pointsOf(walkArea())) << printed;
  moveTo(1200, 100);
  testing::internal::CaptureStdout();
  key(UI_KEY_WRITE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing under the pointer";
}

TEST_F(ToolTest, TheHotspotEditorPicksMovesInsertsAndDeletesAVertexAndPrintsThePolygon) {
  startWith("");
  key(UI_KEY_F9);
  ASSERT_EQ(ui().m_mode, 35);
  const int count = boxPoly().count();
  moveTo(400, 400);  // vertex 2
  press(400, 400);
  frame();
  ASSERT_TRUE(ui().m_tool.vertexPicked);
  moveTo(420, 430);
  EXPECT_NEAR(boxPoly().point(2).x, 630.0f, 1.0f);
  EXPECT_NEAR(boxPoly().point(2).y, 645.0f, 1.0f);
  key(UI_KEY_INSERT);
  EXPECT_EQ(boxPoly().count(), count + 1);
  key(UI_KEY_DELETE);
  EXPECT_EQ(boxPoly().count(), count);
  release(420, 430);
  frame();
  testing::internal::CaptureStdout();
  moveTo(300, 300);
  frames(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "not without the key";
  testing::internal::CaptureStdout();
  key(UI_KEY_WRITE);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pointsOfPrinted(printed), pointsOf(boxPoly())) << printed;
  moveTo(1200, 100);
  testing::internal::CaptureStdout();
  key(UI_KEY_WRITE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

constexpr Colour CYAN = {0, 255, 255, 255};
constexpr Colour GREEN = {0, 255, 0, 255};
constexpr Colour PICKED_YELLOW = {255, 255, 0, 255};

TEST_F(ToolTest, ThePolygonEditorsDrawTheirPolygonsWhereThePointerPicksThem) {
  startWith("");
  // The view scrolled: the outlines move with it, as the picking does.
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_COORD, 900.0f);
  frame();
  const int scroll = static_cast<int>(std::lround(g_location->m_camera.scrollX()));
  ASSERT_NE(scroll, 0);

  key(UI_KEY_F9);
  ASSERT_EQ(ui().m_mode, 35);
  moveTo(1200, 100);  // over nothing
  system().clearRecord();
  frame();
  EXPECT_EQ(linesOf(system().draws(), CYAN), edgesOf(BOX, scroll)) << "the box's hotspot polygon";
  EXPECT_TRUE(linesOf(system().draws(), GREEN).empty()) << "no walk area here";
  moveTo(300 + scroll, 300);  // inside the box
  system().clearRecord();
  frame();
  EXPECT_TRUE(ui().m_tool.polygonSelected);
  EXPECT_EQ(linesOf(system().draws(), PICKED_YELLOW), edgesOf(BOX, scroll)) << "under the pointer";
  key(UI_KEY_F9);

  key(UI_KEY_F10);
  ASSERT_EQ(ui().m_mode, 36);
  moveTo(1200, 100);
  system().clearRecord();
  frame();
  EXPECT_EQ(linesOf(system().draws(), GREEN), edgesOf(WALK, scroll)) << "the walk area";
  EXPECT_TRUE(linesOf(system().draws(), CYAN).empty());
}

// The help line and the other texts along the top begin right of the tool
// buttons (Quit, Save, Y-lock and "zzz" down the left edge).
TEST_F(ToolTest, TheToolTextsStandClearOfTheToolButtons) {
  startWith("<scaling y1=\"700\" y2=\"1000\" s1=\"0.5\" s2=\"1\" id=\"floor\" locked=\"yes\"/>"
            "<lightcast x=\"300\" y=\"300\"/>");
  const MenuButtonTextual* quit = ui().m_toolButtons[0];
  const float buttonsRight = static_cast<float>(quit->getX() + quit->getWidth());
  for (int32_t tool : {UI_KEY_F5, UI_KEY_F6, UI_KEY_F9, UI_KEY_F10}) {
    SCOPED_TRACE(tool);
    key(tool);
    ASSERT_TRUE(ui().inToolMode());
    system().clearRecord();
    ui().drawToolOverlay(0.0f);
    int texts = 0;
    for (const DrawCall& draw : system().drawsOf(DrawKind::Quad)) {
      if (draw.positions[1] > 60.0f) continue;  // the texts along the top
      ++texts;
      EXPECT_GE(draw.positions[0], buttonsRight);
    }
    EXPECT_GT(texts, 0);
    key(tool);
  }
}

TEST_F(ToolTest, TheScaleEditorPicksItsHandlesAndDragsLinesAndScales) {
  startWith("<scaling y1=\"700\" y2=\"1000\" s1=\"0.5\" s2=\"1\" id=\"floor\"/>");
  ui().enterScaleEditor();
  frame();
  MenuButtonTextual* next = ui().m_toolButtons[3];
  EXPECT_FALSE(next->isEnabled());
  EXPECT_EQ(next->label().getText(), "1 of 1");
  const LocationScale& line = g_location->m_scales[0];
  // Line 1 (screen y 466.7) at the left edge, dragged to y 500.
  struct Row {
    int x, y;
    int32_t handle;
  };
  const Row picks[] = {{10, 468, SCALE_DRAG_LINE_1}, {10, 664, SCALE_DRAG_LINE_2}, {640, 475, SCALE_DRAG_SCALE_1},
                       {636, 658, SCALE_DRAG_SCALE_2}, {30, 468, SCALE_DRAG_NONE},  {640, 480, SCALE_DRAG_NONE},
                       {300, 664, SCALE_DRAG_NONE}};  // a scale is taken only at the middle
  for (const Row& row : picks) {
    moveTo(row.x, row.y);
    EXPECT_EQ(ui().m_tool.scaleHandle, row.handle) << row.x << "," << row.y;
  }
  drag(10, 468, 10, 500);
  EXPECT_FLOAT_EQ(line.y1, 750.0f);
  EXPECT_EQ(ui().m_tool.scaleDrag, SCALE_DRAG_NONE);
  // Scale 2 at the middle, dragged 100 pixels right: s2 = 1 + 100 x 0.001.
  drag(640, 664, 740, 664);
  EXPECT_NEAR(line.s2, 1.1f, 1e-5f);
  EXPECT_NEAR(line.scaleAt(1000.0f), 1.1f, 1e-4f);  // fitted again
}

// The hall has a line for Tamsel and one for the cat at the same heights: the
// two draw the same lines, so the text along the top names the selected one.
TEST_F(ToolTest, TheNextScaleLineButtonChangesTheNamedLine) {
  startWith("<scaling y1=\"700\" y2=\"1000\" s1=\"0.5\" s2=\"1\" id=\"floor\"/>"
            "<scaling y1=\"700\" y2=\"1000\" s1=\"0.2\" s2=\"0.3\" id=\"cat\"/>");
  key(UI_KEY_F5);
  ASSERT_EQ(ui().m_mode, 30);
  frame();
  MenuButtonTextual* next = ui().m_toolButtons[3];
  ASSERT_TRUE(next->isEnabled());
  ASSERT_EQ(next->label().getText(), "1 of 2");
  // The glyphs of the texts along the top, right of the buttons.
  auto topText = [&] {
    system().clearRecord();
    ui().drawToolOverlay(0.0f);
    std::vector<std::vector<float>> glyphs;
    for (const DrawCall& draw : system().drawsOf(DrawKind::Quad))
      if (draw.positions[1] <= 60.0f)
        glyphs.push_back({draw.positions[0], draw.texCoords[0], draw.texCoords[1], draw.texCoords[4]});
    return glyphs;
  };
  const auto first = topText();
  click(next->getX() + next->getWidth() / 2, next->getY() + 8);
  frame();
  EXPECT_EQ(next->label().getText(), "2 of 2");
  const auto second = topText();
  EXPECT_FALSE(first.empty());
  EXPECT_NE(first, second) << "the name of the other line";
}

TEST_F(ToolTest, ALockedScaleLineCannotBePicked) {
  startWith("<scaling y1=\"700\" y2=\"1000\" s1=\"0.5\" s2=\"1\" id=\"floor\" locked=\"yes\"/>");
  ASSERT_TRUE(g_location->m_scaleLinesLocked);
  ui().enterScaleEditor();
  moveTo(10, 468);
  EXPECT_EQ(ui().m_tool.scaleHandle, SCALE_DRAG_NONE);
}

TEST_F(ToolTest, LeavingTheLightsViewVisitsBothPointsOfEachPresentLightInTurn) {
  startWith("<lightcast x=\"300\" y=\"300\" x2=\"400\" y2=\"400\"/><lightcast x=\"900\" y=\"300\"/>");
  ASSERT_TRUE(g_location->m_lights[0].isCast());
  ASSERT_TRUE(g_location->m_lights[1].isCast());
  std::vector<std::pair<int, bool>> visits;
  for (int i = 0; i < 5; ++i) {
    visits.push_back({kz8_tool_statics().selectedLight, kz8_tool_statics().lightVector1});
    ui().enterLightsView();
    EXPECT_TRUE(ui().m_toolButtons[1]->isHidden());
    ui().leaveLightsView();
    EXPECT_FALSE(ui().m_toolButtons[1]->isHidden());
  }
  EXPECT_EQ(visits, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {1, true}, {1, false}, {0, true}}));
}

TEST_F(ToolTest, TheLightsViewDragsAPointHandle) {
  startWith("<lightcast x=\"300\" y=\"300\"/>");
  ui().enterLightsView();
  drag(200, 200, 260, 230);  // the handle at screen (200, 200)
  EXPECT_FLOAT_EQ(g_location->m_lights[0].m_x, 390.0f);
  EXPECT_FLOAT_EQ(g_location->m_lights[0].m_y, 345.0f);
}

TEST_F(ToolTest, QuitGoesBackToPlayWithTheEditorsPicksDropped) {
  startWith("");
  key(UI_KEY_F10);
  moveTo(102, 502);
  press(102, 502);
  frame();
  ASSERT_TRUE(ui().m_tool.vertexPicked);
  UI::toolQuitClicked(&ui());
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  EXPECT_FALSE(ui().m_tool.vertexPicked);
  EXPECT_FALSE(walkArea().vertexPicked());
}

}  // namespace
}  // namespace kz8test
