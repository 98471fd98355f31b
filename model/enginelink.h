// The engine's run globals that the model reads and writes, reached through
// one place. Until the engine's bootstrap provides them, the model keeps its
// own copies here; afterwards these point at the engine's.
#pragma once

#include <cstdint>

struct enginelinktype {
    uint32_t* seed2;            // the process-wide seed word of the random draws
    unsigned char* gspcalling;  // host-program mode: 0 none, else 1, 2 or 3
    char* paramfilename;        // parameter file named by "-f" (256 bytes), empty for the default
    char* statoutfilename;      // statistics file named by "-s" (256 bytes), empty for none
    bool* doinitthepop;         // the next load builds the initial population at once
};
extern enginelinktype enginelink;

constexpr uint32_t ENGINEFILENAMELEN = 256;

// A draw from the process-wide seed word: two generator steps a and b, (a / 1023) XOR b.
uint32_t drawseed2();
