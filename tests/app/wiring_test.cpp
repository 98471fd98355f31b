// The desktop program, once wired, reaches every layer above the one that
// asks: a seam left at its default is a window that silently never opens.
#include "engine/seam.h"
#include "model/hooks/windowhooks.h"
#include "shell/enginecalls.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The seams a wired program leaves at their defaults.
std::vector<std::string> leftatdefault()
{
    // What the desktop program keeps as it is, and why.
    static const std::map<std::string, std::string> kept = {
        {"fatal exit", "a fatal condition ends the desktop program as it ends the engine"},
        {"graph windows' application", "the application object installs itself when it is made, after the wiring"},
        {"application host", "the application object installs itself when it is made, after the wiring"},
        {"network", "the program's main installs the Qt network, whose library only the program links"},
    };
    std::vector<std::string> left;
    for (const SeamEntry* seam : seams())
        if (seam->wired && seam->atdefault() && !kept.count(seam->name))
            left.push_back(seam->name);
    return left;
}

TEST(Wiring, TheDesktopProgramLeavesNoSeamAtItsDefault)
{
    wiredesktop();
    // Every layer's seams are linked in: the shell's, the views', the model's...
    EXPECT_GE(seams().size(), 20u);
    EXPECT_EQ(leftatdefault(), std::vector<std::string>{});

    // The application object's services, the explorer's tools and the publisher's dialogs among them,
    // each under a name of its own.
    std::set<std::string> names;
    for (const SeamEntry* seam : seams())
        EXPECT_TRUE(names.insert(seam->name).second) << seam->name;
    for (const char* name : {"application services", "dataset tools", "publishing dialogs"})
        EXPECT_EQ(names.count(name), 1u) << name;

    // A seam put back to its default is seen, and the wiring installs it again.
    setwindowhooks(nullptr);
    EXPECT_EQ(leftatdefault(), std::vector<std::string>{"cluster window"});
    wiredesktop();
    EXPECT_EQ(leftatdefault(), std::vector<std::string>{});
}

} // namespace
