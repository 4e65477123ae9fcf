// kz8-data movie: Ogg Theora movies with optional Vorbis sound, made from
// generated pictures (flat Y'CbCr colours, optional alpha masks, a moving test
// pattern) and a sine tone, or from a recipe of timed layers (movie_layers.h).
// The picture is the whole coded frame (multiples of 16), or a smaller region
// at its top left (--picture). A repeated picture is coded as empty duplicate
// packets, as encoders do for held pictures. Every video packet ends a page, so
// a player can seek to any frame by bisecting pages.
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "movie_layers.h"
#include "movie_recipe.h"
#include "synth.h"
#include "tool.h"
#include "tool_io.h"

namespace {

// Builds a Theora video, optionally with a Vorbis track, as one Ogg file held in memory and
// written at the end. runMovie has parseOptions fill a MovieOptions from --frame lists or, through
// takeRecipe, from a layer recipe. encodeVideo then draws each picture into three Y'CbCr 4:2:0
// planes and turns the encoder's packets into Page records. encodeSound does the same for the tone
// or sound bed over the video's duration. Each encoder splits its pages into beginning pages,
// other header pages and data pages, and runMovie writes them in that order, with the data sorted
// by end time so the two streams interleave.
struct FrameSpec {
  // When set, the frame is the moving test pattern and y, cb, cr and alpha are not read.
  bool pattern = false;
  // Y, Cb and Cr of a flat picture, each 0 to 255 once parsed; the defaults are video-range black
  // with neutral chroma.
  int y = 16, cb = 128, cr = 128;
  int alpha = -1;  // luma of the mask in the right half, or -1 for none
  // How many frames the spec lasts, at least 1: a flat picture is coded once followed by count-1
  // duplicates, while a pattern is coded afresh count times.
  int count = 1;
};

// The settings that parseOptions and takeRecipe settle; encodeVideo and encodeSound only read
// them.
struct MovieOptions {
  int width = 64, height = 64;
  int pictureWidth = 0, pictureHeight = 0;  // the visible picture at the top left; 0: the whole frame
  int fpsNum = 25, fpsDen = 1;
  int quality = 63;
  // Largest gap between keyframes; encodeVideo forces it on the encoder and widens the granule
  // shift to hold it.
  int keyframeInterval = 64;
  // Whether a Vorbis stream is written; --tone, --sound and a recipe's sound file turn it on.
  bool sound = false;
  double toneHz = 440.0;
  // Sample rate and channel count for encodeSound; loading a sound bed overwrites both with the
  // bed's own.
  int rate = 44100;
  int channels = 2;
  // Scales the tone only; sound bed samples are used at their own level.
  double volume = 0.5;
  SynthSound bed;  // --sound: the sound track instead of the tone (its own rate and channels)
  // When true, encodeSound takes samples from bed instead of computing the sine.
  bool haveBed = false;
  std::vector<FrameSpec> frames;
  std::string recipePath, fontDir;  // --recipe: the pictures and the sound bed drawn from timed layers
  MovieRecipe recipe;
};

// One finished Ogg page, raw header then body, with the time that runMovie sorts data pages by.
struct Page {
  Bytes bytes;
  double time;  // end time of the page's last packet
  int order;    // write order among pages of equal time
};

// Copies the libogg page out at once, because an ogg_page only points into the stream state's
// buffers, which the next flush or pageout reuses; order records the page's position in its own
// list.
void appendPage(std::vector<Page>& pages, const ogg_page& page, double time) {
  Page p;
  put_bytes(p.bytes, page.header, static_cast<size_t>(page.header_len));
  put_bytes(p.bytes, page.body, static_cast<size_t>(page.body_len));
  p.time = time;
  p.order = static_cast<int>(pages.size());
  pages.push_back(std::move(p));
}

// Parses a whole decimal integer. Empty text, trailing characters such as "12x" and values beyond
// one billion either way are refused, which also keeps the cast to int in range.
bool parseInt(const std::string& text, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long value = strtol(text.c_str(), &end, 10);
  if (*end || value < -1000000000L || value > 1000000000L) return false;
  *out = static_cast<int>(value);
  return true;
}

// An integer from 0 to 255, as used for the Y, Cb, Cr and alpha values.
bool parseByte(const std::string& text, int* out) { return parseInt(text, out) && *out >= 0 && *out <= 255; }

// Y,CB,CR[/A][*COUNT] or pattern[*COUNT]
bool parseFrame(const std::string& text, FrameSpec* desc) {
  // Example: "16,128,128/235*3" splits off count 3 at the star, then alpha 235 at the slash, and
  // leaves "16,128,128" for the three comma fields; desc keeps its defaults for any part the text
  // omits.
  std::string body = text;
  size_t star = body.find('*');
  if (star != std::string::npos) {
    // The count is taken before the pattern check, so both "pattern*5" and colour specs may carry
    // one; a zero or negative count is refused.
    if (!parseInt(body.substr(star + 1), &desc->count) || desc->count < 1) return false;
    body = body.substr(0, star);
  }
  if (body == "pattern") {
    desc->pattern = true;
    return true;
  }
  size_t slash = body.find('/');
  if (slash != std::string::npos) {
    if (!parseByte(body.substr(slash + 1), &desc->alpha)) return false;
    body = body.substr(0, slash);
  }
  // c2 is searched only after c1, so two commas are needed; everything past the second comma must
  // parse as one byte, so a fourth field fails.
  size_t c1 = body.find(','), c2 = body.find(',', c1 == std::string::npos ? 0 : c1 + 1);
  if (c1 == std::string::npos || c2 == std::string::npos) return false;
  return parseByte(body.substr(0, c1), &desc->y) && parseByte(body.substr(c1 + 1, c2 - c1 - 1), &desc->cb) &&
         parseByte(body.substr(c2 + 1), &desc->cr);
}

// Outside the picture the coded frame holds a loud padding colour, so a player
// that shows the padding is easy to catch.
void fillPadding(const MovieOptions& o, std::vector<unsigned char>* planes) {
  // Luma becomes 200 outside the picture. Chroma has one sample per 2x2 block and is painted when
  // the block's left or top luma pixel is outside. With a 50-wide picture, chroma column 25 (luma
  // 50) is padding, while column 24 (luma 48-49) keeps the picture's colour.
  const int w = o.width, h = o.height, cw = w / 2, ch = h / 2;
  for (int row = 0; row < h; row++)
    for (int x = 0; x < w; x++)
      if (x >= o.pictureWidth || row >= o.pictureHeight) planes[0][row * w + x] = 200;
  for (int row = 0; row < ch; row++)
    for (int x = 0; x < cw; x++)
      if (x * 2 >= o.pictureWidth || row * 2 >= o.pictureHeight) {
        planes[1][row * cw + x] = 16;
        planes[2][row * cw + x] = 240;
      }
}

// Fills the three planes for the frame numbered index: the pattern depends on index, a flat
// picture does not. The planes are full coded-frame size, luma w*h and each chroma plane
// (w/2)*(h/2).
void fillPicture(const MovieOptions& o, const FrameSpec& desc, int index, std::vector<unsigned char>* planes) {
  const int w = o.width, h = o.height, cw = w / 2, ch = h / 2;
  unsigned char* y = planes[0].data();
  unsigned char* cb = planes[1].data();
  unsigned char* cr = planes[2].data();
  if (desc.pattern) {
    // A moving diagonal ramp with fine texture: enough detail to cost the decoder
    // real work, unlike a flat colour.
    for (int row = 0; row < h; row++)
      for (int x = 0; x < w; x++) {
        // Luma ramps along x, twice as fast down the rows and 4 per frame, wraps every 220 and
        // gains a 0-7 texture. Frame 0 at the top left gives 16, and the largest sum, 219+16+7 =
        // 242, is clipped to 235.
        int v = (x + row * 2 + index * 4) % 220 + 16 + (((x * 7) ^ (row * 13)) & 7);
        y[row * w + x] = static_cast<unsigned char>(std::min(v, 235));
      }
    for (int row = 0; row < ch; row++)
      for (int x = 0; x < cw; x++) {
        // Chroma stays within 64 to 191 and drifts one step per frame in Cb and two steps in Cr.
        cb[row * cw + x] = static_cast<unsigned char>(64 + (x + index) % 128);
        cr[row * cw + x] = static_cast<unsigned char>(64 + (row + 2 * index) % 128);
      }
    // Returning here leaves the pattern across the whole coded frame, padding included.
    return;
  }
  // With an alpha mask the colour fills the left half of the picture, not of the frame: for a
  // 64-wide picture, luma columns 0-31 take desc.y and the rest take desc.alpha.
  const int colourWidth = desc.alpha >= 0 ? o.pictureWidth / 2 : w;
  for (int row = 0; row < h; row++)
    for (int x = 0; x < w; x++) y[row * w + x] = static_cast<unsigned char>(x < colourWidth ? desc.y : desc.alpha);
  for (int row = 0; row < ch; row++)
    for (int x = 0; x < cw; x++) {
      // Chroma column x spans luma columns 2x and 2x+1, so the luma boundary is halved here; the
      // mask half gets neutral chroma 128.
      bool colour = x < colourWidth / 2;
      cb[row * cw + x] = static_cast<unsigned char>(colour ? desc.cb : 128);
      cr[row * cw + x] = static_cast<unsigned char>(colour ? desc.cr : 128);
    }
  // Padding is painted last, over whatever the flat fill put outside the picture.
  if (o.pictureWidth < w || o.pictureHeight < h) fillPadding(o, planes);
}

// A recipe sets the frame, the rate, the pictures and the sound; the movie
// keeps the demo's rules: picture = frame, stereo 44 100 Hz sound.
int takeRecipe(MovieOptions* o) {
  // A recipe fixes the frame, the picture and the sound itself, so options that would set them are
  // refused rather than overridden.
  if (!o->frames.empty() || o->haveBed || o->sound || o->pictureWidth)
    return tool_fail("movie: --recipe takes no --frame, --picture, --tone or --sound");
  std::string error;
  if (!movie_recipe_read(o->recipePath, o->fontDir, &o->recipe, &error)) return tool_fail("movie: " + error);
  // The recipe's size becomes both the coded frame and the picture, and its frame rate is a whole
  // number.
  o->width = o->pictureWidth = o->recipe.width;
  o->height = o->pictureHeight = o->recipe.height;
  o->fpsNum = o->recipe.fps;
  o->fpsDen = 1;
  // A recipe without a sound file gives a silent movie; sound stays false.
  if (o->recipe.sound.empty()) return 0;
  Bytes input;
  if (!tool_read_file(o->recipe.sound, &input)) return tool_fail("movie: cannot read " + o->recipe.sound);
  // A file starting with RIFF is read as WAV; any other bytes are taken as a synth sound
  // description.
  bool wav = input.size() >= 4 && memcmp(input.data(), "RIFF", 4) == 0;
  bool ok = wav ? wav_read(input, &o->bed, &error)
                : synth_render(std::string(input.begin(), input.end()), &o->bed, &error);
  if (!ok) return tool_fail("movie: " + o->recipe.sound + ": " + error);
  // The bed is refused rather than resampled, so the rate and channels set below are always 44100
  // and 2.
  if (o->bed.rate != 44100 || o->bed.channels != 2)
    return tool_fail("movie: " + o->recipe.sound + ": a movie's sound is stereo 44100 Hz");
  o->haveBed = o->sound = true;
  o->rate = o->bed.rate;
  o->channels = o->bed.channels;
  return 0;
}

// Reads args left to right into o, and the single non-option argument into out; returns 0 on
// success or tool_fail's status. After the loop a recipe, if given, takes over; otherwise the
// frame size, the --frame list and the picture are checked and defaulted.
int parseOptions(const ToolArgs& args, MovieOptions* o, std::string* out) {
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and steps i past it; returns false when the
    // option is the last argument.
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--size") {
      if (!value(&v)) return tool_fail("movie: --size needs WxH");
      size_t x = v.find('x');
      // "320x240" splits at the first x; the size rules are checked only after all options are
      // read.
      if (x == std::string::npos || !parseInt(v.substr(0, x), &o->width) || !parseInt(v.substr(x + 1), &o->height))
        return tool_fail("movie: bad --size " + v);
    } else if (arg == "--picture") {
      if (!value(&v)) return tool_fail("movie: --picture needs WxH");
      size_t x = v.find('x');
      if (x == std::string::npos || !parseInt(v.substr(0, x), &o->pictureWidth) ||
          !parseInt(v.substr(x + 1), &o->pictureHeight))
        return tool_fail("movie: bad --picture " + v);
    } else if (arg == "--fps") {
      if (!value(&v)) return tool_fail("movie: --fps needs N[/D]");
      size_t slash = v.find('/');
      // "30000/1001" sets both parts, while a bare "30" leaves fpsDen at its default of 1.
      bool ok = slash == std::string::npos ? parseInt(v, &o->fpsNum)
                                           : parseInt(v.substr(0, slash), &o->fpsNum) &&
                                                 parseInt(v.substr(slash + 1), &o->fpsDen);
      if (!ok || o->fpsNum < 1 || o->fpsDen < 1) return tool_fail("movie: bad --fps " + v);
    } else if (arg == "--frame") {
      FrameSpec desc;
      if (!value(&v) || !parseFrame(v, &desc)) return tool_fail("movie: bad --frame " + v);
      o->frames.push_back(desc);
    } else if (arg == "--quality") {
      if (!value(&v) || !parseInt(v, &o->quality) || o->quality < 0 || o->quality > 63)
        return tool_fail("movie: --quality takes 0 to 63");
    } else if (arg == "--keyframe-interval") {
      if (!value(&v) || !parseInt(v, &o->keyframeInterval) || o->keyframeInterval < 1)
        return tool_fail("movie: --keyframe-interval takes a positive number");
    } else if (arg == "--tone") {
      if (!value(&v)) return tool_fail("movie: --tone needs HZ");
      // atof accepts any text; a value of 0 makes the sine's step zero, so the track is silence.
      o->toneHz = atof(v.c_str());
      o->sound = true;
    } else if (arg == "--sound") {
      if (!value(&v)) return tool_fail("movie: --sound needs a file");
      Bytes input;
      std::string error;
      // The file is read and rendered now, so the bed's rate and channels replace any earlier
      // --rate or --channels.
      if (!tool_read_file(v, &input)) return tool_fail("movie: cannot read " + v);
      bool wav = input.size() >= 4 && memcmp(input.data(), "RIFF", 4) == 0;
      bool ok = wav ? wav_read(input, &o->bed, &error)
                    : synth_render(std::string(input.begin(), input.end()), &o->bed, &error);
      if (!ok) return tool_fail("movie: " + v + ": " + error);
      o->haveBed = o->sound = true;
      o->rate = o->bed.rate;
      o->channels = o->bed.channels;
    } else if (arg == "--recipe") {
      // Only the path is stored; takeRecipe reads the recipe once every option, including --fonts,
      // is known.
      if (!value(&o->recipePath)) return tool_fail("movie: --recipe needs a file");
    } else if (arg == "--fonts") {
      if (!value(&o->fontDir)) return tool_fail("movie: --fonts needs a folder");
    } else if (arg == "--rate") {
      if (!value(&v) || !parseInt(v, &o->rate) || o->rate < 8000 || o->rate > 192000)
        return tool_fail("movie: --rate takes 8000 to 192000");
    } else if (arg == "--channels") {
      if (!value(&v) || !parseInt(v, &o->channels) || o->channels < 1 || o->channels > 2)
        return tool_fail("movie: --channels takes 1 or 2");
    } else if (arg == "--volume") {
      if (!value(&v)) return tool_fail("movie: --volume needs a value");
      o->volume = atof(v.c_str());
      if (o->volume < 0.0 || o->volume > 1.0) return tool_fail("movie: --volume takes 0 to 1");
    } else if (!arg.empty() && arg[0] == '-') {
      return tool_fail("movie: unknown option " + arg);
    } else if (out->empty()) {
      *out = arg;
    } else {
      return tool_fail("movie: more than one output file");
    }
  }
  // The output path is checked first, so a missing OUT.ogv is reported even when a recipe is
  // given.
  if (out->empty()) return tool_fail("movie takes OUT.ogv (see --help)");
  // A recipe returns here, skipping the --size and --frame checks below because it sets the frame
  // itself.
  if (!o->recipePath.empty()) return takeRecipe(o);
  // Theora codes whole 16x16 macroblocks, hence the multiples of 16.
  if (o->width < 16 || o->height < 16 || o->width % 16 || o->height % 16 || o->width > 4096 || o->height > 4096)
    return tool_fail("movie: the size must be multiples of 16, 16 to 4096");
  if (o->frames.empty()) return tool_fail("movie: no --frame given (nor a --recipe)");
  // Only a picture left at 0x0 means the whole frame; a single zero dimension fails the fit check
  // below.
  if (o->pictureWidth == 0 && o->pictureHeight == 0) {
    o->pictureWidth = o->width;
    o->pictureHeight = o->height;
  }
  // Theora keeps the picture's offset from the frame's bottom edge in one byte.
  if (o->pictureWidth < 1 || o->pictureHeight < 1 || o->pictureWidth > o->width || o->pictureHeight > o->height ||
      o->height - o->pictureHeight > 255 || o->width - o->pictureWidth > 255)
    return tool_fail("movie: the picture must fit the frame, at most 255 pixels smaller");
  return 0;
}

// Draws and encodes a recipe's frames. A frame equal to the one before, or so
// near it that the encoder writes an empty packet, would be a held duplicate,
// which the movies must not have: refused.
template <typename Encode>
bool encodeRecipe(const MovieOptions& o, std::vector<unsigned char>* planes, Encode& encodePicture,
                  const int* heldFrames, int* index) {
  // Draws each recipe frame into planes and encodes it through encodePicture. *index holds the
  // frame number, so after a full run the caller's frame total equals count. It stops at the first
  // refusal, after giving the message itself.
  const int count = o.recipe.frameCount();
  // A copy of the last drawn planes, empty until frame 0 has been drawn.
  std::vector<unsigned char> previous[3];
  for (*index = 0; *index < count; ++*index) {
    movie_recipe_frame(o.recipe, *index, planes);
    // A frame counts as a repeat when all three planes equal the previous frame's byte for byte.
    if (*index > 0 && previous[0] == planes[0] && previous[1] == planes[1] && previous[2] == planes[2]) {
      tool_fail("movie: " + o.recipePath + ": frame " + std::to_string(*index) +
                " is the same as the one before (give the scene some movement)");
      return false;
    }
    for (int p = 0; p < 3; p++) previous[p] = planes[p];
    // The last frame is flagged so the encoder can end the stream.
    if (!encodePicture(*index + 1 == count)) return tool_fail("movie: Theora encoding failed") == 0;
    // A change too small for the encoder is coded as a held picture all the same.
    if (*heldFrames > 0) {
      tool_fail("movie: " + o.recipePath + ": frame " + std::to_string(*index) +
                " changes too little to be coded (give the scene more movement)");
      return false;
    }
  }
  return true;
}

// Encodes the pictures into pages of the Theora stream; the header pages go to headers.
bool encodeVideo(const MovieOptions& o, std::vector<Page>* headers, std::vector<Page>* bosPages,
                 std::vector<Page>* pages, int* totalFrames) {
  // Sets up the Theora encoder from o, puts its header pages into bosPages (first header only) and
  // headers, then encodes either the recipe's frames or the --frame list, adding one page per
  // packet to pages. *totalFrames counts displayed frames, duplicates included.
  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<ogg_uint32_t>(o.width);
  info.frame_height = static_cast<ogg_uint32_t>(o.height);
  info.pic_width = static_cast<ogg_uint32_t>(o.pictureWidth);
  info.pic_height = static_cast<ogg_uint32_t>(o.pictureHeight);
  // The picture sits at the frame's top left.
  info.pic_x = info.pic_y = 0;
  info.fps_numerator = static_cast<ogg_uint32_t>(o.fpsNum);
  info.fps_denominator = static_cast<ogg_uint32_t>(o.fpsDen);
  info.aspect_numerator = info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  // A bitrate of 0 together with a quality leaves the encoder in constant-quality mode.
  info.target_bitrate = 0;
  info.quality = o.quality;
  // The shift must leave room for keyframeInterval frames: the default of 64 keeps 6, while an
  // interval of 100 raises it to 7 (128).
  info.keyframe_granule_shift = 6;
  while ((1 << info.keyframe_granule_shift) < o.keyframeInterval) info.keyframe_granule_shift++;
  th_enc_ctx* enc = th_encode_alloc(&info);
  th_info_clear(&info);
  if (!enc) return false;
  ogg_uint32_t interval = static_cast<ogg_uint32_t>(o.keyframeInterval);
  // Forcing the frequency makes the encoder place a keyframe at least every keyframeInterval
  // frames.
  th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));

  ogg_stream_state os;
  ogg_stream_init(&os, 0x4b5a38);  // "KZ8"
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet op;
  ogg_page og;
  bool first = true;
  // Each header packet is fed into the stream. The first is flushed alone onto its own page,
  // because Ogg wants each stream's opening page to hold only its first header; the remaining
  // headers are flushed together after the loop.
  while (th_encode_flushheader(enc, &comment, &op) > 0) {
    ogg_stream_packetin(&os, &op);
    if (first) {  // the beginning page holds only the first header
      while (ogg_stream_flush(&os, &og)) appendPage(*bosPages, og, 0.0);
      first = false;
    }
  }
  while (ogg_stream_flush(&os, &og)) appendPage(*headers, og, 0.0);
  th_comment_clear(&comment);

  // Coded-frame-sized planes reused for every picture: for 64x64, 4096 luma bytes and 1024 bytes
  // per chroma plane.
  std::vector<unsigned char> planes[3] = {
      std::vector<unsigned char>(static_cast<size_t>(o.width) * o.height),
      std::vector<unsigned char>(static_cast<size_t>(o.width / 2) * (o.height / 2)),
      std::vector<unsigned char>(static_cast<size_t>(o.width / 2) * (o.height / 2))};
  int heldFrames = 0;  // empty packets: pictures the encoder found unchanged
  // Encodes whatever the planes hold now; last tells the encoder this picture ends the stream. It
  // returns false only when the encoder rejects the input.
  auto encodePicture = [&](bool last) {
    th_ycbcr_buffer buffer;
    for (int p = 0; p < 3; p++) {
      buffer[p].width = p ? o.width / 2 : o.width;
      buffer[p].height = p ? o.height / 2 : o.height;
      // Stride equals width because the planes are packed without row padding.
      buffer[p].stride = buffer[p].width;
      buffer[p].data = planes[p].data();
    }
    if (th_encode_ycbcr_in(enc, buffer) != 0) return false;
    while (th_encode_packetout(enc, last ? 1 : 0, &op) > 0) {
      // An empty packet repeats the previous picture, either because SET_DUP_COUNT asked for it or
      // because the encoder chose it.
      if (op.bytes == 0) heldFrames++;
      ogg_stream_packetin(&os, &op);
      // Each packet is flushed at once, so every video packet ends its own page, stamped with the
      // packet's end time.
      double time = th_granule_time(enc, op.granulepos);
      while (ogg_stream_flush(&os, &og)) appendPage(*pages, og, time);
    }
    return true;
  };
  int index = 0;
  bool ok = true;
  // takeRecipe refuses --frame, so at most one of these two paths has pictures; index carries on
  // from the recipe either way.
  if (!o.recipePath.empty()) ok = encodeRecipe(o, planes, encodePicture, &heldFrames, &index);
  for (size_t s = 0; ok && s < o.frames.size(); s++) {
    const FrameSpec& desc = o.frames[s];
    bool lastSpec = s + 1 == o.frames.size();
    // A flat picture repeats as duplicates; the pattern moves on every frame.
    int codedPictures = desc.pattern ? desc.count : 1;
    // Example: "16,128,128*10" codes one picture with 9 duplicates and moves index by 10, while
    // "pattern*10" codes ten pictures and moves index by 1 each time.
    for (int k = 0; k < codedPictures; k++) {
      fillPicture(o, desc, index, planes);
      int dups = desc.pattern ? 0 : desc.count - 1;
      // The count is set before the picture is submitted, so it applies to this picture, and its
      // packets include count-1 empty ones.
      if (dups > 0) th_encode_ctl(enc, TH_ENCCTL_SET_DUP_COUNT, &dups, sizeof(dups));
      if (!encodePicture(lastSpec && k + 1 == codedPictures)) {
        ok = false;
        break;
      }
      index += desc.pattern ? 1 : desc.count;
    }
  }
  *totalFrames = index;
  th_encode_free(enc);
  ogg_stream_clear(&os);
  return ok;
}

// Encodes seconds of sound as a Vorbis stream. Its first header page goes to bosPages, the comment
// and codebook headers to headers, and audio pages to pages, stamped with the time of their
// granule position. The samples are the tone, or the bed when haveBed is set.
bool encodeSound(const MovieOptions& o, double seconds, std::vector<Page>* headers, std::vector<Page>* bosPages,
                 std::vector<Page>* pages) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // VBR quality 0.4; a rate or channel count the encoder cannot set up fails here, before any
  // other state exists.
  if (vorbis_encode_init_vbr(&vi, o.channels, o.rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The serial differs from the video stream's, so the two streams stay apart in one file.
  ogg_stream_init(&os, 0x4b5a39);
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
  ogg_page og;
  // Vorbis's identification header goes alone on its opening page, next to Theora's.
  ogg_stream_packetin(&os, &header);
  while (ogg_stream_flush(&os, &og)) appendPage(*bosPages, og, 0.0);
  ogg_stream_packetin(&os, &headerComment);
  ogg_stream_packetin(&os, &headerCode);
  while (ogg_stream_flush(&os, &og)) appendPage(*headers, og, 0.0);

  // Samples per channel needed to cover the video: 2 seconds at 44100 Hz is 88200, written as 86
  // chunks of 1024 and one of 136.
  const long total = static_cast<long>(seconds * o.rate);
  const long chunk = 1024;
  // Phase step per sample; for 440 Hz at 44100 Hz it is about 0.0627 radians.
  const double step = 2.0 * M_PI * o.toneHz / o.rate;
  ogg_packet op;
  // Pulls every block the analyser can form from the samples so far, encodes it and pages it out;
  // pageout, unlike the video's flush, lets libogg gather several packets on one page.
  auto drain = [&]() {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og))
          appendPage(*pages, og, vorbis_granule_time(&vd, ogg_page_granulepos(&og)));
      }
    }
  };
  // The sound track is cut to the pictures' length, or ends in silence.
  const long bedFrames = static_cast<long>(o.bed.frames());
  for (long at = 0; at < total; at += chunk) {
    long n = std::min(chunk, total - at);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (long i = 0; i < n; i++) {
      // The sine is computed for every frame and used unless a bed replaces it, channel by
      // channel.
      float sample = static_cast<float>(o.volume * sin(step * static_cast<double>(at + i)));
      for (int c = 0; c < o.channels; c++) {
        if (o.haveBed) {
          long frame = at + i;
          // Bed samples are interleaved 16-bit values scaled to -1..1. Past the bed's end the
          // track is silent, and a longer bed is cut because only total frames are read.
          sample = frame < bedFrames ? static_cast<float>(o.bed.samples[frame * o.channels + c]) / 32768.0f : 0.0f;
        }
        buffer[c][i] = sample;
      }
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Writing zero samples marks the end of input, so the last blocks and the end-of-stream packet
  // come out of drain; the final flush then sends out the partial last page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) appendPage(*pages, og, vorbis_granule_time(&vd, ogg_page_granulepos(&og)));

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

// Sends --info to movie_info. Otherwise it parses the options, encodes video and then sound (sized
// from the frames actually encoded), and writes all pages in Ogg order to out. Nothing is written
// unless every step succeeds.
int runMovie(const ToolArgs& args) {
  if (!args.empty() && args[0] == "--info") {
    if (args.size() != 2) return tool_fail("movie --info takes FILE");
    return movie_info(args[1]);
  }
  MovieOptions o;
  std::string out;
  if (int failed = parseOptions(args, &o, &out)) return failed;

  std::vector<Page> bosPages, headers, videoPages, soundPages;
  int totalFrames = 0;
  // headers and bosPages collect the video's pages first, so Theora's headers come before
  // Vorbis's.
  if (!encodeVideo(o, &headers, &bosPages, &videoPages, &totalFrames))
    return o.recipePath.empty() ? tool_fail("movie: Theora encoding failed") : 1;  // a recipe's refusal is told
  if (o.sound) {
    // Duration comes from the frame count: 50 frames at 25/1 fps give 2 seconds.
    double seconds = static_cast<double>(totalFrames) * o.fpsDen / o.fpsNum;
    if (!encodeSound(o, seconds, &headers, &bosPages, &soundPages)) return tool_fail("movie: Vorbis encoding failed");
  }
  // Beginning pages first, then the other header pages, then data in time order.
  std::vector<Page> data = std::move(videoPages);
  for (Page& p : soundPages) {
    // The sound pages' order values are moved above every video page's.
    p.order += 1000000000;
    data.push_back(std::move(p));
  }
  // A stable sort on time alone keeps each stream's pages in their own order. At equal times it
  // puts video pages before sound pages, because video pages come first in data.
  std::stable_sort(data.begin(), data.end(), [](const Page& a, const Page& b) { return a.time < b.time; });
  Bytes file;
  // Opening pages of both streams come first, then the remaining headers, then the interleaved
  // data, since Ogg wants all beginning pages before any others.
  for (const std::vector<Page>* group : {&bosPages, &headers, &data})
    for (const Page& p : *group) put_bytes(file, p.bytes.data(), p.bytes.size());
  if (!tool_write_file(out, file)) return tool_fail("movie: cannot write " + out);
  return 0;
}

}  // namespace

// The help text's syntax for --frame and --fps is the same one that parseFrame and parseOptions
// accept.
KZ8DATA_COMMAND(movie, "movie", "write an Ogg Theora movie of generated pictures or a layer recipe, with sound",
                "usage: kz8-data movie OUT.ogv [options] --frame PICTURES [--frame PICTURES ...]\n"
                "       kz8-data movie --info FILE\n"
                "Writes an Ogg Theora movie (picture = coded frame) with optional Vorbis sound.\n"
                "  --frame PICTURES        pictures, in order, as Y,CB,CR[/A][*COUNT]: a flat\n"
                "                          colour in Y'CbCr (0-255); /A puts an alpha mask of luma A\n"
                "                          in the right half (colour in the left half); *COUNT holds\n"
                "                          the picture for COUNT frames, coded as duplicates. Or\n"
                "                          pattern[*COUNT]: COUNT frames of a moving test pattern.\n"
                "  --size WxH              coded size, multiples of 16 (default 64x64)\n"
                "  --picture WxH           the visible picture at the frame's top left (default:\n"
                "                          the whole frame); the rest is padding of a loud colour\n"
                "  --fps N[/D]             frame rate (default 25)\n"
                "  --quality Q             Theora quality 0-63 (default 63)\n"
                "  --keyframe-interval N   frames between keyframes at most (default 64)\n"
                "  --tone HZ               add Vorbis sound: a sine of HZ (0 = silence) for the\n"
                "                          whole movie\n"
                "  --rate HZ               sound sample rate (default 44100)\n"
                "  --channels N            1 or 2 (default 2)\n"
                "  --volume V              tone amplitude 0-1 (default 0.5)\n"
                "  --sound FILE            the sound track instead of a tone: a 16-bit WAV file or a\n"
                "                          sound description (see `kz8-data ogg --help`), in its own\n"
                "                          rate and channels, cut to the pictures or padded with silence\n"
                "  --recipe FILE           the pictures and sound from a recipe of timed layers\n"
                "                          instead (the frame, rate and length are its own; sound\n"
                "                          stereo 44100 Hz; no frame may repeat the one before):\n"
                "    movie size=WxH fps=N length=SECONDS   first line\n"
                "    sound file=NAME                       the sound bed beside the recipe\n"
                "    fill colour=RRGGBB | gradient top= bottom= [x= y= w= h=]\n"
                "    rect x= y= w= h= colour= | disc x= y= r= colour= [soft=]\n"
                "    wedge x= y= r= from=DEG to=DEG spread=DEG colour=   a turning beam\n"
                "    stars count= seed= [x= y= w= h=] colour= [size=]   twinkling\n"
                "    text x= y= font=NAME colour= [scale=N] [align=left|centre] \"TEXT\"\n"
                "    every layer: at= dur= (seconds) in= out= (fades, dissolves) opacity=\n"
                "    move=DX,DY (a pan over its life, or moveat= movedur= seconds into it)\n"
                "  --fonts DIR             where text layers find NAME.xml and NAME_0.tex (baked\n"
                "                          by kz8-data font); default the recipe's folder\n"
                "--info FILE prints the coded size, the picture, frame rate, frames, duration and\n"
                "the sound's format as the engine's video library reads them.\n"
                "Every video packet ends an Ogg page, so players can seek to any frame.\n",
                runMovie);
