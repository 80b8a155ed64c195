// Fixed-seed linear congruential generator; see random.h.
#include "common/random.h"

#include <cstdint>

static uint32_t randomState = 1;

int next_random()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

void reset_random()
{
    randomState = 1;
}

void set_random_state(unsigned int state)
{
    randomState = state;
}

unsigned int random_state()
{
    return randomState;
}
