#include <gtest/gtest.h>

#include "common/random.h"

TEST(NextRandom, GivesTheFixedSequenceFromStateOne)
{
    RandomSource random = startRandom;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) {
        EXPECT_EQ(next_random(random), value);
    }
}

TEST(NextRandom, StaysWithinFifteenBitsOverALongRun)
{
    RandomSource random = startRandom;
    int lowest = randomMax;
    int highest = 0;
    for (int i = 0; i < 200000; i++) {
        int v = next_random(random);
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    // Both ends must be hit exactly, so a narrower range fails as well as a wider one.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, randomMax);
}

// Each source is its own sequence: drawing from one never moves another.
TEST(NextRandom, TwoSourcesDrawTheirOwnSequences)
{
    RandomSource a = startRandom;
    RandomSource b = startRandom;
    const int first = next_random(a);
    next_random(a);
    EXPECT_EQ(next_random(b), first);
    RandomSource c = {12345u};
    RandomSource d = c;
    for (int i = 0; i < 1000; i++) {
        next_random(a);
        ASSERT_EQ(next_random(c), next_random(d));
    }
}

// Skipping draws lands where drawing them does, from any state, for any
// count up to a frame of the most brushes and past 2^32.
TEST(SkipRandom, LandsWhereTheDrawsLand)
{
    const uint32_t starts[] = {1u, 0u, 12345u, 0xffffffffu};
    const uint64_t counts[] = {0, 1, 2, 3, 4, 7, 1000, 4 * 65536 + 3};
    for (uint32_t start : starts) {
        for (uint64_t count : counts) {
            RandomSource drawn = {start};
            for (uint64_t k = 0; k < count; k++) {
                next_random(drawn);
            }
            EXPECT_EQ(skip_random(RandomSource{start}, count).state, drawn.state)
                << start << " skipping " << count;
        }
    }
    // The generator's period is 2^32: skipping it comes back.
    EXPECT_EQ(skip_random(RandomSource{99u}, 1ull << 32).state, 99u);
    const RandomSource a = skip_random(skip_random(RandomSource{7u}, 5000000000ull), 123);
    EXPECT_EQ(a.state, skip_random(RandomSource{7u}, 5000000123ull).state);
}
