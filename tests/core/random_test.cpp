// The engine's random generator, checked against a separate implementation of
// the same algorithm written from its description, in a different form (one
// loop with wrapped indexes, exact integer arithmetic for the ranges).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/random.h"

namespace {

// ---------------------------------------------------------------------------
// The reference generator
// ---------------------------------------------------------------------------

class Reference {
 public:
  explicit Reference(int32_t seed) {
    uint32_t x = static_cast<uint32_t>(seed);
    for (uint32_t& word : m_words) {
      x = x * 29943829u - 1u;
      word = x;
    }
  }

  uint32_t next() {
    if (m_index == N) {
      // Every word in place, its neighbour and its partner taken modulo N.
      for (int i = 0; i < N; ++i) {
        uint32_t t = (m_words[i] & 0xFFF80000u) | (m_words[(i + 1) % N] & 0x0007FFFFu);
        m_words[i] = m_words[(i + 175) % N] ^ (t >> 1) ^ ((t & 1u) ? 0xEABD75F5u : 0u);
      }
      m_index = 0;
    }
    uint32_t y = m_words[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x655E5280u;
    y ^= (y << 15) & 0xFFD58000u;
    y ^= y >> 17;
    return y;
  }

  // The top 23 bits of a draw as a fraction: m / 2^23.
  uint32_t nextMantissa() { return next() >> 9; }

  // minimum + floor(s * ((maximum - minimum) + 0.999f)), exactly: 0.999f is
  // 0xFFBE77 / 2^24, so the product is m * (span * 2^24 + 0xFFBE77) / 2^47.
  int nextInt(int minimum, int maximum) {
    unsigned __int128 span = static_cast<unsigned __int128>(static_cast<int64_t>(maximum) - minimum);
    unsigned __int128 scaled = nextMantissa() * ((span << 24) + 0xFFBE77u);
    return static_cast<int>(minimum + static_cast<int64_t>(scaled >> 47));
  }

 private:
  static constexpr int N = 351;
  uint32_t m_words[N];
  int m_index = N;
};

// ---------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------

TEST(Random, SameSeedGivesTheReferenceSequenceAcrossRegenerations) {
  // 1200 draws regenerate the words four times (at draws 1, 352, 703, 1054).
  for (int32_t seed : {0, 1, 42, -1, 1234567, INT32_MIN}) {
    RandomState state;
    kz8_rand_seed(&state, seed);
    Reference reference(seed);
    for (int i = 0; i < 1200; ++i) ASSERT_EQ(kz8_rand_next(&state), reference.next()) << "seed " << seed << " draw " << i;
  }
}

TEST(Random, SeedingLeavesTheStateExhaustedAndTheFirstDrawRegenerates) {
  RandomState state;
  kz8_rand_seed(&state, 42);
  EXPECT_EQ(state.index, RANDOM_STATE_WORDS);
  RandomState before = state;
  kz8_rand_next(&state);
  EXPECT_EQ(state.index, 1);
  int changed = 0;
  for (int i = 0; i < RANDOM_STATE_WORDS; ++i) changed += state.words[i] != before.words[i];
  EXPECT_GT(changed, RANDOM_STATE_WORDS - 5);  // all of them, barring coincidences
}

TEST(Random, TwoStatesWithOneSeedAreIndependentOfEachOther) {
  RandomState a, b;
  kz8_rand_seed(&a, 7);
  kz8_rand_seed(&b, 7);
  std::vector<uint32_t> fromA, fromB;
  for (int i = 0; i < 400; ++i) fromA.push_back(kz8_rand_next(&a));  // b is not touched meanwhile
  for (int i = 0; i < 400; ++i) fromB.push_back(kz8_rand_next(&b));
  EXPECT_EQ(fromA, fromB);
  RandomState c;
  kz8_rand_seed(&c, 8);
  EXPECT_NE(kz8_rand_next(&c), fromA[0]);
}

TEST(Random, UnitValueIsTheTop23BitsOfADraw) {
  RandomState state;
  kz8_rand_seed(&state, 99);
  Reference reference(99);
  for (int i = 0; i < 1000; ++i) {
    float s = kz8_rand_unit(&state);
    ASSERT_EQ(s, static_cast<float>(reference.nextMantissa()) / 8388608.0f);
    ASSERT_GE(s, 0.0f);
    ASSERT_LT(s, 1.0f);
  }
}

TEST(Random, IntegersFollowTheReferenceAndStayInBounds) {
  const std::pair<int, int> ranges[] = {{0, 1},    {5, 5},   {1, 3},   {70, 160},
                                        {0, 999},  {-10, 10}, {-5, -3}, {-1000000, -999990}};
  for (auto [minimum, maximum] : ranges) {
    RandomState state;
    kz8_rand_seed(&state, 2024);
    Reference reference(2024);
    for (int i = 0; i < 2000; ++i) {
      int r = kz8_rand_int(&state, minimum, maximum);
      ASSERT_EQ(r, reference.nextInt(minimum, maximum)) << minimum << ".." << maximum << " draw " << i;
      ASSERT_GE(r, minimum);
      ASSERT_LE(r, maximum);
    }
  }
}

TEST(Random, BoundsFarApartStayInBounds) {
  // The extended-precision product may round differently from the exact one
  // here, so only the bounds are checked.
  const std::pair<int, int> ranges[] = {{0, INT_MAX}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN + 1}, {INT_MAX - 1, INT_MAX}};
  for (auto [minimum, maximum] : ranges) {
    RandomState state;
    kz8_rand_seed(&state, 77);
    for (int i = 0; i < 2000; ++i) {
      int r = kz8_rand_int(&state, minimum, maximum);
      ASSERT_GE(r, minimum);
      ASSERT_LE(r, maximum);
    }
  }
}

TEST(Random, GlobalStateServesTheTwoArgumentForm) {
  kz8_rand_seed(&g_randomState, 31337);
  Reference reference(31337);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(kz8_rand_int(1, 3), reference.nextInt(1, 3));
}

TEST(Random, ZeroAndOneComeAboutEquallyOften) {
  RandomState state;
  kz8_rand_seed(&state, 5);
  int ones = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) ones += kz8_rand_int(&state, 0, 1);
  EXPECT_NEAR(ones, draws / 2, draws / 50);
}

TEST(RandomDeathTest, ReversedBoundsAreAFailedCheck) {
  RandomState state;
  kz8_rand_seed(&state, 1);
  EXPECT_EXIT(kz8_rand_int(&state, 3, 2), testing::ExitedWithCode(1), "Check failed: minimum <= maximum");
}

}  // namespace
