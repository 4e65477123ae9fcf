// Reading packed archive entries: DataManager::loadFile (lookup, seek, read,
// allocation and raw inflate) beside zlib's own uncompress of the same packed
// bytes held in memory. The counter "ratio" is the engine's time over zlib's,
// measured in the same iterations so machine noise hits both alike; it should
// stay within a few percent of 1.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/archive_file.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "tool.h"

namespace {

constexpr int ENTRY_COUNT = 48;
constexpr size_t ENTRY_BYTES = 192 * 1024;

// Text-like data (words from a small vocabulary, some numbers): packs about as
// well as the game's XML and scripts.
std::string textLike(size_t size, uint32_t seed) {
  static const char* const words[] = {"<object", "name=", "\"lantern\"", "x=", "y=", "/>", "walk", "speak",
                                      "harbour", "velmo", "star", "\n", "  ", "hotspot", "layer", "anim"};
  std::mt19937 generator(seed);
  std::string out;
  while (out.size() < size) {
    out += words[generator() % 16];
    if (generator() % 4 == 0) out += std::to_string(generator() % 2000);
    out += ' ';
  }
  out.resize(size);
  return out;
}

struct Fixture {
  std::filesystem::path folder;
  std::vector<std::string> paths;
  std::vector<std::string> packed;  // the same entries as zlib-wrapped bytes, for zlib's baseline

  Fixture() {
    char name[] = "/tmp/kz8bench-XXXXXX";
    folder = mkdtemp(name);
    std::filesystem::path source = folder / "source";
    for (int i = 0; i < ENTRY_COUNT; ++i) {
      std::string path = "location/bench/entry" + std::to_string(i) + ".xml";
      std::string bytes = textLike(ENTRY_BYTES, i);
      std::filesystem::create_directories((source / path).parent_path());
      std::ofstream(source / path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      paths.push_back(path);
    }
    // Packed by the data tool, as the game's archives are.
    std::string archive = (folder / "general.kz8a").string();
    std::string sourceDir = source.string();
    char* argv[] = {const_cast<char*>("kz8-data"), const_cast<char*>("pack"), archive.data(), sourceDir.data()};
    if (tool_main(4, argv) != 0) abort();

    setDataFolder(folder.string() + "/");
    DataManager::init();
    ArchiveFile reader(fopen(archive.c_str(), "rb"), archive);
    for (const std::string& path : paths) {
      const ArchiveEntry* entry = reader.findEntry(path.c_str());
      if (!entry || entry->packedSize == 0) abort();
      FILE* fp = reader.seekToFile(path.c_str());
      std::string bytes(entry->packedSize, '\0');
      if (fread(bytes.data(), 1, bytes.size(), fp) != bytes.size()) abort();
      packed.push_back(std::move(bytes));
    }
  }

  ~Fixture() {
    DataManager::shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Fixture& fixture() {
  static Fixture s_fixture;
  return s_fixture;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void zlibPass(const Fixture& f, std::vector<Bytef>& out) {
  for (const std::string& bytes : f.packed) {
    uLongf length = out.size();
    if (uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) != Z_OK) abort();
    benchmark::DoNotOptimize(out.data());
  }
}

void loadPass(const Fixture& f) {
  for (const std::string& path : f.paths) {
    FileBuffer data(DataManager::loadFile(path.c_str()));
    benchmark::DoNotOptimize(data.get());
  }
}

// The engine's reading, timed alone; zlib's inflate of the same bytes runs in
// each iteration too, outside the reported time, for the ratio.
void BM_LoadFileOverZlib(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<Bytef> out(ENTRY_BYTES);
  double engine = 0, zlib = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    loadPass(f);
    double elapsed = secondsSince(start);
    engine += elapsed;
    start = std::chrono::steady_clock::now();
    zlibPass(f, out);
    zlib += secondsSince(start);
    state.SetIterationTime(elapsed);
  }
  state.counters["ratio"] = zlib > 0 ? engine / zlib : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ENTRY_COUNT * ENTRY_BYTES);
}
BENCHMARK(BM_LoadFileOverZlib)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<Bytef> out(ENTRY_BYTES);
  for (auto _ : state) zlibPass(f, out);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ENTRY_COUNT * ENTRY_BYTES);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
