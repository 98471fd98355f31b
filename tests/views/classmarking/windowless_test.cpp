// The class-marker pages without a window, as the command line keeps them:
// the projects they write are those of the window, byte for byte.
#include "pagefixture.h"

#include "classmarker/cmplainpages.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"
#include "support/textfile.h"

#include <fstream>
#include <sstream>

namespace {


// The first line where two texts differ, with both versions; "" when alike.
std::string firstdifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool more = bool(std::getline(x, la)), other = bool(std::getline(y, lb));
        if (!more && !other)
            return "";
        if (more != other || la != lb)
            return "line " + std::to_string(n) + ": " + (more ? la : "(end)") + " | " + (other ? lb : "(end)");
    }
}

class Windowless : public Page {
protected:
    Windowless() { indi.inst = &inst; }
    ~Windowless() override
    {
        cmwindow().close();
        views::installclassmarking();
        grindishown = nullptr;
    }
    InPlaceRuns runs{inst};

    static std::string home(const std::string& name) { return std::string(getenv("HOME")) + "/" + name; }

    // The analysis's pages made as the preparation makes them (the engine's
    // window 0 high), the classes taken, window 0 drawn; then the project
    // named, when there is one, read into them.
    void prepare(const std::string& project)
    {
        loadraw({"A", "A", "A", "B", "B", "B", "At", "At", "At", "Bt", "Bt", "Bt"});
        cmwindow().open(inst, nullptr, 800, 0);
        cmwindow().samplesfiltered();
        cmwindow().takeclasses(att2class);
        if (!project.empty()) {
            ASSERT_EQ(cmwindow().loadproject(project.c_str()), 0);
        }
        indi.graphdisplay(0, 0);
    }
    // A cross-validation with At linked to A and Bt to B, as the command
    // line starts it: the Master's links, then the next free page.
    void crossvalidate()
    {
        CMPages& pages = *cmwindow().pages();
        CMPage& master = *pages.pages[0];
        CMPage* page = pages.nextfreepage();
        ASSERT_NE(page, nullptr);
        master.islinked[0] = master.islinked[2] = 1;
        master.islinked[1] = master.islinked[3] = 2;
        master.noflinklines = 2;
        master.SetHeadH();
        page->CopyHeader(&master);
        page->cmindi = &indi;
        page->PrepareRunClasses();
        page->UpdateCanTrainCanCompute(0);
        ASSERT_TRUE(page->cancompute);
        runthreadcall(0, 2, static_cast<CMRunPage*>(page));
        ASSERT_TRUE(page->iscomputed);
    }
    // A run saved, then reopened with another run: the two projects.
    std::pair<std::string, std::string> session(const std::string& name)
    {
        const std::string first = home(name + "1.ksp"), second = home(name + "2.ksp");
        prepare("");
        crossvalidate();
        EXPECT_EQ(cmwindow().saveproject(first.c_str()), 1);
        prepare(first);
        crossvalidate();
        EXPECT_EQ(cmwindow().saveproject(second.c_str()), 1);
        cmwindow().close();
        return {kvtest::readtext(first), kvtest::readtext(second)};
    }
};

TEST_F(Windowless, ARunAndAReopenedProjectSaveAsTheWindowSaves)
{
    const auto drawn = session("window");
    installwindowlessmarking();
    const auto plain = session("plain");
    ASSERT_NE(plain.first.find("\ncurnbroftab=2\n"), std::string::npos);
    ASSERT_NE(plain.second.find("\ncurnbroftab=3\n"), std::string::npos);
    // The places the window drew at: a frame 0 high, the selected class's
    // middle, two link lines above a validation strip.
    for (const char* line : {"\nvframepos1=-142\n", "\nselax=34\n", "\nheadh=53\n"})
        EXPECT_NE(plain.second.find(line), std::string::npos) << line;
    EXPECT_EQ(firstdifference(plain.first, drawn.first), "");
    EXPECT_EQ(firstdifference(plain.second, drawn.second), "");
}

} // namespace
