#include "core/random.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/log.h"

namespace {

constexpr int MIDDLE_DISTANCE = 175;
constexpr uint32_t UPPER_MASK = 0xFFF80000u;
constexpr uint32_t LOWER_MASK = 0x0007FFFFu;
constexpr uint32_t TWIST = 0xEABD75F5u;

uint32_t twist(uint32_t upper, uint32_t lower, uint32_t far) {
  uint32_t t = (upper & UPPER_MASK) | (lower & LOWER_MASK);
  return far ^ (t >> 1) ^ ((t & 1u) ? TWIST : 0u);
}

void regenerate(RandomState* state) {
  uint32_t* w = state->words;
  for (int i = 0; i < RANDOM_STATE_WORDS - 1; ++i)
    w[i] = twist(w[i], w[i + 1], w[(i + MIDDLE_DISTANCE) % RANDOM_STATE_WORDS]);
  w[RANDOM_STATE_WORDS - 1] = twist(w[RANDOM_STATE_WORDS - 1], w[0], w[MIDDLE_DISTANCE - 1]);
}

struct ProcessSeed {
  ProcessSeed() { kz8_rand_seed(&g_randomState, static_cast<int32_t>(time(nullptr))); }
};

}  // namespace

RandomState g_randomState;
static ProcessSeed s_processSeed;

void kz8_rand_seed(RandomState* state, int32_t seed) {
  uint32_t x = static_cast<uint32_t>(seed);
  for (int i = 0; i < RANDOM_STATE_WORDS; ++i) {
    x = x * 29943829u - 1u;
    state->words[i] = x;
  }
  state->index = RANDOM_STATE_WORDS;
}

uint32_t kz8_rand_next(RandomState* state) {
  uint32_t y;
  if (state->index >= 0 && state->index < RANDOM_STATE_WORDS) {
    y = state->words[state->index++];
  } else {
    regenerate(state);
    y = state->words[0];
    state->index = 1;
  }
  y ^= y >> 11;
  y ^= (y << 7) & 0x655E5280u;
  y ^= (y << 15) & 0xFFD58000u;
  y ^= y >> 17;
  return y;
}

float kz8_rand_unit(RandomState* state) {
  uint32_t bits = 0x3F800000u | (kz8_rand_next(state) >> 9);
  float oneToTwo;
  memcpy(&oneToTwo, &bits, sizeof(oneToTwo));
  return oneToTwo - 1.0f;
}

int kz8_rand_int(RandomState* state, int minimum, int maximum) {
  KZ8_CHECK(minimum <= maximum);
  float s = kz8_rand_unit(state);
  KZ8_CHECK(s >= 0.0f && s <= 1.0f);
  // Extended precision with 0.999 as a single-precision constant, as the
  // sequences of saved puzzles were drawn.
  // The difference in 64 bits: bounds far apart (a script's values) would
  // overflow an int.
  long double span = static_cast<long double>(static_cast<int64_t>(maximum) - minimum) +
                     static_cast<long double>(0.999f);
  long double value = static_cast<long double>(s) * span + minimum;
  // Truncation toward zero would lift a negative value above a negative maximum;
  // rounding down gives the same results wherever the value is not negative.
  int r = static_cast<int>(value < 0 ? floorl(value) : value);
  KZ8_CHECK(r >= minimum && r <= maximum);
  return r;
}

int kz8_rand_int(int minimum, int maximum) { return kz8_rand_int(&g_randomState, minimum, maximum); }
