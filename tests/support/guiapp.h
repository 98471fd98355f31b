// The one Qt application of a test process (offscreen platform), and a
// folder of its own for a test.
#pragma once

#include "platform/eventloop.h"
#include "support/eventwait.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kvtest {

// Made at first use and deleted by the test main (guiappmain.cpp) once the
// tests have run: deleted at exit instead, it would outlive Qt's registries
// made during the tests, which the objects it owns (input devices) still use.
inline kvp::GuiApp*& testappslot()
{
    static kvp::GuiApp* app = nullptr;
    return app;
}

} // namespace kvtest

inline kvp::GuiApp& testapp()
{
    kvp::GuiApp*& app = kvtest::testappslot();
    if (!app) {
        static int argc = 1;
        static char name[] = "kestrivale_tests";
        static char* argv[] = {name, nullptr};
        app = new kvp::GuiApp(argc, argv);
    }
    return *app;
}

// One short turn of the test application's loop: its events of `ms` milliseconds.
inline void turntestapp(int ms = 5)
{
    testapp().after(ms, [] { testapp().quit(); });
    testapp().run();
}

// Turns the test application's loop until `done` holds (see eventwait.h).
inline bool turntestappuntil(const std::function<bool()>& done)
{
    return kvtest::waitforevent(done, [] { turntestapp(10); });
}

// A new empty folder in the temporary folder, its path ending in "/"; empty on failure.
inline std::string maketempdir(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}
