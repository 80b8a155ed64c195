// The programs' one random source: a fixed-seed linear congruential generator.
//
// A RandomSource is a value: its state is a 32-bit word, 1 at the start of a
// window session, and each painting or sketch owns its own. Each draw
// advances the state as state = state * 214013 + 2531011 (mod 2^32) and
// returns bits 16..30 of the new state, an integer in 0..32767. From state 1
// the first values are 41, 18467, 6334.
#ifndef COMMON_RANDOM_H
#define COMMON_RANDOM_H

#include <cstdint>

// Largest value next_random() can return.
const int randomMax = 32767;

struct RandomSource {
    uint32_t state;
};

// The state a window program starts from.
const RandomSource startRandom = {1};

int next_random(RandomSource& source);

// The source as draws more next_random calls leave it, in a few dozen
// multiplications: the generator's steps composed by squaring.
RandomSource skip_random(RandomSource source, uint64_t draws);

#endif
