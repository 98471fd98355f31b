// The desktop program, once wired, reaches every layer above the one that
// asks: a seam left at its default is a window that silently never opens.
#include "engine/seam.h"
#include "model/hooks/windowhooks.h"
#include "shell/enginecalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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
        {"interrupts", "the desktop program only records an interrupt, as the engine's handler does"},
    };
    std::vector<std::string> left;
    for (const SeamEntry* seam : seams())
        if (seam->wired && seam->atdefault() && !kept.count(seam->name))
            left.push_back(seam->name);
    return left;
}

// The name of every seam the program's sources make: `Seam<...> name("...")`.
std::set<std::string> seamsinthesources()
{
    namespace fs = std::filesystem;
    static const std::regex made(R"((^|\n)\s*(constinit\s+)?Seam<[^>]*>\s+\w+\s*\(\s*"([^"]+)\")");
    std::set<std::string> names;
    for (const char* folder : {"engine", "graphics", "model", "classmarker", "datasets", "views", "treecompare",
                               "publish", "addons", "platform", "shell", "app"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator m(source.begin(), source.end(), made), end; m != end; ++m)
                names.insert((*m)[3]);
        }
    return names;
}

TEST(Wiring, TheDesktopProgramLeavesNoSeamAtItsDefault)
{
    wiredesktop();
    // Every seam the sources make is linked in and enrolled: the shell's,
    // the views', the model's...
    std::set<std::string> enrolled;
    for (const SeamEntry* seam : seams())
        enrolled.insert(seam->name);
    EXPECT_EQ(enrolled, seamsinthesources());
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
