// What the analysis asks of its window: a run's end goes to the run's page
// or, failed or cancelled, to the window's failure; window 0's events go to
// the window only while it is open in class-marker mode.
#include "cmfixture.h"

#include "classmarker/cmrun.h"
#include "classmarker/cmwindow.h"
#include "classmarker/ks3instance.h"
#include "engine/runflags.h"

#include <string>
#include <vector>

namespace {

struct RecordedWindow : ClassMarkingWindow {
    RecordedWindow() { setcmwindow(this); }
    ~RecordedWindow() override { setcmwindow(nullptr); }
    bool isopen() override { return open; }
    const char* mousedown(ks3indi&, int, int) override
    {
        calls.push_back("press");
        return "pressed";
    }
    void keydown(ks3indi&, char key, char, int, int) override { calls.push_back(std::string("key ") + key); }
    void runsucceeded(CMRunPage& page, int code) override
    {
        calls.push_back("shown " + std::to_string(code));
        shownpage = &page;
    }
    void runfailed() override { calls.push_back("failed"); }
    bool open = false;
    std::vector<std::string> calls;
    CMRunPage* shownpage = nullptr;
};

struct Page : CMRunPage {
    ks3indi* runsolution() override { return nullptr; }
    int32_t* runclasses() override { return classes; }
    const int8_t* samplesshown() override { return shown; }
    const int8_t* samplestraining() override { return training; }
    int32_t classes[4] = {};
    int8_t shown[4] = {1, 1, 1, 1}, training[4] = {};
};

class AnalysisWindow : public CMTest {
protected:
    ~AnalysisWindow() override
    {
        classmarker = 0;
        thtaskcancelled = 0;
        thcallenddata.failed = 1;
    }
};

TEST_F(AnalysisWindow, ARunsEndGoesToItsPageOrToTheFailure)
{
    RecordedWindow window;
    ks3instance inst;
    Page page;
    thtaskcancelled = 0;
    thcallenddata.failed = 0;
    EXPECT_EQ(inst.threadcallend(3, static_cast<CMRunPage*>(&page)), 1);
    EXPECT_EQ(window.calls, std::vector<std::string>({"shown 3"}));
    EXPECT_EQ(window.shownpage, &page);

    const struct {
        const char* what;
        char cancelled, failed;
        bool withpage;
    } cases[] = {{"cancelled", 1, 0, true}, {"failed", 0, 1, true}, {"no page", 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.calls.clear();
        thtaskcancelled = c.cancelled;
        thcallenddata.failed = c.failed;
        EXPECT_EQ(inst.threadcallend(2, c.withpage ? static_cast<CMRunPage*>(&page) : nullptr), 0);
        EXPECT_EQ(window.calls, std::vector<std::string>({"failed"}));
    }
}

TEST_F(AnalysisWindow, WindowZeroGoesToTheWindowWhileItIsOpen)
{
    RecordedWindow window;
    ks3indi x;
    classmarker = 1;
    // Closed: the clustering's own answer (no display installed: none).
    EXPECT_EQ(x.grmousedn(5, 5, 0), nullptr);
    window.open = true;
    EXPECT_STREQ(x.grmousedn(5, 5, 0), "pressed");
    x.grkeydn('R', 0, 5, 5, 0);
    // Another window, or outside the class-marker mode: never the analysis window.
    EXPECT_EQ(x.grmousedn(5, 5, 1), nullptr);
    classmarker = 0;
    EXPECT_EQ(x.grmousedn(5, 5, 0), nullptr);
    EXPECT_EQ(window.calls, std::vector<std::string>({"press", "key R"}));
}

} // namespace
