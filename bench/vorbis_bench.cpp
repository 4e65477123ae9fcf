// Decoding a whole Ogg Vorbis sound in memory (decodeVorbisMemory, as effects
// and speech are decoded) beside vorbisfile decoding the same bytes in the
// plainest way; the last benchmark reports the two as a ratio. Both read from
// memory, so that the ratio compares decoding and not a disk or its cache.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/vorbis_memory.h"
#include "synth.h"

namespace {

// Ten seconds of stereo music: a pad, a bass and an arpeggio.
struct TestSound {
  Bytes ogg;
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
  }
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

// The reference's own callbacks over the bytes, written as any vorbisfile user
// would, so that it shares nothing with the engine's decoder but the library.
struct Reader {
  const Bytes* bytes;
  size_t at;
};

size_t readBytes(void* destination, size_t size, size_t count, void* source) {
  Reader* r = static_cast<Reader*>(source);
  size_t n = size ? std::min(size * count, r->bytes->size() - r->at) / size : 0;
  memcpy(destination, r->bytes->data() + r->at, n * size);
  r->at += n * size;
  return n;
}

int seekBytes(void* source, ogg_int64_t offset, int whence) {
  Reader* r = static_cast<Reader*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at)
                                                                       : static_cast<ogg_int64_t>(r->bytes->size());
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes->size())) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}

long tellBytes(void* source) { return static_cast<long>(static_cast<Reader*>(source)->at); }

int64_t decodeWithVorbisfile(std::vector<char>& out) {
  Reader reader = {&testSound().ogg, 0};
  OggVorbis_File vf;
  if (ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{readBytes, seekBytes, nullptr, tellBytes}) != 0)
    return 0;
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

void BM_VorbisFileFromMemory(benchmark::State& state) {
  std::vector<char> out;
  for (auto _ : state) benchmark::DoNotOptimize(decodeWithVorbisfile(out));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_VorbisFileFromMemory)->Unit(benchmark::kMillisecond);

// Both in turn; "ratio" is the in-memory time over vorbisfile's (below 1: faster).
void BM_MemoryOverVorbisfileRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  PcmBuffer pcm;
  std::vector<char> out;
  double memory = 0, reference = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(decodeInMemory(pcm));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(decodeWithVorbisfile(out));
    auto t2 = Clock::now();
    memory += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  // A reference that read nothing (or another length) would make any ratio look good.
  if (static_cast<size_t>(pcm.byteCount) != out.size() || out.empty())
    state.SkipWithError("the two decoders do not give the same length");
  state.counters["ratio"] = reference > 0 ? memory / reference : 0.0;
}
BENCHMARK(BM_MemoryOverVorbisfileRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
