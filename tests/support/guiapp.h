// The one Qt application of a test process (offscreen platform), and a
// folder of its own for a test.
#pragma once

#include "platform/eventloop.h"

#include <cstdlib>
#include <string>

inline kvp::GuiApp& testapp()
{
    static int argc = 1;
    static char name[] = "kestrivale_tests";
    static char* argv[] = {name, nullptr};
    static kvp::GuiApp instance(argc, argv);
    return instance;
}

// A new empty folder under /tmp, its path ending in "/"; empty on failure.
inline std::string maketempdir(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    return mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}
