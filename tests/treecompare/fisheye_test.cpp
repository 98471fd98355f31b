// The circular view: where leaves and nodes lie, the content's size, a new
// root and back, the presses on nodes, the node text, typed slider values,
// the values it keeps on every way out and the picture it saves.
#include "treepanefixture.h"

#include "treecompare/fisheye.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for the circular dialog on top of the tree pane. A test calls tree() first, because
// open() hands the dialog the pane that tree() makes, and the dialog must be gone before that tree
// is replaced.
class FishEye : public TreePaneTest {
protected:
    // With the default -1 for both numbers nothing is selected and the whole tree is shown, so the
    // view's root is node N - 1.
    std::unique_ptr<FishEyeWin> open(int selected = -1, int root = -1)
    {
        return std::make_unique<FishEyeWin>("Circular Experiment Tree", 750, 550, pane.get(), selected, root);
    }
    // Where node k is drawn in the dialog.
    static std::pair<int, int> at(const FishEyeWin& d, int k)
    {
        // Content coordinates become dialog coordinates by taking off the scroll offsets and
        // adding the view's corner. The result holds only until the view scrolls or is laid out
        // again, so press() asks for it afresh each time.
        const FishEyeView& v = *d.view;
        int start = 0, sx = 0, sy = 0, shown = 0;
        v.hbar->GetViewProperties(&start, &sx, &shown);
        v.vbar->GetViewProperties(&start, &sy, &shown);
        const auto& p = v.places[size_t(k)];
        return {v.x - sx + int(p.x), v.y - sy + int(p.y)};
    }
    void press(FishEyeWin& d, int k, uint32_t tick)
    {
        // The clock is set before the press, since the dialog judges a second press by the ticks
        // between the two.
        ticks.ticks = tick;
        const auto [x, y] = at(d, k);
        d.MouseDown(x, y, 0, 0);
    }
    uint16_t dialogpixel(int x, int y)
    {
        // Depth() - 1 is the dialog opened last. The lock has to live until the pixel is read.
        DialogHost::ImageLock lock(host.dialogs, host.dialogs.Depth() - 1);
        return lock.image()->pixel(x, y);
    }
    // An internal node that is neither the root nor the root's child.
    int32_t inner() const
    {
        // Internal nodes run from L to N - 2, with the root at N - 1. The result is -1 if each of
        // them hangs on the root, as with three leaves, where node 3 is the only candidate and its
        // parent is node 4.
        for (int32_t k = pane->L; k < pane->N - 1; ++k)
            if (pane->nodes[size_t(k)]->parent != pane->nodes[size_t(pane->N - 1)].get())
                return k;
        return -1;
    }
};

// The default radius is 200 around the centre (370, 300): leaf 0 at angle 0 lies at x 370 + 200 =
// 570, leaf 1 half a turn on at 370 - 200 = 170.
TEST_F(FishEye, TwoLeavesLieOppositeAndTheRootInTheCentre)
{
    tree({{0}, {1}});
    auto d = open();
    const FishEyeView& v = *d->view;
    EXPECT_EQ(v.contentw, 740);
    EXPECT_EQ(v.contenth, 600);
    ASSERT_EQ(v.centrex, 370);
    ASSERT_EQ(v.centrey, 300);
    EXPECT_NEAR(v.places[0].x, 570.0f, 1e-3f);
    EXPECT_NEAR(v.places[0].y, 300.0f, 1e-3f);
    EXPECT_NEAR(v.places[1].x, 170.0f, 1e-3f);
    EXPECT_NEAR(v.places[1].y, 300.0f, 1e-2f);
    EXPECT_NEAR(v.places[2].x, 370.0f, 1e-3f);
    EXPECT_NEAR(v.places[2].y, 300.0f, 1e-3f);
    EXPECT_EQ(v.root, 2);
    EXPECT_EQ(v.selected, -1);
    EXPECT_EQ(d->rootbutton.style, ButtonStyle::disabled);
    EXPECT_EQ(d->showallbutton.style, ButtonStyle::disabled);
}

TEST_F(FishEye, TheContentGrowsWithTheLeavesAndShrinksWithoutLabels)
{
    tree(randomprofiles(40, 3, 1, 0, 0.0));
    auto d = open();
    EXPECT_EQ(std::make_pair(d->view->contentw, d->view->contenth), std::make_pair(740, 600));
    // Setting the states directly lays nothing out, hence the ComputeAll() that follows. Without
    // labels the content is the circle's diameter of 400 plus 20 both ways.
    d->names.state = d->classes.state = 0;
    d->view->ComputeAll();
    EXPECT_EQ(std::make_pair(d->view->contentw, d->view->contenth), std::make_pair(420, 420));
    EXPECT_EQ(d->namewidth.enabled, 0);
    // Closed here because tree() reuses the pane and replaces the nodes this dialog was laid out
    // from.
    d.reset();

    tree(randomprofiles(80, 3, 2, 0, 0.0));
    d = open();
    EXPECT_EQ(std::make_pair(d->view->contentw, d->view->contenth), std::make_pair(740, 738));
    // The labels stand in two columns spread over the height.
    int left = 0, right = 0;
    // The sum is 80 by construction. The count on the left is what tests the split, and it need
    // not be an exact half.
    for (int i = 0; i < 80; ++i)
        ++(d->view->places[size_t(i)].left ? left : right);
    EXPECT_EQ(left + right, 80);
    EXPECT_GT(left, 30);
}

TEST_F(FishEye, ANewRootShowsItsSubtreeAndShowAllBringsTheTreeBack)
{
    ExpTreeWindow& t = tree(randomprofiles(12, 4, 3, 0, 0.0));
    const int32_t k = inner();
    ASSERT_GE(k, 0);
    auto d = open();
    d->ChangeSelection(k);
    EXPECT_EQ(d->rootbutton.style, ButtonStyle::normal);
    const auto [bx, by] = std::make_pair(d->rootbutton.x + 20, d->rootbutton.y + 8);
    d->MouseDown(bx, by, 0, 0);
    FishEyeView& v = *d->view;
    EXPECT_EQ(v.root, k);
    EXPECT_EQ(d->rootbutton.style, ButtonStyle::disabled) << "the root itself is selected";
    EXPECT_EQ(d->showallbutton.style, ButtonStyle::normal);
    // Only the subtree is visible, its root in the centre.
    std::vector<int> below;
    // Collects the subtree with an explicit stack. A node's displayindex is also its index in the
    // view's places.
    std::vector<const ExpTreeNode*> stack{t.nodes[size_t(k)].get()};
    while (!stack.empty()) {
        const ExpTreeNode* n = stack.back();
        stack.pop_back();
        below.push_back(n->displayindex);
        if (!n->leaf)
            stack.push_back(n->children[0]), stack.push_back(n->children[1]);
    }
    int visible = 0;
    for (const auto& p : v.places)
        visible += p.visible;
    // Equal counts, together with each collected node being visible, prove that no node outside
    // the subtree is shown.
    EXPECT_EQ(visible, int(below.size()));
    for (int n : below)
        EXPECT_EQ(v.places[size_t(n)].visible, 1) << n;
    EXPECT_EQ(v.places[size_t(k)].radius, 0.0f);
    // V counts the visible leaves only; leaves are the nodes numbered below L.
    EXPECT_EQ(v.V, int(std::count_if(below.begin(), below.end(), [&](int n) { return n < t.L; })));
    // The grey disc of a subtree's root, around the selection.
    d->BeginDraw();
    v.Paint(0);
    d->EndDraw();
    const auto [cx, cy] = at(*d, k);
    EXPECT_EQ(dialogpixel(cx + 4, cy), grpixel(0xB0B0B0u));

    // Show All: the whole tree, the selection kept, Set as root again.
    d->MouseDown(d->showallbutton.x + 20, d->showallbutton.y + 8, 0, 0);
    EXPECT_EQ(v.root, t.N - 1);
    EXPECT_EQ(v.selected, k);
    EXPECT_EQ(d->rootbutton.style, ButtonStyle::normal);
    EXPECT_EQ(d->showallbutton.style, ButtonStyle::disabled);
    for (const auto& p : v.places)
        EXPECT_EQ(p.visible, 1);
    // "a" with the whole tree shown does nothing; with a subtree it is Show All.
    d->KeyDown('a', 0, 0, 0);
    EXPECT_EQ(v.root, t.N - 1);
    // The selection is still k, so this shows the subtree again and gives the next key something
    // to undo.
    v.SetNewRoot();
    d->KeyDown('A', 0, 0, 0);
    EXPECT_EQ(v.root, t.N - 1);
}

// Two presses count as one quick pair when fewer than 30 ticks lie between them.
TEST_F(FishEye, ASecondQuickPressOnTheSelectedNodeMakesItTheRoot)
{
    ExpTreeWindow& t = tree(randomprofiles(12, 4, 5, 0, 0.0));
    const int32_t k = inner();
    auto d = open();
    FishEyeView& v = *d->view;
    press(*d, k, 1000);
    EXPECT_EQ(v.selected, k);
    press(*d, k, 1030);  // 30 ticks: too late
    EXPECT_EQ(v.root, t.N - 1);
    // The gap is measured from the latest press: 1059 - 1030 = 29 is quick enough, although the
    // first press was 59 ticks ago.
    press(*d, k, 1059);
    EXPECT_EQ(v.root, k);
    // Neither on a leaf nor on the root.
    d->MouseDown(d->showallbutton.x + 20, d->showallbutton.y + 8, 0, 0);
    // Tick 2000 is far from 1059, so this press cannot pair with the earlier ones.
    press(*d, 0, 2000);
    press(*d, 0, 2001);
    EXPECT_EQ(v.root, t.N - 1);
    press(*d, t.N - 1, 3000);
    press(*d, t.N - 1, 3001);
    EXPECT_EQ(v.root, t.N - 1);
    EXPECT_EQ(v.selected, t.N - 1);
    // Empty space clears the selection.
    d->MouseDown(v.x + 5, v.y + 5, 0, 0);
    EXPECT_EQ(v.selected, -1);
}

TEST_F(FishEye, TheSelectedNodeIsDescribedUnderTheDiagram)
{
    // Four leaves make seven nodes. The text counts from 1: the root, index 6, is "Node 7 / 7",
    // while a leaf is counted among the leaves, so index 2 is "Node 3 / 4".
    ExpTreeWindow& t = tree({{0, 1, 2}, {0, 1, 2.5f}, {2, 1, 0}, {2, 1.2f, 0}}, TREEPEARSON);
    auto d = open(t.N - 1);
    d->BeginDraw();
    d->view->Paint(0);
    const ExpTreeNode& r = *t.nodes[size_t(t.N - 1)];
    // A node's merge distance is its height above its taller child; the similarity shown is one
    // minus that.
    const float dist = r.height - std::max(r.children[0]->height, r.children[1]->height);
    char expected[96];
    snprintf(expected, sizeof expected, "Node 7 / 7 Similarity %.2f (PEA)", double(1.0f - dist));
    const auto* info = drawn(expected);
    ASSERT_NE(info, nullptr) << expected;
    EXPECT_EQ(info->pen, grcolor(0x0000FF));
    EXPECT_EQ(std::make_pair(info->x, info->y), std::make_pair(3, 52 + 450 - 14));
    d->ChangeSelection(2);
    d->view->Paint(0);
    EXPECT_NE(drawn("Node 3 / 4"), nullptr);
    d->EndDraw();
}

TEST_F(FishEye, TypedValuesOutsideTheRangeAreRefused)
{
    tree({{0}, {1}, {2}});
    auto d = open();
    host.textanswers = {"1001"};
    // A press 30 pixels right of the slider's end opens the prompt for a typed value. 1001 is just
    // past the upper limit.
    d->MouseDown(d->radius.x + d->radius.w + 30, d->radius.y + 8, 0, 0);
    EXPECT_TRUE(asked("text", "Choose a value between 50 and 1000 pixels."));
    EXPECT_EQ(host.lastmessage, "Value must be between 50 and 1000.");
    EXPECT_EQ(d->radius.value, 200.0f);
    host.textanswers = {"300"};
    d->MouseDown(d->radius.x + d->radius.w + 30, d->radius.y + 8, 0, 0);
    EXPECT_EQ(d->view->R, 300.0f);
    host.textanswers = {"90"};
    d->MouseDown(d->angle.x + d->angle.w + 30, d->angle.y + 8, 0, 0);
    EXPECT_TRUE(asked("text", "Choose a value between 0 and 360 degrees."));
    // Leaf 0 starts at angle 0, so it takes the whole turn: 90 degrees is pi / 2 radians.
    EXPECT_NEAR(d->view->places[0].angle, 1.570795f, 1e-5f);
}

TEST_F(FishEye, NodeNumbersOutsideTheTreeAreIgnored)
{
    ExpTreeWindow& t = tree(randomprofiles(6, 2, 9, 0, 0.0));
    // Six leaves make nodes 0 to 10, so 99 and -7 both miss the tree and the defaults apply.
    auto d = open(99, -7);
    EXPECT_EQ(d->view->root, t.N - 1);
    EXPECT_EQ(d->view->selected, -1);
    d = open(1, inner());
    EXPECT_EQ(d->view->root, inner());
    EXPECT_EQ(d->view->selected, 1);
}

TEST_F(FishEye, EveryWayOutKeepsTheSettings)
{
    ExpTreeWindow& t = tree(randomprofiles(6, 2, 9, 0, 0.0));
    // Close, Return, the close box, Escape.
    const std::vector<std::function<void(FishEyeWin&)>> ways = {
        [&](FishEyeWin& d) { click(d.closebutton.x + 20, d.closebutton.y + 8); },
        [&](FishEyeWin&) { host.key(KEYRETURN); },
        [&](FishEyeWin&) { host.closebox(); },
        [&](FishEyeWin&) { host.key(KEYESCAPE); },
    };
    for (size_t w = 0; w < ways.size(); ++w) {
        // Fresh preferences and a radius of 300 + w for each round keep a value stored by an
        // earlier way out from passing for this one.
        treetestprefs = exptreeprefs();
        {
            auto d = open();
            // Queued ahead of the way out, so the settings change before the dialog closes.
            // Everything is scripted before ShowDialog(), which returns only once the dialog ends.
            host.then([&, w] {
                d->radius.value = float(300 + w);
                d->names.state = 0;
            });
            ways[w](*d);
            d->ShowDialog();
        }
        EXPECT_EQ(treetestprefs.fishslideglobdistance, int32_t(300 + w)) << w;
        EXPECT_EQ(treetestprefs.fishshownamecb, 0) << w;
        EXPECT_EQ(treetestprefs.fishslidesizeclass, 50) << w;
        EXPECT_EQ(treetestprefs.fishwinsizex, 750) << w;
    }

    // From the pane: the node chosen comes back to it.
    treetestprefs.fishslideglobdistance = 200;
    // The last round left a radius of 303 and the names off; the position clicked below needs
    // radius 200 and the full content size.
    treetestprefs.fishshownamecb = 1;
    t.PaintAll(0);
    click(370 + 200, 52 + 300);  // leaf 0, at angle 0 of the 740 x 600 content
    host.key(KEYESCAPE);
    t.ProcessClick(t.fisheye.x + 20, t.fisheye.y + 8);
    EXPECT_EQ(t.fishselected, 0);
    EXPECT_EQ(t.fishroot, t.N - 1);
    // An empty script shows that the dialog took both the click and the Escape.
    EXPECT_TRUE(host.script.empty());
}

// Filled by recordpicture, which replaces savegrwinarea for one test; -1 in the first place means
// it was not called.
int published[5] = {-1, 0, 0, 0, 0};
int recordpicture(char w, int x1, int y1, int x2, int y2)
{
    published[0] = w, published[1] = x1, published[2] = y1, published[3] = x2, published[4] = y2;
    return 1;
}

TEST_F(FishEye, PublishSavesTheWholeDiagramAndPutsTheViewBack)
{
    tree(randomprofiles(10, 2, 4, 0, 0.0));
    const auto kept = savegrwinarea;
    savegrwinarea = recordpicture;
    auto d = open();
    // Scrolled away from the top so that the offset of 40 checked at the end shows the position
    // was restored.
    d->view->vbar->SetThValue(40);
    d->MouseDown(d->publishbutton.x + 20, d->publishbutton.y + 8, 0, 0);
    savegrwinarea = kept;
    // The picture spans the whole 740 x 600 content, more than the 734 x 450 view shows at once.
    EXPECT_EQ(std::vector<int>(published, published + 5), std::vector<int>({0, 0, 0, 740, 600}));
    const FishEyeView& v = *d->view;
    EXPECT_EQ(std::vector<int>({v.x, v.y, v.width, v.height}), std::vector<int>({0, 52, 734, 450}));
    int start = 0, offset = 0, shown = 0;
    v.vbar->GetViewProperties(&start, &offset, &shown);
    EXPECT_EQ(offset, 40);
}

} // namespace
