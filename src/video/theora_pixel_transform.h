// The 21 output pixel formats of the video library and the conversion of a
// decoded Y'CbCr 4:2:0 picture into them, with integer BT.601 tables. The
// conversion runs on the worker that decoded the picture; the tables are built
// once by the video manager's constructor and only read afterwards.
#pragma once

enum TheoraOutputMode {
  TH_UNDEFINED = 0,
  TH_RGB = 1,
  TH_RGBA = 2,
  TH_RGBX = 3,
  TH_ARGB = 4,
  TH_XRGB = 5,
  TH_BGR = 6,
  TH_BGRA = 7,
  TH_BGRX = 8,
  TH_ABGR = 9,
  TH_XBGR = 10,
  TH_GREY = 11,
  TH_GREY3 = 12,
  TH_GREY3A = 13,
  TH_GREY3X = 14,
  TH_AGREY3 = 15,
  TH_XGREY3 = 16,
  TH_YUV = 17,
  TH_YUVA = 18,
  TH_YUVX = 19,
  TH_AYUV = 20,
  TH_XYUV = 21
};

constexpr int TH_NUM_OUTPUT_MODES = 22;  // including TH_UNDEFINED

// The picture handed to a conversion. Planes are read from their top-left (the
// whole coded frame); rows may run upwards (negative strides). Output rows are
// packed at w × bytes per pixel.
struct TheoraYCbCrPlanes {
  unsigned char* raw;  // a picture already in the output format, or null
  unsigned char* y;
  unsigned char* u;    // Cb
  unsigned char* v;    // Cr
  unsigned char* out;
  int w, h;            // output size in pixels
  int rawStride;
  int yStride, uStride, vStride;
};

// Bytes per pixel of each mode (0 for TH_UNDEFINED).
extern const int TH_BYTES_PER_PIXEL[TH_NUM_OUTPUT_MODES];

// Whether a mode carries alpha (the alpha mask stands in the right half of the
// coded picture, so the output is half as wide).
bool theoraModeHasAlpha(int mode);

// Builds the BT.601 tables; idempotent.
void theoraInitPixelTables();
// Converts planes into the mode's format; mode 1 to 21.
void theoraConvertPicture(int mode, const TheoraYCbCrPlanes& planes);
