// The engine's random generator: a Mersenne-twister variant over 351 words.
// g_randomState is seeded from the calendar time at process start; a local
// RandomState with a fixed seed gives a repeatable sequence (puzzles, colours).
#pragma once

#include <cstdint>

constexpr int RANDOM_STATE_WORDS = 351;

struct RandomState {
  uint32_t words[RANDOM_STATE_WORDS];
  int32_t index;  // RANDOM_STATE_WORDS means exhausted: the next draw regenerates
};

extern RandomState g_randomState;

void kz8_rand_seed(RandomState* state, int32_t seed);
uint32_t kz8_rand_next(RandomState* state);
float kz8_rand_unit(RandomState* state);  // [0, 1): the top 23 bits of a draw
// An integer in [minimum, maximum]; maximum gets 0.999 of an ordinary share.
int kz8_rand_int(int minimum, int maximum);
int kz8_rand_int(RandomState* state, int minimum, int maximum);
