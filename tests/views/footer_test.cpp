// The bottom bar of the cluster window: lamps and label by run state, the
// idle animation, the counts and the Publish refusal during a run.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "engine/runflags.h"
#include "graphics/grservices.h"
#include "dialogscope.h"
#include "grtesthost.h"
#include "views/clusterwindow.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the texts drawn, with their positions.
struct FooterTexts : GrServices {
    // Records each text as "x,y text" and draws nothing, so text leaves the pixels alone and a
    // test can check wording and position together.
    void DrawString(Image16&, const GrRect&, const char* text, int x, int y, GrColor, char) override
    {
        texts.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
    // Six pixels a character makes text widths independent of the fonts: "Waiting" is 42 wide.
    int StringWidth(const char* text, char) override { return 6 * int(strlen(text)); }
    // Matches any part of a record: "Waiting" is found wherever it stands, while "250,586 Genes"
    // also pins the position.
    bool drew(const std::string& text) const
    {
        for (const std::string& t : texts)
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> texts;
};

// Paints the global footer into window 0 of a test host. Lamps are checked on the window's pixels
// and labels through the recorded texts; the run state comes from a replaced ggastate callback,
// put back after each test.
class Footer : public ClusterTest {
protected:
    Footer() { savedstate = ggastate; }
    // The body runs before the member text is destroyed, so the graphics services are unset while
    // the object still exists.
    ~Footer() override
    {
        ggastate = savedstate;
        algoisstopping = 0;
        setgrservices(nullptr);
    }
    // Clusters 12 genes by o % 3, four to a cluster, and makes every cluster visible. Call it
    // before painting: it sizes window 0 and installs the recorder.
    chipindi& prepared()
    {
        load(clustereddata(12, 4, 3, 5), 3, "PARdisttype Euclidean distance\n");
        chipindi& x = classifiedmember(12, 3, false, [](uint32_t o) { return o % 3; });
        for (uint32_t p = 0; p < x.nbrgroups; ++p)
            x.infoat(p).visible = 1;
        winsizew = 800, winsizeh = 600;
        g.SetMainTask();
        g.win(0).AllocateWH(800, 600);
        selectgrdevice(0);
        setgrservices(&text);
        return x;
    }
    // Flushes first, so that what was just drawn is in the image that the lock gives access to.
    uint16_t pixel(int x, int y)
    {
        g.win(0).FlushBuffer();
        auto lock = g.win(0).LockImage();
        return lock.image().pixel(x, y);
    }
    // Both lambdas return a constant and capture nothing, so the callback stays valid after this
    // call.
    static void running(int state) { ggastate = state ? [] { return 1; } : [] { return 0; }; }
    decltype(ggastate) savedstate;
    GraphTestHost g;
    FooterTexts text;
};

TEST_F(Footer, LampsAndLabelFollowTheRunState)
{
    chipindi& x = prepared();
    running(0);
    GraphFooter& f = *gfooter;
    f.PaintAll(&x);
    EXPECT_EQ(pixel(728, 590), grpixel(0x00FF00u)) << "green lamp lit";
    EXPECT_EQ(pixel(768, 590), grpixel(0x00007Fu)) << "red lamp dark";
    EXPECT_TRUE(text.drew("Waiting"));
    // Idle while waiting: nothing drawn.
    f.PerformIdle();
    EXPECT_EQ(f.PaintIdler(&x, 1), 0);

    // Colours have red in the lowest byte: 0x0000FF is full red, and 0x217FFF is orange, with red
    // FF, green 7F and blue 21.
    struct Case {
        int run;
        char stopping;
        int lampx;
        unsigned lit, dark;
        const char* label;
    } cases[] = {
        {1, 0, 768, 0x0000FF, 0x00007F, "Running"},
        {1, 1, 748, 0x217FFF, 0x104080, "Stopping"},
    };
    for (const Case& c : cases) {
        running(c.run);
        algoisstopping = c.stopping;
        text.texts.clear();
        // Sets the blink phase: the next PerformIdle makes the count odd, whatever idle calls came
        // before.
        f.idlecounter = 0;
        f.PerformIdle();  // odd: lit
        EXPECT_EQ(f.PaintIdler(&x, 1), 1);
        EXPECT_EQ(pixel(c.lampx, 590), grpixel(c.lit)) << c.label;
        EXPECT_EQ(pixel(728, 590), grpixel(0x007F00u)) << "green lamp dark";
        EXPECT_TRUE(text.drew(c.label)) << c.label;
        text.texts.clear();
        f.PerformIdle();  // even: dark, the label not drawn again
        EXPECT_EQ(f.PaintIdler(&x, 1), 1);
        EXPECT_EQ(pixel(c.lampx, 590), grpixel(c.dark)) << c.label;
        EXPECT_TRUE(text.texts.empty());
    }
    // A run whose question waits for the user: waiting, not running.
    running(1);
    algoisstopping = 0;
    // The run state stays 1 here; the pending question alone turns the label to "Waiting".
    // PaintIdler still returns 1, unlike the idle call without a run above.
    g.asks = true;
    text.texts.clear();
    f.PerformIdle();
    EXPECT_EQ(f.PaintIdler(&x, 1), 1);
    EXPECT_TRUE(text.drew("Waiting"));
    EXPECT_EQ(pixel(728, 590), grpixel(0x00FF00u)) << "green lamp lit";
    g.asks = false;
}

TEST_F(Footer, CountsAndHiddenClusters)
{
    chipindi& x = prepared();
    running(0);
    // The total adds the rejected genes to the clustered ones: 12 + 5 gives "12/17".
    inst().rejecttotal = 5;
    nbrofkmeans = 3;
    gfooter->PaintAll(&x);
    EXPECT_TRUE(text.drew("250,586 Genes 12/17 Clusters 3"));
    EXPECT_FALSE(text.drew(" in "));
    x.infoat(1).visible = 0;
    text.texts.clear();
    gfooter->PaintAll(&x);
    // Hiding cluster 1 leaves clusters 0 and 2, so 4 + 4 genes read "8 in 2".
    const uint32_t genes = x.groupat(0).grpsize + x.groupat(2).grpsize;
    EXPECT_TRUE(text.drew(std::to_string(genes) + " in 2")) << text.texts.size();
    // Idle calls never draw the counts.
    text.texts.clear();
    running(1);
    gfooter->PerformIdle();
    gfooter->PaintIdler(&x, 1);
    EXPECT_FALSE(text.drew("Genes"));
}

TEST_F(Footer, PublishIsRefusedWhileRunning)
{
    chipindi& x = prepared();
    GraphFooter& f = *gfooter;
    f.PaintAll(&x);
    DialogScope dialogs(g);
    running(1);
    f.HandleClick(&x, 210, 590);
    ASSERT_FALSE(g.asked.empty());
    EXPECT_EQ(g.asked.back().kind, "message");
    EXPECT_EQ(g.asked.back().text,
              "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
    EXPECT_TRUE(dialogs.shown.empty());
    running(0);
    // The key is supplied before the click, ready for the menu that HandleClick opens.
    dialogs.key(KEYRETURN);
    f.HandleClick(&x, 210, 590);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Choose an option 220 120"}) << "heat-map mode: the publish menu";
    EXPECT_STREQ(f.ProcessHint(60, 590), "Open the progress monitor");
    // x = 300 lies in the counts, whose text starts at 250. A place without a hint gives null, not
    // an empty text.
    EXPECT_EQ(f.ProcessHint(300, 590), nullptr);
}

}  // namespace
