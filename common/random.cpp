// Fixed-seed linear congruential generator; see random.h.
#include "common/random.h"

int next_random(RandomSource& source)
{
    source.state = source.state * 214013u + 2531011u;
    return static_cast<int>((source.state >> 16) & 0x7FFFu);
}
