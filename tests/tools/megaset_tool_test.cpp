// kz8-data megaset, run as the program: character packs from recipes read back
// through the engine's stream reader (entries, frame counts, events, anchor
// tables, header), feet that stay planted in every direction, PNG folders,
// talking sets (bodies with head anchors, heads in the engine's two layouts),
// refused recipes, and --check on good and broken sets.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/stream_data.h"
#include "graphics/strm_format.h"
#include "support/test_support.h"
#include "tool_io.h"

namespace kz8test {
namespace {

// A small figure (fast to draw) whose step is 30 pixels: 5 pixels a frame in a
// 6-frame step.
const char* const FIGURE =
    "figure human height=60 step=30 outline=1\n"
    "events events.xml\n"
    "pose stand\n"
    "pose walk stride=1\n";

const char* const EVENTS =
    "<events>\n"
    "  <event name=\"FOOTSTEP_LEFT\" ID=\"1\"/>\n"
    "  <event name=\"SFX_PURR\" ID=\"7\"/>\n"
    "</events>\n";

// A stream file kept with the engine's view of it.
struct Stream {
  std::string bytes;
  std::unique_ptr<StreamData> data;
  explicit Stream(const std::string& path) : bytes(readFile(path)) {
    data = std::make_unique<StreamData>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.c_str());
  }
  // The main sequence of the entry of that name.
  StreamSequence sequence(const std::string& name) const {
    for (int i = 0; i < data->entryCount(); ++i)
      if (name == data->entry(i).main().name()) return data->entry(i).main();
    ADD_FAILURE() << "no entry " << name;
    return StreamSequence();
  }
};

class Megaset : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(m_dir.file("events.xml"), EVENTS); }

  // Writes the recipe (the figure and poses first) and runs the tool on it.
  CommandResult build(const std::string& body, bool withFigure = true) {
    writeFile(m_dir.file("set.recipe"), (withFigure ? std::string(FIGURE) : std::string()) + body);
    return runTool({"megaset", m_dir.file("set.recipe"), out()});
  }
  void buildOk(const std::string& body) {
    CommandResult result = build(body);
    ASSERT_EQ(result.status, 0) << result.output;
  }
  std::string out() const { return m_dir.file("out"); }
  std::string pack(const std::string& name) const { return out() + "/" + name + ".stream"; }

  TempDir m_dir;
};

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

TEST_F(Megaset, PerDirectionPacksCarryTheirEntriesEventsAnchorsAndHeader) {
  buildOk(
      "pack hero per-direction version=5 scale=1.5 flags=0x0018 body-page=64x80 head-page=16x16\n"
      "sequence stand 2\n"
      "  key 0 stand\n"
      "sequence walk_l 6\n"
      "  key 0 walk phase=0\n"
      "  key 6 walk phase=0.5\n"
      "  event 3 FOOTSTEP_LEFT\n"
      "sequence purr 1\n"
      "  key 0 stand eyes=0\n"
      "  event 0 SFX_PURR\n"
      "  event 0 42\n");
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE("direction " + std::to_string(d));
    std::string dir = std::to_string(d);
    ASSERT_TRUE(fileExists(pack("hero" + dir)));
    Stream s(pack("hero" + dir));
    EXPECT_EQ(s.data->version(), 5);
    EXPECT_FLOAT_EQ(s.data->scale(), 1.5f);
    EXPECT_EQ(s.data->flags(), 0x0018);
    EXPECT_EQ(s.data->bodyPageWidth(), 64);
    EXPECT_EQ(s.data->bodyPageHeight(), 80);
    EXPECT_EQ(s.data->headPageWidth(), 16);
    EXPECT_EQ(s.data->headPageHeight(), 16);
    ASSERT_EQ(s.data->entryCount(), 3);
    EXPECT_STREQ(s.data->entry(0).main().name(), ("stand" + dir).c_str());
    EXPECT_STREQ(s.data->entry(1).main().name(), ("walk_l" + dir).c_str());
    EXPECT_STREQ(s.data->entry(2).main().name(), ("purr" + dir).c_str());

    StreamSequence stand = s.sequence("stand" + dir), walk = s.sequence("walk_l" + dir), purr = s.sequence("purr" + dir);
    EXPECT_EQ(stand.frameCount(), 2);
    EXPECT_EQ(walk.frameCount(), 6);
    EXPECT_EQ(purr.frameCount(), 1);
    EXPECT_EQ(stand.rectIndex(0), stand.rectIndex(1));  // one pose, one rectangle
    EXPECT_NE(walk.rectIndex(0), walk.rectIndex(3));
    EXPECT_EQ(stand.eventCount(), 0);
    ASSERT_EQ(walk.eventCount(), 1);
    EXPECT_EQ(walk.event(0).frame, 3);
    EXPECT_EQ(walk.event(0).id, 1);
    ASSERT_EQ(purr.eventCount(), 2);
    EXPECT_EQ(purr.event(0).id, 7);
    EXPECT_EQ(purr.event(1).id, 42);
    for (const StreamSequence& seq : {stand, walk, purr}) EXPECT_TRUE(seq.hasAnchors()) << seq.name();

    // The figure stands on the origin: its lowest pixels at the feet, its
    // body above them and around x = 0; its heels on the ground.
    StreamRect r = s.data->rect(stand.rectIndex(0));
    ASSERT_FALSE(r.empty());
    EXPECT_LT(r.y, -50);
    EXPECT_GE(r.y + r.height, 0);
    EXPECT_LE(r.y + r.height, 4);
    EXPECT_LT(r.x, 0);
    EXPECT_GT(r.x + r.width, 0);
    EXPECT_LE(r.width, 64);
    EXPECT_LE(r.height, 80);
    for (int t = 0; t < 4; ++t) EXPECT_LT(std::fabs(stand.anchor(t, 0).y), 4.0f) << "anchor " << t;
  }
}

TEST_F(Megaset, ASinglePackHoldsEveryDirectionAndFlagsDecideTheAnchors) {
  buildOk(
      "pack pet single version=4 flags=0x0002\n"
      "sequence stand 1\n"
      "  key 0 stand\n");
  EXPECT_FALSE(fileExists(pack("pet0")));
  Stream s(pack("pet"));
  EXPECT_EQ(s.data->version(), 4);
  EXPECT_FLOAT_EQ(s.data->scale(), 1.0f);
  ASSERT_EQ(s.data->entryCount(), 8);
  for (int d = 0; d < 8; ++d) {
    StreamSequence seq = s.data->entry(d).main();
    EXPECT_STREQ(seq.name(), ("stand" + std::to_string(d)).c_str());
    EXPECT_FALSE(seq.hasAnchors());  // flag bit 4 is off
  }
  // Each direction shows the figure from its own side.
  EXPECT_NE(s.data->entry(0).main().rectIndex(0), s.data->entry(2).main().rectIndex(0));
}

// A foot on the ground must not slide: while it carries the figure it moves
// back under the origin by exactly the engine's step of one frame (5 pixels
// across the screen, a quarter of that up or down it), and the toes point the
// way the figure walks.
TEST_F(Megaset, FeetStayPlantedAndPointTheWayInEveryDirection) {
  buildOk(
      "pack hero single flags=0x0010\n"
      "sequence walk_l 6\n"
      "  key 0 walk phase=0\n"
      "  key 6 walk phase=0.5\n");
  Stream s(pack("hero"));
  struct Case {
    int direction;
    float x, y;  // the engine's step of one frame, per unit of speed
  };
  const Case cases[] = {{0, 0, -0.25f},           {1, 0.7071f, -0.1768f}, {2, 1, 0},
                        {3, 0.7071f, 0.1768f},    {4, 0, 0.25f},          {5, -0.7071f, 0.1768f},
                        {6, -1, 0},               {7, -0.7071f, -0.1768f}};
  const float perFrame = 5.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE("direction " + std::to_string(c.direction));
    StreamSequence walk = s.sequence("walk_l" + std::to_string(c.direction));
    ASSERT_TRUE(walk.hasAnchors());
    // The right heel (table 2) carries frames 0 to 2, the left heel (table 0)
    // frames 3 to 5.
    for (auto [table, first] : {std::pair{2, 0}, std::pair{0, 3}})
      for (int f = first; f < first + 2; ++f) {
        StreamPoint a = walk.anchor(table, f), b = walk.anchor(table, f + 1);
        EXPECT_NEAR(b.x - a.x, -perFrame * c.x, 0.3f) << "heel " << table << " frame " << f;
        EXPECT_NEAR(b.y - a.y, -perFrame * c.y, 0.3f) << "heel " << table << " frame " << f;
      }
    StreamPoint heel = walk.anchor(2, 0), toe = walk.anchor(3, 0);
    float along = (toe.x - heel.x) * c.x + (toe.y - heel.y) * c.y;
    EXPECT_GT(along, 0.0f) << "the toes point backwards";
  }
}

TEST_F(Megaset, PngFoldersKeepTheirPixelsOriginAndAnchors) {
  for (int d = 0; d < 8; ++d) {
    ToolImage image;
    image.width = 6;
    image.height = 10;
    image.channels = 4;
    image.pixels.assign(6 * 10 * 4, 0);
    for (int y = 2; y < 10; ++y)  // a block of colour d + 1 in columns 1..4, rows 2..9
      for (int x = 1; x < 5; ++x) {
        uint8_t* p = &image.pixels[(y * 6 + x) * 4];
        p[0] = static_cast<uint8_t>(20 * (d + 1));
        p[1] = 100;
        p[2] = 200;
        p[3] = 255;
      }
    std::string folder = m_dir.file("frames/" + std::to_string(d));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(tool_write_png(folder + "/00.png", image));
    writeFile(folder + "/anchors.txt", "-2,0 1.5,0 0,-0.25 " + std::to_string(d) + ",1\n");
  }
  CommandResult result = build(
      "pack prop single flags=0x0010\n"
      "sequence still 1\n"
      "  png frames origin=3,10\n",
      false);
  ASSERT_EQ(result.status, 0) << result.output;
  Stream s(pack("prop"));
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE("direction " + std::to_string(d));
    StreamSequence seq = s.sequence("still" + std::to_string(d));
    StreamRect r = s.data->rect(seq.rectIndex(0));
    EXPECT_EQ(r.x, 1 - 3);  // trimmed to the block, placed by the origin
    EXPECT_EQ(r.y, 2 - 10);
    ASSERT_EQ(r.width, 4);
    ASSERT_EQ(r.height, 8);
    std::vector<uint8_t> pixels(4 * 8);
    uLongf size = pixels.size();
    ASSERT_EQ(uncompress(pixels.data(), &size, r.pixels, r.packedSize), Z_OK);
    uint32_t texel = s.data->palette()[pixels[0]];
    EXPECT_EQ(texel & 0xFF, 20u * (d + 1));
    EXPECT_EQ(texel >> 24, 255u);
    ASSERT_TRUE(seq.hasAnchors());
    EXPECT_FLOAT_EQ(seq.anchor(0, 0).x, -2.0f);
    EXPECT_FLOAT_EQ(seq.anchor(1, 0).x, 1.5f);
    EXPECT_FLOAT_EQ(seq.anchor(2, 0).y, -0.25f);
    EXPECT_FLOAT_EQ(seq.anchor(3, 0).x, static_cast<float>(d));
  }
}

TEST_F(Megaset, RefusesBadRecipesNamingTheLine) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"pack a single\nsequence s 1\n  key 0 sprint\n", "set.recipe:7: unknown pose sprint"},
      {"pack a single\nsequence s 1\n  key 0 stand elbows=3\n", "unknown pose parameter elbows"},
      {"pack a single\nsequence s 2\n  key 0 stand\n  event 1 FOOTSTEP_RIGHT\n", "unknown event FOOTSTEP_RIGHT"},
      {"pack a single\nsequence s 2\n  key 0 stand\n  event 2 1\n", "event on frame 2 of a sequence of 2"},
      {"sequence s 1\n", "a sequence before the first pack"},
      {"pack a single\n  key 0 stand\n", "key before the first sequence"},
      {"pack a single\nsequence s 1\n", "sequence s has neither keys nor png"},
      {"pack a single body-page=20x20\nsequence s 1\n  key 0 stand\n", "is larger than the body page 20 x 20"},
      {"pack a single\nsequence s 1\n  key 0 stand crouch=-10000\n", "spreads the figure over more than 4096 pixels"},
      {"pack a single flags=0x10\nsequence s 1\n  key 0 stand l-step=1000\n", "lies too far out for the stream"},
      {"pack a single\nsequence s 2\n  png nowhere\n", "holds 0 PNG files for 2 frames"},
      {"colour coat teal\npack a single\n", "colour takes RRGGBB"},
      {"pack a sideways\n", "pack takes a name and per-direction or single"},
      {"pack a single version=3\n", "is no whole number from 4 to 5"},
      {"pack a single\npack a single\n", "a second pack a"},
      {"include missing.recipe\n", "cannot read"},
      {"jump 3\n", "unknown or incomplete command 'jump'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    CommandResult result = build(c.body);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // Keys need a figure to draw them.
  CommandResult result = build("pack a single\nsequence s 1\n  key 0\n", false);
  EXPECT_NE(result.output.find("has keys but the recipe has no figure"), std::string::npos) << result.output;
}

// The writer shared with `anim stream` keeps anchors to what 16-bit quarter
// pixels hold instead of letting them wrap round.
TEST(StreamWriter, AnimStreamRefusesAnchorsTheFormatCannotHold) {
  TempDir dir;
  const char* const limits[][2] = {{"8191.75,0", "0"}, {"8192,0", "1"}, {"0,-8192.25", "1"}};
  for (const auto& [point, status] : limits) {
    SCOPED_TRACE(point);
    writeFile(dir.file("a.xml"), std::string("<stream flags=\"0x10\"><entry><main name=\"a\">"
                                             "<frame anchors=\"0,0 0,0 0,0 ") +
                                     point + "\"/></main></entry></stream>");
    CommandResult result = runTool({"anim", "stream", dir.file("a.xml"), dir.file("a.stream")});
    EXPECT_EQ(std::to_string(result.status), status) << result.output;
    if (result.status) {
      EXPECT_NE(result.output.find("an anchor lies too far out"), std::string::npos) << result.output;
    }
  }
}

// ---------------------------------------------------------------------------
// --check
// ---------------------------------------------------------------------------

// Enough for the engine to walk with: the missing sequences take stand's 6 frames.
const char* const WALKABLE =
    "sequence stand 6\n  key 0 stand\n"
    "sequence walk_l 2\n  key 0 walk\n  key 2 walk phase=0.5\n"
    "sequence stand_turn_left_to_stand 3\n  key 0 stand yaw=-10\n  key 3 stand yaw=-45\n"
    "sequence walk_to_idle_l 5\n  key 0 walk\n  key 4 stand\n"
    "sequence walk_to_stand_l 3\n  key 0 walk\n  key 2 stand\n";

TEST_F(Megaset, CheckPrintsTheTableTheEngineBuildsForEachDirection) {
  buildOk(std::string("pack hero per-direction flags=0x0010\n") + WALKABLE);
  CommandResult result = runTool({"megaset", "--check", pack("hero")});
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string& text = result.output;
  EXPECT_NE(text.find("one pack per direction"), std::string::npos);
  for (int d = 0; d < 8; ++d) EXPECT_NE(text.find("direction " + std::to_string(d)), std::string::npos) << d;
  // The stand turn counted one short; a missing sequence from stand; the rest as stored.
  EXPECT_NE(text.find("stand_turn_left_to_stand        2      2  stand_turn_left_to_stand3, 3 frames less 1"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("walk_r                          6      0  stand5 (no walk_r5)"), std::string::npos) << text;
  EXPECT_NE(text.find("walk_to_idle_l                  5      3  walk_to_idle_l7"), std::string::npos) << text;
  EXPECT_NE(text.find("can walk"), std::string::npos);
}

// Zeroes the first anchor-table offset of an entry's main sequence: a
// sequence that lists three of its four tables.
void dropFirstAnchorTable(const std::string& path, int entry) {
  std::string bytes = readFile(path);
  auto i32 = [&](size_t at) {
    int32_t v;
    memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  size_t packAt = i32(4) == 4 ? STREAM_PACK_OFFSET_V4 : STREAM_PACK_OFFSET_V5;
  size_t entryAt = packAt + i32(packAt + STREAM_PACK_HEADER_BYTES + 4 * entry);
  size_t sequenceAt = entryAt + i32(entryAt + 4);
  memset(&bytes[sequenceAt + 4], 0, 4);
  writeFile(path, bytes);
}

TEST_F(Megaset, CheckRefusesWhatTheEngineCannotWalkWith) {
  struct Case {
    const char* name;
    std::string recipe;
    const char* problem;
  };
  const std::string pack = "pack hero per-direction flags=0x0010\n";
  const Case cases[] = {
      {"a one-frame turn", pack + WALKABLE + "sequence stand_turn_right_to_walk 1\n  key 0 stand\n",
       "stand_turn_right_to_walk0 has 1 frame(s); a turn needs at least 2"},
      {"a short stop in idle", pack + WALKABLE + "sequence walk_to_idle_r 4\n  key 0 walk\n",
       "walk_to_idle_r0 shows 4 frame(s); a walk that ends in idle needs more than 4"},
      {"a short stop standing", pack + WALKABLE + "sequence walk_to_stand_r 2\n  key 0 walk\n",
       "walk_to_stand_r0 shows 2 frame(s); a walk that ends standing needs more than 2"},
      {"no walk_l and no stand", "pack hero single flags=0x0010\nsequence idle 12\n  key 0 stand\n",
       "walk_l0 has no frames (and no stand0 to take them from): the set cannot walk"},
      {"an empty walk_l", "pack hero single flags=0x0010\nsequence stand 6\n  key 0 stand\nsequence walk_l 0\n",
       "walk_l0 has no frames"},
      {"three anchor tables", pack + WALKABLE, "entry stand4 has 3 of the four anchor tables"},
      {"a missing direction", pack + WALKABLE, "no pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(out());
    CommandResult made = build(c.recipe);
    ASSERT_EQ(made.status, 0) << made.output;
    if (std::string(c.name) == "three anchor tables") dropFirstAnchorTable(this->pack("hero4"), 0);
    if (std::string(c.name) == "a missing direction") std::filesystem::remove(this->pack("hero3"));
    CommandResult result = runTool({"megaset", "--check", this->pack("hero")});  // the extension is stripped
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(c.problem), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("refused"), std::string::npos);
  }
}

TEST_F(Megaset, CheckGoesOnToTheNextSetAndFailsIfAnyIsRefused) {
  buildOk(std::string("pack good per-direction flags=0x0010\n") + WALKABLE +
          "pack bad single\nsequence idle 1\n  key 0 stand\n");
  CommandResult result = runTool({"megaset", "--check", out() + "/bad", out() + "/good"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find(out() + "/bad refused"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(out() + "/good can walk"), std::string::npos) << result.output;
  EXPECT_EQ(runTool({"megaset", "--check", out() + "/nothing"}).status, 1);
  EXPECT_EQ(runTool({"megaset", "--check"}).status, 1);
}

// ---------------------------------------------------------------------------
// Talking sets
// ---------------------------------------------------------------------------

// Two bodies and three heads on the stand entry; "normal" and "old" share one
// face in the two layouts, "happy" raises the brows.
const char* const TALKING =
    "talk-on stand\n"
    "talk-body gesture1 3\n  key 0 stand\n  key 2 stand r-pitch=60 r-elbow=40\n"
    "talk-body idle 2\n  key 0 stand\n  key 2 stand breath=1\n"
    "talk-head normal 7\n"
    "talk-head old 10\n"
    "talk-head happy 7 brow=1 smile=1\n";

TEST_F(Megaset, TalkingSetRidesOnItsEntriesWithHeadsAtTheNeck) {
  // Tall enough for the mouths and brows to show.
  buildOk(std::string("figure human height=240 step=30 outline=1\npack hero per-direction flags=0x0010\n") + WALKABLE +
          TALKING);
  for (int d : {2, 4, 7}) {
    SCOPED_TRACE("direction " + std::to_string(d));
    Stream s(pack("hero" + std::to_string(d)));
    int stand = -1;
    for (int i = 0; i < s.data->entryCount(); ++i) {
      StreamEntry entry = s.data->entry(i);
      bool isStand = std::string(entry.main().name()) == "stand" + std::to_string(d);
      if (isStand) stand = i;
      EXPECT_EQ(entry.bodyCount(), isStand ? 2 : 0) << entry.main().name();
      EXPECT_EQ(entry.headCount(), isStand ? 3 : 0) << entry.main().name();
    }
    ASSERT_GE(stand, 0);
    StreamEntry entry = s.data->entry(stand);
    StreamSequence gesture = entry.body(0), normal = entry.head(0), old = entry.head(1), happy = entry.head(2);
    EXPECT_STREQ(gesture.name(), "gesture1");
    EXPECT_STREQ(entry.body(1).name(), "idle");
    EXPECT_EQ(gesture.frameCount(), 3);
    EXPECT_EQ(normal.frameCount(), 7);
    EXPECT_EQ(old.frameCount(), 10);
    ASSERT_TRUE(gesture.hasHeadAnchors());
    EXPECT_FALSE(entry.main().hasHeadAnchors());

    // A head drawn at the body's head anchor tops the figure where the whole
    // stand frame does, and the headless body ends below it.
    StreamRect whole = s.data->rect(entry.main().rectIndex(0));
    StreamRect body = s.data->rect(gesture.rectIndex(0));
    StreamRect head = s.data->rect(normal.rectIndex(0));
    StreamPoint neck = gesture.headAnchor(0);
    EXPECT_NEAR(neck.y + head.y, whole.y, 1.5);
    EXPECT_LT(head.y, 0);
    EXPECT_GT(body.y, whole.y + 3);
    // The neck ends the headless body, inside the neck's rounded end.
    EXPECT_GE(neck.y, body.y);
    EXPECT_LE(neck.y - body.y, 0.04 * 240 + 1);

    // The mouths follow the layouts: closed rest frames (7: frame 0, 10:
    // frame 7) and smiles (7: frame 6, 10: frame 1) are the same pictures, the
    // wide talk frames differ from the rest, and the brows change the face
    // (seen from behind, direction 7, the face is hidden).
    EXPECT_EQ(normal.rectIndex(0), old.rectIndex(7));
    EXPECT_EQ(normal.rectIndex(6), old.rectIndex(1));
    if (d == 7) continue;
    EXPECT_NE(normal.rectIndex(0), normal.rectIndex(4));
    EXPECT_NE(old.rectIndex(7), old.rectIndex(4));
    EXPECT_NE(normal.rectIndex(0), happy.rectIndex(0));
  }
  EXPECT_EQ(runTool({"megaset", "--check", out() + "/hero"}).status, 0);
}

TEST_F(Megaset, CheckRefusesTalkingSetsTheEngineCannotUse) {
  struct Case {
    const char* name;
    std::string talking;
    const char* problem;  // nullptr: the set passes
  };
  const std::string body = "talk-on stand\ntalk-body idle 1\n  key 0 stand\n";
  const Case cases[] = {
      {"bodies and heads of both layouts", std::string(TALKING), nullptr},
      {"neither bodies nor heads (a cat)", "", nullptr},
      {"a head of 8 frames", body + "talk-head normal 7\ntalk-head sly 8\n",
       "head sly has 8 frames; a talking head has 7 or 10"},
      {"bodies without a normal head", body + "talk-head happy 7\n", "talking bodies but no \"normal\" head"},
      {"a body named inside another", body + "talk-body idle_wave 1\n  key 0 stand\ntalk-head normal 7\n",
       "body idle is found inside body idle_wave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(out());
    buildOk(std::string("pack hero per-direction flags=0x0010\n") + WALKABLE + c.talking);
    CommandResult result = runTool({"megaset", "--check", out() + "/hero"});
    if (!c.problem) {
      EXPECT_EQ(result.status, 0) << result.output;
      continue;
    }
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(c.problem), std::string::npos) << result.output;
  }
}

TEST_F(Megaset, RefusesTalkingSetsTheRecipeCannotDraw) {
  struct Case {
    std::string body;
    const char* message;
  };
  const Case cases[] = {
      {"pack a single\nsequence stand 1\n  key 0 stand\ntalk-on idle\n", "talk-on names idle, no sequence of pack a"},
      {"talk-on stand\n", "talk-on before the first pack"},
      {"pack a single\nsequence stand 1\n  key 0 stand\ntalk-body idle 2\n", "talking body idle has no keys"},
      {"pack a single\nsequence stand 1\n  key 0 stand\ntalk-head normal 7 grin=1\n", "unknown pose parameter grin"},
      {"pack a single head-page=4x4\nsequence stand 1\n  key 0 stand\ntalk-on stand\ntalk-head normal 7\n",
       "is larger than the head page 4 x 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    CommandResult result = build(c.body);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // Only the human figure has a head to talk with.
  writeFile(m_dir.file("cat.recipe"),
            "figure cat height=40\npack c single\nsequence stand 1\n  key 0\ntalk-on stand\n");
  CommandResult result = runTool({"megaset", m_dir.file("cat.recipe"), out()});
  EXPECT_NE(result.output.find("only a human figure has a talking set"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace kz8test
