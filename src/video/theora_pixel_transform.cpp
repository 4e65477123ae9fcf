// Conversion of decoded pictures into the output pixel formats (see
// theora_pixel_transform.h). One template per family; the byte positions of a
// mode are its template arguments, so the inner loops stay free of branches on
// the layout. The chroma look-ups of a 2 × 2 block are shared by its four pixels.
#include "video/theora_pixel_transform.h"

#include <mutex>

const int TH_BYTES_PER_PIXEL[TH_NUM_OUTPUT_MODES] = {0, 3, 4, 4, 4, 4, 3, 4, 4, 4, 4,
                                                    1, 3, 4, 4, 4, 4, 3, 4, 4, 4, 4};

namespace {

// 13-bit fixed point (× 8192) BT.601 terms, each coefficient raised by 0.5.
int s_luma[256];
int s_redCr[256];
int s_greenCb[256];
int s_greenCr[256];
int s_blueCb[256];

constexpr int CLAMP_LIMIT = 256 * 8192;

inline unsigned char clampShift(int sum) {
  if (sum < 0) return 0;
  if (sum >= CLAMP_LIMIT) return 255;
  return static_cast<unsigned char>(sum >> 13);
}

// The alpha of a mask sample: near-transparent and near-opaque snap to the ends.
inline unsigned char alphaOf(unsigned char sample) {
  if (sample < 32) return 0;
  if (sample > 224) return 255;
  return sample;
}

// --- RGB family: R, G, B at byte offsets RI, GI, BI; AI the alpha byte or -1.
template <int BPP, int RI, int GI, int BI, int AI>
void convertRgb(const TheoraYCbCrPlanes& p) {
  const int w = p.w, h = p.h;
  const int rowBytes = w * BPP;
  for (int y = 0; y < h; y += 2) {
    const int rows = y + 1 < h ? 2 : 1;
    const unsigned char* ySrc[2] = {p.y + static_cast<long>(y) * p.yStride,
                                    p.y + static_cast<long>(y + rows - 1) * p.yStride};
    const unsigned char* uRow = p.u + static_cast<long>(y / 2) * p.uStride;
    const unsigned char* vRow = p.v + static_cast<long>(y / 2) * p.vStride;
    unsigned char* out[2] = {p.out + static_cast<long>(y) * rowBytes,
                             p.out + static_cast<long>(y + rows - 1) * rowBytes};
    for (int x = 0; x < w; x += 2) {
      const int cu = uRow[x / 2], cv = vRow[x / 2];
      const int red = s_redCr[cv];
      const int green = s_greenCb[cu] + s_greenCr[cv];
      const int blue = s_blueCb[cu];
      for (int row = 0; row < rows; row++) {
        for (int dx = 0; dx < 2 && x + dx < w; dx++) {
          const int px = x + dx;
          const int luma = s_luma[ySrc[row][px]];
          unsigned char* d = out[row] + px * BPP;
          if (AI >= 0) {
            const unsigned char alpha = alphaOf(ySrc[row][px + w]);
            if (alpha == 0) {
              d[0] = d[1] = d[2] = d[3] = 0;
              continue;
            }
            d[AI] = alpha;
          }
          d[RI] = clampShift(luma + red);
          d[GI] = clampShift(luma - green);
          d[BI] = clampShift(luma + blue);
        }
      }
    }
  }
}

// --- Grey family: N copies of the luma sample starting at byte YI; AI alpha or -1.
template <int BPP, int YI, int N, int AI>
void convertGrey(const TheoraYCbCrPlanes& p) {
  const int w = p.w, h = p.h;
  for (int y = 0; y < h; y++) {
    const unsigned char* src = p.y + static_cast<long>(y) * p.yStride;
    unsigned char* d = p.out + static_cast<long>(y) * w * BPP;
    for (int x = 0; x < w; x++, d += BPP) {
      for (int i = 0; i < N; i++) d[YI + i] = src[x];
      if (AI >= 0) d[AI] = alphaOf(src[x + w]);
    }
  }
}

// --- Raw Y'CbCr family: Y, Cb, Cr from byte YI on; AI alpha or -1.
template <int BPP, int YI, int AI>
void convertYuv(const TheoraYCbCrPlanes& p) {
  const int w = p.w, h = p.h;
  for (int y = 0; y < h; y++) {
    const unsigned char* ySrc = p.y + static_cast<long>(y) * p.yStride;
    const unsigned char* uRow = p.u + static_cast<long>(y / 2) * p.uStride;
    const unsigned char* vRow = p.v + static_cast<long>(y / 2) * p.vStride;
    unsigned char* d = p.out + static_cast<long>(y) * w * BPP;
    for (int x = 0; x < w; x++, d += BPP) {
      d[YI] = ySrc[x];
      d[YI + 1] = uRow[x / 2];
      d[YI + 2] = vRow[x / 2];
      if (AI >= 0) d[AI] = alphaOf(ySrc[x + w]);
    }
  }
}

using Converter = void (*)(const TheoraYCbCrPlanes&);

const Converter s_converters[TH_NUM_OUTPUT_MODES] = {
    nullptr,
    convertRgb<3, 0, 1, 2, -1>,   // RGB
    convertRgb<4, 0, 1, 2, 3>,    // RGBA
    convertRgb<4, 0, 1, 2, -1>,   // RGBX
    convertRgb<4, 1, 2, 3, 0>,    // ARGB
    convertRgb<4, 1, 2, 3, -1>,   // XRGB
    convertRgb<3, 2, 1, 0, -1>,   // BGR
    convertRgb<4, 2, 1, 0, 3>,    // BGRA
    convertRgb<4, 2, 1, 0, -1>,   // BGRX
    convertRgb<4, 3, 2, 1, 0>,    // ABGR
    convertRgb<4, 3, 2, 1, -1>,   // XBGR
    convertGrey<1, 0, 1, -1>,     // GREY
    convertGrey<3, 0, 3, -1>,     // GREY3
    convertGrey<4, 0, 3, 3>,      // GREY3A
    convertGrey<4, 0, 3, -1>,     // GREY3X
    convertGrey<4, 1, 3, 0>,      // AGREY3
    convertGrey<4, 1, 3, -1>,     // XGREY3
    convertYuv<3, 0, -1>,         // YUV
    convertYuv<4, 0, 3>,          // YUVA
    convertYuv<4, 0, -1>,         // YUVX
    convertYuv<4, 1, 0>,          // AYUV
    convertYuv<4, 1, -1>,         // XYUV
};

}  // namespace

bool theoraModeHasAlpha(int mode) {
  return mode == TH_RGBA || mode == TH_ARGB || mode == TH_BGRA || mode == TH_ABGR || mode == TH_GREY3A ||
         mode == TH_AGREY3 || mode == TH_YUVA || mode == TH_AYUV;
}

void theoraInitPixelTables() {
  // Once per process: a later manager must not rewrite the tables under a worker
  // of another one that reads them.
  static std::once_flag s_built;
  std::call_once(s_built, [] {
  for (int v = 0; v < 256; v++) {
    // Products in double, truncated toward zero.
    s_luma[v] = static_cast<int>((v - 16) * 9535.988);
    s_redCr[v] = static_cast<int>((v - 128) * 13074.932);
    s_greenCb[v] = static_cast<int>((v - 128) * 3203.572);
    s_greenCr[v] = static_cast<int>((v - 128) * 6660.596);
    s_blueCb[v] = static_cast<int>((v - 128) * 16531.956);
  }
  });
}

void theoraConvertPicture(int mode, const TheoraYCbCrPlanes& planes) {
  if (mode <= TH_UNDEFINED || mode >= TH_NUM_OUTPUT_MODES) return;
  s_converters[mode](planes);
}
