/*
 * Checks next_random against a fixed sequence, over a long run for its range, and with several
 * sources side by side. Each draw advances the RandomSource it is given, so every test starts from
 * a source of its own.
 */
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
