#include <gtest/gtest.h>

#include "common/random.h"

TEST(NextRandom, GivesTheFixedSequenceFromStateOne)
{
    reset_random();
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) {
        EXPECT_EQ(next_random(), value);
    }
}

TEST(NextRandom, StaysWithinFifteenBitsOverALongRun)
{
    reset_random();
    int lowest = randomMax;
    int highest = 0;
    for (int i = 0; i < 200000; i++) {
        int v = next_random();
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, randomMax);
}
