// Fixed-seed linear congruential generator; see random.h.
#include "common/random.h"

static const uint32_t multiplier = 214013u;
static const uint32_t increment = 2531011u;

int next_random(RandomSource& source)
{
    source.state = source.state * multiplier + increment;
    return static_cast<int>((source.state >> 16) & 0x7FFFu);
}

RandomSource skip_random(RandomSource source, uint64_t draws)
{
    // (step, add): the map state -> state * step + add of 2^k draws.
    uint32_t step = multiplier;
    uint32_t add = increment;
    while (draws > 0) {
        if (draws & 1u) {
            source.state = source.state * step + add;
        }
        add = add * step + add;
        step = step * step;
        draws >>= 1;
    }
    return source;
}
