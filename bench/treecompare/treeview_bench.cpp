// Times the drawing of the experiment tree (median of 25, graph windows
// offscreen, no text: as the cluster window's anchor).
// (1) The tree of a data set's experiments over all its genes (Pearson), in
// its pane at 900 x 700: a full redraw, a fast redraw while Heat Y is
// dragged, and a full redraw scrolled to the last heat row; for the bundled
// sample, and the bladder set when given.
// (2) The circular view of a balanced and of a chained tree of 2,000 leaves
// made directly in the node array, at 750 x 550 scrolled to the circle: the
// layout, a full paint, and a drag step (layout and fast paint).
// Figure to beat: 16 ms (a frame at 60 Hz) for every redraw and drag step.
//
//   treeview_bench [bladder.csv]
#include "bench/model/benchhost.h"
#include "engine/callbacks.h"
#include "graphics/graphwindows.h"
#include "treebench.h"
#include "treecompare/exptree.h"
#include "treecompare/fisheye.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TreeViewHost : HeadlessHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? w0.get() : n == 5 ? w5.get() : nullptr; }
    std::unique_ptr<SecWin> w0 = CreateGraphWindow(0), w5 = CreateGraphWindow(5);
};

void fill(ExpTreeWindow& pane, int32_t leaves, int32_t genes)
{
    pane.DesallocateTree();
    pane.L = leaves;
    pane.G = genes;
    pane.capacity = 2 * leaves;
    pane.AllocateTree();
    for (int32_t k = 0; k < leaves; ++k) {
        ExpTreeNode& n = *pane.nodes[size_t(k)];
        n.leaf = 1;
        n.identity = k;
        n.name = "E" + std::to_string(k);
        n.cls = "C" + std::to_string(k % 7);
        n.colour = bgipalette[k % 15];
    }
    pane.N = leaves;
}

void experimenttree(TreeViewHost& host, const std::string& path)
{
    rows genes;
    if (!readgenes(path, genes)) {
        printf("(%s not found)\n", path.c_str());
        return;
    }
    const rows leaves = transpose(genes);
    ExpTreeWindow pane(5);
    fill(pane, int32_t(leaves.size()), int32_t(genes.size()));
    for (int32_t k = 0; k < pane.L; ++k)
        pane.nodes[size_t(k)]->profile = leaves[size_t(k)];
    for (int32_t g = 0; g < pane.G; ++g)
        pane.genenames[size_t(g)] = "gene " + std::to_string(g);
    pane.distancemeasure = TREEPEARSON;
    pane.ComputeTree(0);
    pane.ResizeFrameTo(900, 700, 0, 0);
    printf("experiment tree: %u leaves x %u genes\n", unsigned(pane.L), unsigned(pane.G));

    const auto flushed = [&] { host.w5->FlushBuffer(); };
    const double full = medianms([&] { pane.PaintAll(0), flushed(); });
    // Heat Y dragged to and fro over its track.
    const BHSlider& hy = pane.heaty;
    pane.OkDrag(hy.ThumbCentre(), hy.y + 8);
    int step = 0;
    const double drag = medianms([&] {
        const int x = hy.trackstart + (step++ % 2 ? hy.tracklength / 3 : hy.tracklength / 2);
        pane.ProcessDrag(hy.ThumbCentre(), hy.y + 8, x, hy.y + 8);
        flushed();
    });
    pane.ProcessDrop(hy.ThumbCentre(), hy.y + 8, hy.ThumbCentre(), hy.y + 8);
    pane.heatview.vbar->SetThValue(float(pane.heatview.vbar->extent));
    const double last = medianms([&] { pane.PaintAll(0), flushed(); });
    printf("  pane redraw                 %7.2f ms (median)\n", full);
    printf("  Heat Y drag step            %7.2f ms (cell height %d)\n", drag, pane.heatcellheight);
    printf("  scrolled to the last row    %7.2f ms\n", last);
}

// A balanced tree: pairs of roots merged level by level.
void balanced(ExpTreeWindow& pane, int32_t leaves)
{
    fill(pane, leaves, 1);
    std::vector<int32_t> roots(static_cast<size_t>(leaves));
    for (int32_t k = 0; k < leaves; ++k)
        roots[size_t(k)] = k;
    float height = 0.0f;
    while (roots.size() > 1) {
        height += 1.0f;
        std::vector<int32_t> next;
        for (size_t i = 0; i + 1 < roots.size(); i += 2) {
            ExpTreeNode& n = *pane.nodes[size_t(pane.N)];
            n.children[0] = pane.nodes[size_t(roots[i])].get();
            n.children[1] = pane.nodes[size_t(roots[i + 1])].get();
            n.children[0]->parent = n.children[1]->parent = &n;
            n.height = height;
            n.identity = pane.N;
            next.push_back(pane.N++);
        }
        if (roots.size() % 2)
            next.push_back(roots.back());
        roots.swap(next);
    }
    for (int32_t k = 0; k < pane.N; ++k)
        pane.nodes[size_t(k)]->displayindex = k;
}

// A chained tree: each leaf joins the tree of those before it.
void chained(ExpTreeWindow& pane, int32_t leaves)
{
    fill(pane, leaves, 1);
    int32_t top = 0;
    for (int32_t k = 1; k < leaves; ++k) {
        ExpTreeNode& n = *pane.nodes[size_t(pane.N)];
        n.children[0] = pane.nodes[size_t(top)].get();
        n.children[1] = pane.nodes[size_t(k)].get();
        n.children[0]->parent = n.children[1]->parent = &n;
        n.height = float(k);
        n.identity = pane.N;
        top = pane.N++;
    }
    for (int32_t k = 0; k < pane.N; ++k)
        pane.nodes[size_t(k)]->displayindex = k;
}

void circular(TreeViewHost& host, const char* kind, void (*make)(ExpTreeWindow&, int32_t))
{
    ExpTreeWindow pane(5);
    make(pane, 2000);
    pane.distancemeasure = TREEEUCLIDEAN;
    FishEyeWin dialog("Circular Experiment Tree", 750, 550, &pane, -1, -1);
    FishEyeView& v = *dialog.view;
    selectgrdevice(0);
    host.w0->AllocateWH(750, 550);
    v.vbar->SetThValue(float(v.centrey - v.height / 2));
    v.hbar->SetThValue(float(v.centrex - v.width / 2));
    const double layout = medianms([&] { v.ComputeAll(); });
    const double paint = medianms([&] { v.Paint(0), host.w0->FlushBuffer(); });
    int a = 0;
    const double drag = medianms([&] {
        dialog.angle.value = float(a++ % 360);
        v.ComputeAll();
        v.Paint(1);
        host.w0->FlushBuffer();
    });
    printf("circular view, 2000 leaves (%s): nodes %d, layout %.2f ms, paint %.2f ms, drag step %.2f ms\n", kind,
           v.N, layout, paint, drag);
}

} // namespace

int main(int argc, char** argv)
{
    benchhost bench("treeview_bench");
    TreeViewHost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    host.w5->AllocateWH(900, 700);
    experimenttree(host, KV_SOURCE_DIR "/data/golub-leukemia.csv");
    if (argc > 1)
        experimenttree(host, argv[1]);
    circular(host, "balanced", balanced);
    circular(host, "chained", chained);
    macApp.set(&bench.host);
    return 0;
}
