// The engine's random generator. Every random choice advances a 32-bit seed
// word twice with x := x * 22695477 + 1 (mod 2^32), giving a and b; the draw
// is (a / 1023) XOR b. Keeping to this exactly makes runs reproducible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

// The process-wide seed word (57615761 at start).
extern uint32_t Seed2;

inline uint32_t rvstep(uint32_t& s)
{
    s = s * 22695477u + 1u;
    return s;
}

// One full 32-bit draw.
inline uint32_t rvdraw(uint32_t& s)
{
    const uint32_t a = rvstep(s);
    const uint32_t b = rvstep(s);
    return (a / 1023u) ^ b;
}

// A draw below n (0 when n is 0 or 1).
inline uint32_t rvrandom(uint32_t& s, uint32_t n)
{
    const uint32_t d = rvdraw(s);
    return n ? d % n : 0;
}

// A real draw in [0, 1].
inline double rvrandomreal(uint32_t& s)
{
    return rvdraw(s) / 4294967295.0;
}

// Shuffles a[0..n-1]: each position p up to n - 2 is exchanged with
// p + (a draw below n - p).
template <typename T>
void permute(T* a, uint32_t n, uint32_t& seed)
{
    for (uint32_t p = 0; p + 1 < n; ++p) {
        const uint32_t j = p + rvrandom(seed, n - p);
        if (j != p)
            std::swap(a[p], a[j]);
    }
}

void rvsrand2(uint32_t seed);
void lsrand2(long seed);
uint32_t randseed2();

// The smallest multiple of 16 not below n.
inline size_t alignsize(size_t n)
{
    return (n + 15u) & ~size_t(15u);
}
