// Small signal pieces shared by the voice generator's synthesisers and
// effects: second-order filters (the usual audio-cookbook forms), a seeded
// noise source and a band-limited sawtooth.
#pragma once

#include <cmath>
#include <cstdint>

namespace voice_dsp {

constexpr double PI = 3.14159265358979323846;

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  double run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
  void set(double nb0, double nb1, double nb2, double a0, double na1, double na2) {
    b0 = nb0 / a0, b1 = nb1 / a0, b2 = nb2 / a0, a1 = na1 / a0, a2 = na2 / a0;
  }
  // Band-pass with 0 dB at the centre (keeps the filter state, so a formant
  // can move between syllables without a click).
  void bandPass(double rate, double hz, double q) {
    double w = 2 * PI * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
  }
  void lowPass(double rate, double hz, double q = 0.7071) {
    double w = 2 * PI * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  void highPass(double rate, double hz, double q = 0.7071) {
    double w = 2 * PI * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
};

// xorshift32: the same seed gives the same noise everywhere.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  double uniform() { return next() / 4294967296.0; }       // 0..1
  double white() { return uniform() * 2.0 - 1.0; }          // -1..1
};

// A sawtooth whose jumps are smoothed by a polynomial step (PolyBLEP), so its
// harmonics above the Nyquist frequency do not fold back as whistles.
struct Sawtooth {
  double phase = 0;
  double run(double hz, double rate) {
    double dt = hz / rate;
    phase += dt;
    if (phase >= 1) phase -= 1;
    double y = 2 * phase - 1;
    if (phase < dt) {
      double t = phase / dt;
      y -= t + t - t * t - 1;
    } else if (phase > 1 - dt) {
      double t = (phase - 1) / dt;
      y -= t * t + t + t + 1;
    }
    return y;
  }
};

}  // namespace voice_dsp
