// The tree's three dialogs on the scripted dialog host: the progress dialog
// that computes at its first idle call and whose Cancel and close box stop
// the merge loop, the measure chooser's boxes and keys, and the bitmap of
// the pane's views with its clipping question.
#include "treepanefixture.h"

#include "model/instance/pca.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TreeDialogs = TreePaneTest;

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

TEST_F(TreeDialogs, ProgressClosesItselfOnceTheTreeIsComputed)
{
    ExpTreeWindow& t = make();
    setleaves(t, {{0}, {1}});
    t.distancemeasure = TREEEUCLIDEAN;
    ExpTreeUnderway d("Computing tree", 200, 100, &t);
    // 0.5 s of idle waits: the first idle call.
    host.idle(6);
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_TRUE(host.script.empty());
    EXPECT_EQ(d.done, 1);
    EXPECT_EQ(d.okbutton.style, ButtonStyle::normal);
    EXPECT_EQ(d.cancelbutton.style, ButtonStyle::disabled);
    EXPECT_EQ(t.N, 3);
    EXPECT_EQ(d.CanAutoClose(), 1);
}

// A clock past the progress throttle at every reading, and the events the
// user gives while the merge loop lets them through.
uint32_t clockticks = 0;
uint32_t runningclock() { return clockticks += 31; }
std::vector<DialogEvent> pending;
DialogHost* pendinghost = nullptr;
void deliver()
{
    std::vector<DialogEvent> now;
    now.swap(pending);
    for (DialogEvent& e : now)
        pendinghost->HandleEvent(pendinghost->Depth() - 1, e);
}

TEST_F(TreeDialogs, CancelAndTheCloseBoxStopTheMergeLoop)
{
    const auto keptevents = processwinmsgs;
    struct Clock : TickClock {
        uint32_t ticks() override { return runningclock(); }
    } clock;
    settickclock(&clock);
    setprocesswinmsgsfunc(deliver);
    pendinghost = &host.dialogs;

    ExpTreeWindow& t = make();
    setleaves(t, randomprofiles(30, 5, 2, 0, 0.0));
    t.distancemeasure = TREEPEARSON;
    // Cancel pressed twice, then the close box, at the first repaint.
    DialogEvent press, release, close;
    press.kind = DialogEvent::MouseDown, press.x = 200 - 120 + 20, press.y = 100 - 24 + 8;
    release = press, release.kind = DialogEvent::MouseUp;
    close.kind = DialogEvent::Close;
    pending = {press, release, press, release, close};
    host.idle(6);
    t.ComputeTree(1);
    settickclock(nullptr);
    setprocesswinmsgsfunc(keptevents);

    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(count(host.log, "Experiment tree aborted\n"), 3u);
    EXPECT_EQ(count(host.log, "Tree reset\n"), 1u);
    EXPECT_GT(host.log.find("Tree reset\n"), host.log.rfind("Experiment tree aborted\n"));
    EXPECT_TRUE(host.script.empty());
    EXPECT_EQ(t.N, 0);
    EXPECT_EQ(t.L, 0);
    EXPECT_EQ(t.underway, nullptr);
    EXPECT_EQ(t.savetree.style, ButtonStyle::disabled);
}

TEST_F(TreeDialogs, MeasureBoxesAreExclusiveAndTabTurnsThem)
{
    ExpTreeWindow& t = make();
    t.distancemeasure = TREECORRELATION;
    ChooseTreeParam d("Choose distance measure", 250, 120, &t);
    EXPECT_EQ(d.GetCoeff(), 2);
    DialogEvent backtab;
    backtab.kind = DialogEvent::KeyDown, backtab.key = 9, backtab.shift = true;
    std::vector<int> seen;
    const auto note = [&] { seen.push_back(d.GetCoeff()); };
    host.key(KEYTAB).then(note).event(backtab).then(note).event(backtab).then(note);
    click(20, 60);  // the Correlation box's label
    host.then(note).key(KEYRETURN);
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 1, 2}));
    EXPECT_EQ(d.pearson.state, 0);

    // None on: Tab does nothing and the measure reads -1.
    t.distancemeasure = 3;
    ChooseTreeParam none("Choose distance measure", 250, 120, &t);
    host.key(KEYTAB).key(KEYESCAPE);
    EXPECT_EQ(none.ShowDialog(), 0);
    EXPECT_EQ(none.GetCoeff(), -1);
}

// The image of window 5 as the save hook found it.
struct savedimage {
    int window = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<uint16_t> leftcolumn;
    uint16_t boundary = 0;  // the row where the heat map's frame meets the dendrogram
};
std::vector<savedimage> saves;
TreeHost* savinghost = nullptr;
int recordsave(char w, int x1, int y1, int x2, int y2)
{
    savedimage s{w, x1, y1, x2, y2, {}, 0};
    SecWin& win = savinghost->win(w);
    win.FlushBuffer();
    auto lock = win.LockImage();
    for (int y = y1; y < y2; ++y)
        s.leftcolumn.push_back(lock.image().pixel(x1, y));
    s.boundary = lock.image().pixel(300, 102);
    saves.push_back(s);
    return 1;
}

class BitmapDialog : public TreeDialogs {
protected:
    BitmapDialog()
    {
        saves.clear();
        savinghost = &host;
        savegrwinarea = recordsave;
    }
    ~BitmapDialog() override { savegrwinarea = kept; }
    decltype(savegrwinarea) kept = savegrwinarea;
};

TEST_F(BitmapDialog, NoSectionNoSave)
{
    treetestprefs.ccmtreecb = treetestprefs.ccmheatcb = treetestprefs.ccmnamecb = 0;
    ExpTreeWindow& t = tree({{0}, {1}, {2}});
    ChoosePublishTree d("Save Experiment Tree As Bitmap", 270, 127, &t);
    host.key(KEYRETURN).key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(d.savebutton.style, ButtonStyle::disabled);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(BitmapDialog, WideTreesAreClippedWhenTheUserAgrees)
{
    ExpTreeWindow& t = tree(randomprofiles(200, 1, 7, 0, 0.0));
    ChoosePublishTree d("Save Experiment Tree As Bitmap", 270, 127, &t);
    const int savex = 270 - 60 + 20, savey = 127 - 24 + 8;
    // Declined: the dialog stays, nothing is saved.
    host.yesnoanswers = {0, 1};
    click(savex, savey);
    host.then([&] {
        EXPECT_TRUE(saves.empty());
        EXPECT_TRUE(asked("yesno", "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?"));
    });
    // Accepted: clipped to 3000 pixels and saved.
    click(savex, savey);
    EXPECT_EQ(d.ShowDialog(), 1);
    const auto* width = drawn("Bitmap width 3440");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->pen, grcolor(0x0000FF));
    ASSERT_NE(drawn("Bitmap height 359"), nullptr);
    EXPECT_EQ(drawn("Bitmap height 359")->pen, grcolor(0x000000));

    ASSERT_EQ(saves.size(), 1u);
    const savedimage& s = saves[0];
    EXPECT_EQ(s.window, 5);
    EXPECT_EQ(std::vector<int>({s.x1, s.y1, s.x2, s.y2}), std::vector<int>({0, 0, 3000, 100 + 3 + 26 + 230}));
    for (size_t y = 0; y < s.leftcolumn.size(); ++y)
        ASSERT_EQ(s.leftcolumn[y], grpixel(0xFFFFFFu)) << "row " << y;
    EXPECT_EQ(s.boundary, grpixel(0xFFFFFFu)) << "the views' frames are white in the bitmap";
    EXPECT_TRUE(host.log.find("Preparing tree. [3000,359]\n") != std::string::npos);
    // The window has its own image and layout back.
    EXPECT_EQ(host.win(5).ImageWidth(), 1000);
    EXPECT_EQ(t.headerview.y, 100);
    EXPECT_EQ(t.nameview.height, 230);
}

TEST_F(BitmapDialog, TheBoxesAreRemembered)
{
    ExpTreeWindow& t = tree({{0}, {1}, {2}});
    ChoosePublishTree d("Save Experiment Tree As Bitmap", 270, 127, &t);
    click(20, 38);  // Include heat map section
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(treetestprefs.ccmheatcb, 0);
    EXPECT_EQ(treetestprefs.ccmtreecb, 1);
    EXPECT_EQ(d.BitmapHeight(), 100 + 3 + 230);
}

} // namespace
