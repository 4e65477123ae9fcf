// Fuzzing target: a "STRM" stream's checks, then every accessor the drawing
// code trusts after them, over every entry, sequence, frame and event.
#include "fuzz_support.h"
#include "graphics/stream_data.h"

namespace {

void walkSequence(const StreamData& stream, StreamSequence sequence) {
  if (!sequence.valid()) return;
  sequence.name();
  bool anchors = sequence.hasAnchors();
  bool heads = sequence.hasHeadAnchors();
  for (int frame = 0; frame < sequence.frameCount(); ++frame) {
    stream.rect(sequence.rectIndex(frame));
    if (anchors)
      for (int table = 0; table < 4; ++table) sequence.anchor(table, frame);
    if (heads) sequence.headAnchor(frame);
  }
  for (int i = 0; i < sequence.eventCount(); ++i) sequence.event(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    StreamData stream(data, size, "fuzz.strm");
    for (int i = 0; i < stream.entryCount(); ++i) {
      StreamEntry entry = stream.entry(i);
      walkSequence(stream, entry.main());
      for (int h = 0; h < entry.headCount(); ++h) walkSequence(stream, entry.head(h));
      for (int b = 0; b < entry.bodyCount(); ++b) walkSequence(stream, entry.body(b));
    }
    for (int r = 0; r < stream.rectCount(); ++r) stream.rect(r);
  });
}
