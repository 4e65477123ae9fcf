// Fixtures of the speech tests (see speech_fixtures.h).
#include "speech_fixtures.h"

#include <algorithm>
#include <filesystem>
#include <sstream>


#include "audio/audio_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "engine/game.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "support/test_support.h"

namespace kz8test {

namespace {

// The sample rate written into every voice description.
constexpr int VOICE_RATE = 22050;
constexpr int FRAME_TAIL_DOWN = 8;  // the speech box's tail frames
constexpr int FRAME_TAIL_UP = 9;

void mustRun(const std::vector<std::string>& args) {
  // A tool that exits with a nonzero status fails the test and shows the tool's output.
  CommandResult result = runTool(args);
  ASSERT_EQ(result.status, 0) << result.output;
}

}  // namespace

// One folder for the whole program, removed at its end (TempDir leaves it to
// the process that made it).
const std::string& speechBuildFolder() {
  static TempDir s_folder;
  return s_folder.path();
}

namespace {

const std::string& sharedFolder() { return speechBuildFolder(); }

std::string oggOf(const std::string& description) {
  // A running count gives each voice its own .sound and .ogg files in the shared folder.
  static int s_count = 0;
  const std::string stem = sharedFolder() + "voice" + std::to_string(++s_count);
  writeFile(stem + ".sound", description);
  mustRun({"ogg", stem + ".sound", stem + ".ogg"});
  return readFile(stem + ".ogg");
}

// A box image of `frames` tiles, each frame a picture of its own (a stripe
// at its index), as "<name>.xml" and its pages below the graphics folder.
void buildBoxImage(const std::string& name, int frames, int tile) {
  const std::string work = sharedFolder() + "box-" + name + "/";
  std::filesystem::create_directories(work);
  // The anim tool takes the output stem first, followed by one PNG for each frame in order.
  std::vector<std::string> args = {"anim", "pages", sharedFolder() + "graphics/graphics/1280x720/ui/" + name};
  for (int f = 0; f < frames; ++f) {
    const std::string recipe = work + "f" + std::to_string(f);
    // Tails (frames 8 to 11 of the speech box) are red, so a picture shows
    // where they are; the down and up tails are two tiles long, reaching from
    // their row to the speaker.
    const bool speechBox = name == "speechbox";
    const char* fill = speechBox && f >= FRAME_TAIL_DOWN ? "ff0000" : "ffffff";
    const int height = speechBox && (f == FRAME_TAIL_DOWN || f == FRAME_TAIL_UP) ? 2 * tile : tile;
    // Each frame is tile wide and height tall, with a 2 by 1 black mark on row f % tile, which
    // stays inside the tile.
    writeFile(recipe + ".recipe", "size " + std::to_string(tile) + " " + std::to_string(height) + "\nfill " + fill +
                                      "\nrect 0 " + std::to_string(f % tile) + " 2 1 000000\n");
    mustRun({"image", recipe + ".recipe", recipe + ".png"});
    args.push_back(recipe + ".png");
  }
  // The output folder is made before the anim tool writes its pages and list there.
  std::filesystem::create_directories(sharedFolder() + "graphics/graphics/1280x720/ui");
  mustRun(args);
  if (name != "speechbox") return;
  // The up tail hangs a tile above its row: its frame's own offset.
  const std::string list = args[2] + ".xml";
  std::string xml = readFile(list);
  size_t at = 0;
  // Ten searches (f = 0 to 9) land on the tenth "<frame " tag, which describes frame 9, the up
  // tail.
  for (int f = 0; f <= FRAME_TAIL_UP && at != std::string::npos; ++f) at = xml.find("<frame ", at + 1);
  ASSERT_NE(at, std::string::npos);
  const size_t offset = xml.find("yOffset=\"0\"", at);
  ASSERT_NE(offset, std::string::npos);
  // The first yOffset of 0 after that tag is replaced by minus one tile, exactly the 11 characters
  // of yOffset="0".
  xml.replace(offset, 11, "yOffset=\"-" + std::to_string(tile) + "\"");
  writeFile(list, xml);
}

// The box images and the speech and subtitle fonts, once per process.
const std::string& boxFolder() {
  // All three images and both fonts are built only on the first call, and later calls return the
  // same folder.
  static bool s_built = false;
  const std::string& root = sharedFolder();
  if (s_built) return root;
  buildBoxImage("speechbox", 12, BOX_TILE);
  buildBoxImage("monologue_box", 8, BOX_TILE);
  buildBoxImage("jaggedbox", 8, JAGGED_TILE);
  std::filesystem::create_directories(root + "graphics/graphics/common/fonts");
  // Both font ids are made from the same DejaVu Sans file at size 24.
  for (int id : {FONT_GOSMICKSANS_24, FONT_BONOBO_24})
    mustRun({"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "24",
             root + "graphics/graphics/common/fonts/" + FontManager::fileName(id)});
  s_built = true;
  return root;
}

}  // namespace

// ---------------------------------------------------------------------------
// ClockedSpeechDriver
// ---------------------------------------------------------------------------

bool ClockedSpeechDriver::play(int channel, const int16_t*, int byteCount, int rate, int channels, int, float,
                               bool) {
  // Channels outside the range are refused. An accepted channel is appended to started, so tests
  // can see which channels played.
  if (channel < 0 || channel >= NUM_AUDIO_CHANNELS) return false;
  started.push_back(channel);
  Voice& voice = m_channels[channel];
  voice.playing = true;
  voice.startMs = kz8_game_time_ms();
  // A rate of 0 or below becomes 1, so that getSampleOffset never multiplies by zero.
  voice.rate = rate > 0 ? rate : 1;
  // Frames are the byte count divided by 2 bytes per sample and then by the channel count, with a
  // count of 0 treated as 1.
  voice.frames = byteCount / 2 / (channels > 0 ? channels : 1);
  return true;
}

int ClockedSpeechDriver::getSampleOffset(int channel) {
  const Voice& voice = m_channels[channel];
  if (!voice.playing) return 0;
  // The sample offset is elapsed game milliseconds times the rate, divided by 1000, computed in 64
  // bits. For example, 1500 ms at 22050 gives 33075.
  return static_cast<int>(int64_t{kz8_game_time_ms() - voice.startMs} * voice.rate / 1000);
}

bool ClockedSpeechDriver::isPlaying(int channel) {
  Voice& voice = m_channels[channel];
  // A voice ends once its offset reaches its frame count, and isPlaying clears the flag at that
  // moment.
  if (voice.playing && getSampleOffset(channel) >= voice.frames) voice.playing = false;
  return voice.playing;
}

void ClockedSpeechDriver::stop(int channel) { m_channels[channel].playing = false; }

// ---------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------

std::string segmentedVoice(int segmentMs, int segments) {
  std::ostringstream out;
  // The description's length covers every segment. For example, 200 ms times 4 segments gives 0.8
  // seconds.
  out << "format rate=" << VOICE_RATE << " length=" << segmentMs * segments / 1000.0 << "\n";
  // Only even segments get a tone, so sound and silence alternate. With 200 ms and 4 segments, the
  // tones start at 0 and 0.4.
  for (int i = 0; i < segments; i += 2)
    out << "tone at=" << i * segmentMs / 1000.0 << " dur=" << segmentMs / 1000.0 << " freq=220 wave=saw amp=0.8\n";
  return out.str();
}

// A single segment gives one tone across the whole length.
std::string steadyVoice(int ms) { return segmentedVoice(ms, 1); }

// ---------------------------------------------------------------------------
// SpeechWorld
// ---------------------------------------------------------------------------

SpeechWorld::SpeechWorld() = default;

// The audio manager goes with the world's services, after the game.
SpeechWorld::~SpeechWorld() {
  // This releases the fonts and the text table that start loaded.
  FontManager::unloadAll();
  TextTable::unload();
}

void SpeechWorld::addLine(const std::string& key, const std::string& text, const std::string& voice) {
  m_texts[key] = text;
  // An empty description adds the line's text with no voice.
  if (!voice.empty()) m_voices[key] = oggOf(voice);
}

void SpeechWorld::addDamagedVoice(const std::string& key, const std::string& text) {
  m_texts[key] = text;
  // The bytes begin with the Ogg capture pattern, but everything after it is filler.
  m_voices[key] = std::string("OggS") + std::string(60, '\x7f');
}

std::vector<std::pair<std::string, std::string>> speechBoxFiles(const std::string& graphicsFolder) {
  const std::string& root = boxFolder();
  std::vector<std::pair<std::string, std::string>> files;
  // Paths are made relative to the built graphics folder. The built resolution folder is then
  // swapped for graphicsFolder, so "graphics/1280x720/ui/speechbox.xml" becomes graphicsFolder +
  // "ui/speechbox.xml".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "graphics")) {
    if (!entry.is_regular_file()) continue;
    std::string relative = std::filesystem::relative(entry.path(), root + "graphics").string();
    const std::string built = "graphics/1280x720/";
    if (relative.compare(0, built.size(), built) == 0) relative = graphicsFolder + relative.substr(built.size());
    files.emplace_back(relative, readFile(entry.path().string()));
  }
  return files;
}

void SpeechWorld::addBoxes(bool flatSpeechBox) {
  const std::string& root = boxFolder();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "graphics")) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), root + "graphics").string();
    std::string bytes = readFile(entry.path().string());
    // The flat variant sets the first width of 16 in the speech box's list to 0. The EXPECT_NE
    // fails the test if the list has no such width.
    if (flatSpeechBox && relative.find("ui/speechbox.xml") != std::string::npos) {
      const size_t at = bytes.find("width=\"16\"");
      EXPECT_NE(at, std::string::npos);
      if (at != std::string::npos) bytes.replace(at, 11, "width=\"0\"");
    }
    world.add(relative, bytes);
  }
}

void SpeechWorld::start(const std::vector<std::string>& objects, const std::string& more) {
  std::string tsv;
  for (const auto& [key, text] : m_texts) tsv += key + "\t" + text + "\n";
  // The object's address names its text folder, so two SpeechWorlds never share a compiled table.
  const std::string work = sharedFolder() + "texts" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "/";
  std::filesystem::create_directories(work);
  writeFile(work + "english.tsv", tsv);
  mustRun({"text", work + "english.tsv", work + "english.txa"});
  // The texts are compiled to english.txa and added before startWithObjects, together with every
  // file added earlier.
  world.add("languages/english.txa", readFile(work + "english.txa"));
  world.startWithObjects(objects, more);
  // The voices are written only once the world has started, followed by the text table, the fonts
  // and the 1280 by 720 logical size.
  writeSpeechArchive(getDataFolder(), m_voices);
  TextTable::load("english");
  FontManager::init();
  SizePicker::initForLogicalSize(1280, 720);
  driver = new ClockedSpeechDriver();
  delete g_audioManager;  // the silent one the world started with
  // The manager plays through the clocked driver, and driver stays readable so tests can check
  // started and the voice clocks.
  g_audioManager = new AudioManager(driver, nullptr, nullptr);
}

}  // namespace kz8test
