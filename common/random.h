// The programs' one random source: a fixed-seed linear congruential generator.
//
// The state is a 32-bit word, 1 at program start and never reseeded, so every
// run draws the same sequence. Each call advances the state as
// state = state * 214013 + 2531011 (mod 2^32) and returns bits 16..30 of the
// new state, an integer in 0..32767. The first values are 41, 18467, 6334.
// Each program that links this file has its own state.
#ifndef COMMON_RANDOM_H
#define COMMON_RANDOM_H

// Largest value next_random() can return.
const int randomMax = 32767;

int next_random();

// Puts the generator back to its start-up state (state 1). Tests use it to
// replay the sequence; the programs never call it.
void reset_random();

// Sets the state word: the renderers' seed (1 is the windows' sequence).
void set_random_state(unsigned int state);
// The state word as it is now.
unsigned int random_state();

#endif
