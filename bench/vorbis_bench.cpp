// Decoding a whole Ogg Vorbis sound in memory (decodeVorbisMemory, as effects
// and speech are decoded) beside vorbisfile reading the same file from disk in
// the plainest way; the last benchmark reports the two as a ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/vorbis_memory.h"
#include "synth.h"

namespace {

// Ten seconds of stereo music: a pad, a bass and an arpeggio.
struct TestSound {
  Bytes ogg;
  std::string path;
  TestSound() {
    SynthSound sound;
    std::string error;
    const char* description =
        "format rate=44100 channels=2 length=10\n"
        "tone at=0 dur=10 notes=D3+F#3+A3 wave=triangle amp=0.2 attack=1 release=0\n"
        "tone at=0 dur=10 freq=D2 amp=0.2\n"
        "tone at=0 dur=0.25 notes=D4,F#4,A4,D5 every=0.25 count=40 partials=1,0.4,0.2 amp=0.2 decay=0.3 sustain=0\n";
    if (!synth_render(description, &sound, &error) || !ogg_encode(sound, 0.4f, 1, &ogg, &error)) {
      fprintf(stderr, "cannot make the test sound: %s\n", error.c_str());
      exit(1);
    }
    char name[] = "/tmp/kz8-vorbis-bench-XXXXXX";
    int fd = mkstemp(name);
    path = name;
    FILE* fp = fdopen(fd, "wb");
    fwrite(ogg.data(), 1, ogg.size(), fp);
    fclose(fp);
  }
  ~TestSound() { unlink(path.c_str()); }
};

const TestSound& testSound() {
  static TestSound s_sound;
  return s_sound;
}

int64_t decodeInMemory(PcmBuffer& pcm) {
  const Bytes& ogg = testSound().ogg;
  decodeVorbisMemory(ogg.data(), static_cast<int>(ogg.size()), pcm);
  return pcm.byteCount;
}

int64_t decodeFromFile(std::vector<char>& out) {
  OggVorbis_File vf;
  if (ov_fopen(testSound().path.c_str(), &vf) != 0) return 0;
  out.clear();
  char chunk[8192];
  int bitstream = 0;
  long n;
  while ((n = ov_read(&vf, chunk, sizeof(chunk), 0, 2, 1, &bitstream)) > 0) out.insert(out.end(), chunk, chunk + n);
  ov_clear(&vf);
  return static_cast<int64_t>(out.size());
}

void BM_DecodeVorbisMemory(benchmark::State& state) {
  PcmBuffer pcm;
  for (auto _ : state) benchmark::DoNotOptimize(decodeInMemory(pcm));
  state.SetBytesProcessed(state.iterations() * pcm.byteCount);
}
BENCHMARK(BM_DecodeVorbisMemory)->Unit(benchmark::kMillisecond);

void BM_VorbisFileFromDisk(benchmark::State& state) {
  std::vector<char> out;
  for (auto _ : state) benchmark::DoNotOptimize(decodeFromFile(out));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_VorbisFileFromDisk)->Unit(benchmark::kMillisecond);

// Both in turn; "ratio" is the in-memory time over vorbisfile's (below 1: faster).
void BM_MemoryOverFileRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  PcmBuffer pcm;
  std::vector<char> out;
  double memory = 0, file = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(decodeInMemory(pcm));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(decodeFromFile(out));
    auto t2 = Clock::now();
    memory += std::chrono::duration<double>(t1 - t0).count();
    file += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = file > 0 ? memory / file : 0.0;
}
BENCHMARK(BM_MemoryOverFileRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
