/*
 * Builds one directory of generated pictures per test process and copies it into each test's data
 * before the test builds its world. The pictures are a one-frame icon for each name in
 * INVENTORY_ICONS and a nine-frame menu-pieces animation, made by running the "image" and "anim"
 * tools through mustRun. sharedPictures keeps the root in a static and publishes it in an
 * environment variable, so death-test children reuse the parent's tree and build nothing. The
 * InventoryTest helpers then set up a location, give items, open the carried view and run frames
 * until the inventory's state settles.
 */
#include "inventory_fixtures.h"

#include <unistd.h>

#include <filesystem>

#include "engine/game.h"
#include "support/test_support.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {

// The order matters: sharedPictures derives each icon's colour from its index here, so reordering
// the list changes every icon's shade.
const std::vector<std::string> INVENTORY_ICONS = {
    "missing_icon", "sardine_tin", "tin_opener", "pencil", "blank_label", "oilcan",
    "phone_tamsel_apple", "phone_tamsel_android", "phone_zarin_windows", "phone_zarin_apple", "phone_zarin_android"};

namespace {

// Environment variable through which the building process hands its picture root to the child
// processes it starts.
constexpr const char* SHARED_VARIABLE = "KZ8_INVENTORY_FIXTURE_DATA";

// One animation of frames filled squares (each frame with a stripe of its own).
void buildAnimation(const std::string& root, const std::string& path, int frames, int size, const std::string& colour) {
  const std::string out = root + "graphics/1280x720/" + path;
  // The picture's folder, for example graphics/1280x720/icons, must exist before the anim tool
  // writes into it.
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  // One "anim pages <out>" command, followed by each frame's PNG in frame order.
  std::vector<std::string> args = {"anim", "pages", out};
  for (int f = 0; f < frames; ++f) {
    // Recipe and PNG share a stem built from the file name and the frame number, for example
    // "creased_menu_pieces3", so the frames of one animation never overwrite each other.
    const std::string recipe = root + "work/" + std::filesystem::path(path).filename().string() + std::to_string(f);
    // A size x size square of the colour with a black 4 x 1 stripe on row f, so frame 0 has its
    // stripe at y 0, frame 3 at y 3, and no two frames are alike.
    writeFile(recipe + ".recipe", "size " + std::to_string(size) + " " + std::to_string(size) + "\nfill " + colour +
                                      "\nrect 0 " + std::to_string(f) + " 4 1 000000\n");
    mustRun({"image", recipe + ".recipe", recipe + ".png"});
    args.push_back(recipe + ".png");
  }
  mustRun(args);
}

// Built once per process (death tests' children use the parent's).
const std::string& sharedPictures() {
  // Empty until the first call has finished; from then on every call returns the cached root at
  // once.
  static std::string path;
  if (!path.empty()) return path;
  // In a death test's child the parent has already set the variable, so its tree is used and
  // nothing is built.
  if (const char* parent = getenv(SHARED_VARIABLE)) return path = parent;
  // Static so the directory outlives this call and every test that runs in the process.
  static TempDir dir;  // the building process's; children only read it
  std::string root = dir.path();
  // A trailing slash so that root + "work" and root + "graphics/..." form proper paths.
  if (root.back() != '/') root += "/";
  std::filesystem::create_directories(root + "work");
  int shade = 0;
  for (const std::string& icon : INVENTORY_ICONS) {
    char colour[16];
    // Red rises by 18 and blue falls by 15 per icon: icon 0 gets "2880C8" (40, 200), and icon 10
    // gets "DC8032" (220, 50). Six hex digits plus the terminator fit in the 16-byte buffer.
    snprintf(colour, sizeof(colour), "%02X80%02X", 40 + shade * 18, 200 - shade * 15);
    ++shade;
    buildAnimation(root, "icons/" + icon, 1, 96, colour);
  }
  // Nine frames, one for each of the nine menu pieces.
  buildAnimation(root, "ui/creased_menu_pieces", 9, 96, "F6EBD0");
  // Published only after every picture has been built; the 1 overwrites any earlier value.
  setenv(SHARED_VARIABLE, root.c_str(), 1);
  return path = root;
}

}  // namespace

void InventoryTest::SetUp() {
  UiTest::SetUp();
  const std::string& root = sharedPictures();
  // A fatal failure while building the pictures ends SetUp here, before anything is copied.
  ASSERT_FALSE(HasFatalFailure());
  std::filesystem::create_directories(m_data.file("stage/graphics"));
  // Each test works on its own copy, so removePicture can delete pictures without touching the
  // shared tree the other tests copy from.
  std::filesystem::copy(root + "graphics", m_data.file("stage/graphics"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

void InventoryTest::world(const std::string& localScripts, const std::string& extraElements) {
  // Skipped when globals were already declared, so a test can declare its own before calling
  // world.
  if (!m_hasGlobals) addGlobals("tamsel_phone zarin_phone use_count");
  addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
  addObject("door", "<hotspot x=\"600\" y=\"450\" type=\"n\"/>");
  // The location makes tamsel the active player and holds both objects. Extra elements, such as
  // inventory grants, are appended inside the same location.
  setLocation("<active-player-name>tamsel</active-player-name><object>tamsel</object><object>door</object>" +
                  extraElements,
              localScripts);
  // Starts only after the location is set, so a picture removed before world is already absent at
  // start.
  start();
}

void InventoryTest::removePicture(const std::string& path) {
  // Lists the folder of the picture within this test's staged copy. For "icons/missing_icon" that
  // is stage/graphics/1280x720/icons.
  for (const auto& entry : std::filesystem::directory_iterator(m_data.file("stage/graphics/1280x720/" +
                                                                          std::filesystem::path(path).parent_path().string()))) {
    std::string stem = entry.path().filename().string();
    std::string name = std::filesystem::path(path).filename().string();
    // rfind(..., 0) == 0 is a prefix test. It matches "missing_icon.x" and "missing_icon_0" but
    // not "missing_icon2".
    if (stem.rfind(name + ".", 0) == 0 || stem.rfind(name + "_", 0) == 0) std::filesystem::remove(entry.path());
  }
}

void InventoryTest::give(const std::string& owner, const std::vector<std::string>& items) {
  // Items are added one at a time in list order, so their timestamps follow the list.
  for (const std::string& item : items) inv().addItem(owner.c_str(), item.c_str(), INV_TYPE_OBJECT, false);
}

void InventoryTest::openCarried() {
  ui().openInventory();
  settle();
  // One more frame after the state settles, before the mode is checked.
  frame();
  ASSERT_EQ(ui().m_mode, UI_MODE_INVENTORY);
}

void InventoryTest::settle() {
  // At most 40 frames. If neither state is reached it returns without failing, and the caller's
  // own assertions report the problem.
  for (int i = 0; i < 40; ++i) {
    frame();
    if (inv().state() == INV_OPEN || inv().state() == INV_CLOSED) return;
  }
}

std::pair<int, int> InventoryTest::slotCentre(const std::string& name) {
  // Linear search, so the first slot with that name wins. The centre is truncated, so a 76.8-wide
  // slot at x 400 gives 438.
  for (int i = 0; i < inv().slotCount(); ++i) {
    const InventorySlot& slot = inv().slot(i);
    if (slot.name == name)
      return {static_cast<int>(slot.x + slot.width / 2), static_cast<int>(slot.y + slot.height / 2)};
  }
  // A non-fatal failure, so the test goes on with (0, 0).
  ADD_FAILURE() << "no slot " << name;
  return {0, 0};
}

std::vector<std::string> InventoryTest::soundNames() {
  std::vector<std::string> names;
  // Keeps only the names, in the order takeSounds returns them.
  for (const PlayedSound& sound : takeSounds()) names.push_back(sound.name);
  return names;
}

}  // namespace kz8test
