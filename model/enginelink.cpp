/*
 * Keeps the model's own run globals and draws from the shared seed, which each call replaces with
 * the second of its two generator steps.
 */
#include "model/enginelink.h"

namespace {
uint32_t seed2 = 57615761;
unsigned char gspcalling = 0;
char paramfilename[ENGINEFILENAMELEN];
char statoutfilename[ENGINEFILENAMELEN];
bool doinitthepop = false;
} // namespace

enginelinktype enginelink = {&seed2, &gspcalling, paramfilename, statoutfilename, &doinitthepop};

uint32_t drawseed2()
{
    const uint32_t a = *enginelink.seed2 * 22695477u + 1u;
    const uint32_t b = a * 22695477u + 1u;
    *enginelink.seed2 = b;
    return (a / 1023u) ^ b;
}
