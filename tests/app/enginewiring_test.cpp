// The command line, once wired, installs every seam of its layers that it
// uses, and each one it leaves at its default is named here with the reason.
#include "app/enginewiring.h"
#include "engine/headless.h"
#include "engine/report.h"
#include "engine/seam.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// What kestrivale-engine keeps at the default, and why.
const std::map<std::string, std::string> keptbytheengine = {
    {"application object", "the command line runs the plain application object"},
    {"graph window frames", "the command line opens no window"},
    {"graph windows' application", "the command line opens no window"},
    {"graph window text and keyboard", "the command line draws no text and reads no keyboard"},
    {"solution display", "the command line shows no solution"},
    {"database save dialog", "the command line asks nothing"},
    {"cluster preferences", "the command line keeps the preferences' defaults"},
    {"class-marking save dialog", "the command line saves through its switches"},
    {"dataset tools", "the command line runs the filter and the merge itself"},
    {"query browser", "the command line opens no browser"},
    {"project database", "the command line reads the files it is given"},
    {"gene list editor", "the command line opens no window"},
    {"interrupts", "the command line installs it with its signal handlers, before any work and the wiring"},
};

// The table is checked from both sides: a seam left at its default must be listed in it, and an
// installed seam must not be, so a change of the wiring has to be matched by a change of the
// table.
TEST(Wiring, TheCommandLineInstallsWhatItUsesAndNamesWhatItLeaves)
{
    struct Ending : FatalExitHooks {
        void fatalexit(int) override {}
    } ending;
    HeadlessHost host;
    wireengine(ending, host);
    std::set<std::string> left, installed;
    // Seams whose wired flag is unset go into neither set; for the others atdefault() decides,
    // after wireengine has run.
    for (const SeamEntry* seam : seams())
        if (seam->wired)
            (seam->atdefault() ? left : installed).insert(seam->name);
    for (const std::string& name : left)
        EXPECT_EQ(keptbytheengine.count(name), 1u) << name << " is left at its default with no reason given";
    for (const std::string& name : installed)
        EXPECT_EQ(keptbytheengine.count(name), 0u) << name << " is installed, yet listed as kept";
    // The two loops above would pass on empty sets, so these seams are required by name.
    for (const char* name : {"fatal exit", "class-marking window", "colouring scheme sections", "tree sections",
                             "comparator sections", "cluster window", "application host"})
        EXPECT_EQ(installed.count(name), 1u) << name;
    // Compares addresses: the seam must hold the very host passed in, not merely something other
    // than its default.
    EXPECT_EQ(&macApp.get(), &host);
    // host and ending are locals of this test, so the pointers to them are taken out before they
    // go out of scope. The checks above are EXPECTs, which do not return early, so these two lines
    // run after a failed check too.
    macApp.set(nullptr);
    setfatalexithooks(nullptr);
}

} // namespace
