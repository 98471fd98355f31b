/*
 * Sets and reports the shared seed word.
 */
#include "engine/rvrandom.h"

uint32_t Seed2 = 57615761u;

void rvsrand2(uint32_t seed)
{
    Seed2 = seed;
}

void lsrand2(long seed)
{
    // Keeps the seed modulo 2^32, so -1 becomes 4294967295.
    Seed2 = uint32_t(seed);
}

uint32_t randseed2()
{
    return Seed2;
}
