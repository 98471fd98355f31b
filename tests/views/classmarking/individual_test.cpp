// The class-marking individual in class-marker mode.
#include "cmfixture.h"

#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/runflags.h"
#include "views/classmarking/maincontrol.h"

namespace {

// The tests drive the class-marking individual while recorders stand in for the toolbar and cursor
// callbacks, so what it announces can be compared word for word. The fixture turns class-marker
// mode on and opens a window before each test, then undoes both. A test loads readings with a
// class for each sample, calls initindi and checks the fitness, the window's first display and the
// recordings, which are kept in variables shared by these tests.
std::vector<std::string> toolbartexts;
std::string toolbarenables;
std::vector<int> cursors;

int recordtoolbar(const char* enables, const char* const* texts)
{
    // The length is explicit because the flags contain zero bytes: for the flags expected below, a
    // plain string copy would keep the first byte and drop the other fifteen.
    toolbarenables.assign(enables, 16);
    toolbartexts.clear();
    for (int i = 0; i < 6; ++i)
        toolbartexts.push_back(texts[i] ? texts[i] : "(null)");
    return 0;
}

void recordcursor(int style)
{
    cursors.push_back(style);
}

class Individual : public CMTest {
protected:
    // The callbacks in force are saved before the recorders replace them, so that the destructor
    // can put them back for later tests.
    Individual() : oldtoolbar(settoolbarstate), oldcursor(setcursorstyle)
    {
        setsettoolbarstatefunc(recordtoolbar);
        setsetcursorfunc(recordcursor);
        toolbartexts.clear();
        cursors.clear();
        classmarker = 1;
        maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, nullptr, nullptr);
    }
    ~Individual() override
    {
        delete maincontrol;
        maincontrol = nullptr;
        classmarker = 0;
        GUIenabled = 0;
        setsettoolbarstatefunc(oldtoolbar);
        setsetcursorfunc(oldcursor);
    }

    static double value(FITTYPE* f) { return static_cast<Dfitness*>(f)->value; }

    decltype(settoolbarstate) oldtoolbar;
    decltype(setcursorstyle) oldcursor;
};

TEST_F(Individual, IsReadyOnceTheWindowHasTheClasses)
{
    load({{1, 2, 3, 4, 5}}, {0, 0, 1, 1, 2});
    EXPECT_EQ(value(indi.costf()), 0.0);
    // With 1 the individual stays unready: its cost is still 0 and no cursor is set. The call with
    // 0 below raises it to 1.
    EXPECT_TRUE(indi.initindi(1));
    EXPECT_EQ(value(indi.costf()), 0.0);
    EXPECT_TRUE(cursors.empty());

    EXPECT_TRUE(indi.initindi(0));
    EXPECT_EQ(value(indi.costf()), 1.0);
    EXPECT_EQ(value(indi.fitness), 1.0);
    const Display3& master = *maincontrol->displays[0];
    ASSERT_EQ(master.nbrclass, 3);
    EXPECT_EQ(master.begclass[0], 0);
    EXPECT_EQ(master.begclass[1], 2);
    EXPECT_EQ(master.begclass[2], 4);
    EXPECT_EQ(master.begclass[3], 5);
    EXPECT_EQ(cursors, (std::vector<int>{-11, 0}));
    EXPECT_EQ(toolbartexts, (std::vector<std::string>{"Your data are ready.", "", "",
                                                      "Use the controls in the main graphic window to manipulate",
                                                      "and analyze your data.",
                                                      "You can save your work, open another data set, or exit."}));
    EXPECT_EQ(toolbarenables, std::string("\1\0\0\1\1\1\1\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_TRUE(host.messages.empty());

    // Copies carry the readiness.
    ks3indi copy;
    copy = indi;
    EXPECT_EQ(value(copy.costf()), 1.0);
}

TEST_F(Individual, AProjectThatCannotBeReadIsReported)
{
    load({{1, 2}}, {0, 1});
    ks3instance inst;
    inst.ksppath = "work.ksp";
    indi.inst = &inst;
    EXPECT_TRUE(indi.initindi(0));
    EXPECT_EQ(shown(), "Can't open work.ksp for reading.\nUnable to open Project\nError while decoding project\n");
    // The instance is local to this test while the individual belongs to the fixture, so the
    // pointer must not outlive it.
    indi.inst = nullptr;
    // Without a window neither request can be served.
    delete maincontrol;
    // Without the null the fixture's destructor would delete the window a second time.
    maincontrol = nullptr;
    char name[] = "work.ksp";
    EXPECT_EQ(indi.grsynchronizecall(0, att2class), 0);
    EXPECT_NE(indi.grsynchronizecall(1, name), 0);
    EXPECT_EQ(indi.grsynchronizecall(7, nullptr), 0);
    // Outside the class-marker mode the clustering's individual answers.
    classmarker = 0;
    EXPECT_EQ(indi.grsynchronizecall(1, name), 0);
}

TEST_F(Individual, ShowsTheWindowsAfterTheFirstPopulation)
{
    load({{1, 2}}, {0, 1});
    indi.initindi(0);
    GUIenabled = 0;
    indi.postpopinitmessage();
    // Searching backwards from position 0 can match only there, so this checks how the log begins.
    EXPECT_EQ(host.log.rfind("Initial best:               ", 0), 0u);
    EXPECT_EQ(host.log.back(), '\n');
    EXPECT_EQ(GUIenabled, 1);
}

} // namespace
