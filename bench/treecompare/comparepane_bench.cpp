// The comparator's pane in graph window 4 at 1200 x 800 (offscreen) on the
// bladder set: the nine classifications of comparator_bench, each scored.
// Prints the gene count, the link count and the median ms of a full paint,
// the link counts' layout alone, a drag step of a cell, the same with the low-fit filter at 50, a press on
// a link with its gene text, Match Colors (with its redraw) and a paint of
// the spreadsheet.
// Figure to beat: 16 ms (a frame at 60 Hz) for the filtered drag step.
//
//   comparepane_bench [bladder.csv]   (run from the source folder for the default)
#include "bench/model/benchhost.h"
#include "comparebench.h"
#include "engine/population.h"
#include "graphics/graphwindows.h"
#include "graphics/grservices.h"
#include "model/distance/chipindi.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Without the platform the graph windows draw no anti-aliased lines: here
// they are drawn as `width` plain lines, so that a full paint pays for its
// links (its texts are still not drawn).
struct PlainLines : GrServices {
    void AntiLine(Image16& image, const GrRect& clip, int x1, int y1, int x2, int y2, int width,
                  GrColor pen) override
    {
        for (int k = 0; k < std::max(width, 1); ++k)
            image.drawLine(x1, y1 + k - width / 2, x2, y2 + k - width / 2, clip, grpixel(pen));
    }
};

struct PaneHost : HeadlessHost {
    SecWinBase* SecWindow(int n) override { return n == 4 ? w4.get() : nullptr; }
    std::unique_ptr<SecWin> w4 = CreateGraphWindow(4);
};

constexpr int kWidth = 1200, kHeight = 800;

// The label of column 0's strongest link between two ordinary cells, in
// window coordinates.
bool strongestlink(const GraphComperator& pane, int& x, int& y)
{
    const classstr& s = pane.Column(0);
    const classstr& next = pane.Column(1);
    const int h = pane.LocalSize2VirtualSize(20);
    uint32_t best = 0;
    for (uint32_t g = 0; g < s.nbrgroups; ++g) {
        const classcell& cell = s.cells[g];
        for (uint32_t k = 0; k < cell.nbrlinks; ++k) {
            const classcell& t = next.cells[cell.linkcells[k]];
            if (cell.outlier || t.outlier || cell.linkcounts[k] <= best)
                continue;
            best = cell.linkcounts[k];
            x = (cell.x + pane.CELLW + t.x) / 2;
            y = pane.VirtualY2LocalY((cell.y + t.y + h) / 2);
        }
    }
    return best > 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchhost bench("comparepane_bench");
    const std::string path = argc > 1 ? argv[1] : "../shared/data/bladder-batch.csv";
    if (!readclustering({argv[0], "-p2", "-r4242", "-s"}, path))
        return 1;
    PaneHost host;
    PlainLines lines;
    setgrservices(&lines);
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    host.w4->AllocateWH(kWidth, kHeight);
    selectgrdevice(4);
    winsizewclcmp = kWidth;
    winsizehclcmp = kHeight;

    const uint32_t genes = static_cast<chipinstance*>(currentinstance)->NBROBJ;
    const std::vector<std::vector<uint32_t>> classes = nineclassifications(genes);
    thegraphcomperator = new GraphComperator(int(genes));
    GraphComperator& pane = *thegraphcomperator;
    chipindi& solution = *static_cast<chipindi*>(currentpopulation->indis[0]);
    currentpopulation->bindtomaster(&solution);
    for (uint32_t k = 0; k < 9; ++k) {
        const int slot = pane.AddOneClassification(classes[k].data(), kCompareClusters, genes, 0, "bins", 1, -1,
                                                   nullptr, CLASSNOTEVALUATED, nullptr, nullptr);
        if (slot >= 0)
            pane.slots[slot].evaluate(&solution, 0);
    }
    pane.InitClassif();
    pane.ResizeFrameTo(kWidth, kHeight, 0);
    long links = 0;
    for (int c = 0; c + 1 < pane.nbrclass; ++c)
        for (uint32_t g = 0; g < pane.Column(c).nbrgroups; ++g)
            links += pane.Column(c).cells[g].nbrlinks;
    printf("%u genes, %d classifications of %u clusters and outliers, pane %d x %d\n", genes, int(pane.nbrclass),
           kCompareClusters, kWidth, kHeight);
    printf("links %ld\n", links);

    const auto flushed = [&] { host.w4->FlushBuffer(); };
    const double full = medianms([&] { pane.Redraw(0), flushed(); });
    size_t counts = 0;
    const double layout = medianms([&] { counts = pane.LinkLabels().size(); });
    const uint64_t tries = pane.labeltests;

    // A cell of the middle column dragged to and fro.
    const classstr& middle = pane.Column(4);
    const int cx = middle.cells[0].x + 10, cy = pane.VirtualY2LocalY(middle.cells[0].y) + 10;
    pane.CheckClickOnClassification(cx, cy, &solution);
    int step = 0;
    const auto dragstep = [&] {
        pane.SetSelectedGrpPos(step++ % 2 ? kHeight / 3 : kHeight / 2, 1);
        flushed();
    };
    const double drag = medianms(dragstep);

    pane.lowfit = pane.slider.value = 50.0f;
    const auto t0 = benchclock::now();
    pane.Redraw(0);
    flushed();
    const double filterchange = seconds(t0, benchclock::now()) * 1000.0;
    const double filtereddrag = medianms(dragstep);
    // The links the filter leaves (the drawing skips those it empties).
    long shown = 0;
    for (int c = 0; c + 1 < pane.nbrclass; ++c) {
        const uint32_t* counts = pane.FilteredCounts(c);
        long n = 0;
        for (uint32_t g = 0; g < pane.Column(c).nbrgroups; ++g)
            n += pane.Column(c).cells[g].nbrlinks;
        shown += long(std::count_if(counts, counts + n, [](uint32_t v) { return v > 0; }));
    }
    // At 50 the filter may leave few links (scores run low on noisy data):
    // the same at the median fit of the first column, which hides about half.
    std::vector<float> fits;
    for (uint32_t i = 0; i < pane.Column(0).nbritems; ++i)
        if (pane.Column(0).items[i].fit != CLASSNOFIT)
            fits.push_back(100.0f * pane.Column(0).items[i].fit);
    double mediandrag = -1.0;
    float medianfit = 0.0f;
    if (!fits.empty()) {
        std::nth_element(fits.begin(), fits.begin() + long(fits.size() / 2), fits.end());
        medianfit = fits[fits.size() / 2];
        pane.lowfit = pane.slider.value = medianfit;
        pane.Redraw(0);
        flushed();
        mediandrag = medianms(dragstep);
    }
    pane.lowfit = pane.slider.value = 0.0f;

    // A press on a link's label: the selection cleared first, as the press does.
    pane.CheckClickOnClassification(kWidth - 5, kHeight - 5, &solution);
    int lx = 0, ly = 0;
    double linkhit = -1.0;
    size_t textlength = 0;
    if (strongestlink(pane, lx, ly))
        linkhit = medianms([&] {
            const char* text = pane.CheckClickOnClassification(lx, ly, &solution);
            textlength = text ? std::string(text).size() : 0;
        });

    const BHButton& match = pane.buttons[10];
    const double colours = medianms([&] {
        pane.CheckClickOnClassification(match.x + 5, match.y + 5, &solution);
        flushed();
    });

    const BHButton& sheet = pane.buttons[12];
    pane.CheckClickOnClassification(sheet.x + 5, sheet.y + 5, &solution);
    const double table = medianms([&] { pane.Redraw(0), flushed(); });

    printf("  full paint                  %7.2f ms (median)\n", full);
    printf("  count layout                %7.2f ms (%zu counts drawn, %llu places tried)\n", layout, counts,
           static_cast<unsigned long long>(tries));
    printf("  drag step                   %7.2f ms\n", drag);
    printf("  drag step, filter at 50     %7.2f ms (%ld links left; the filter's change: %.2f ms)\n", filtereddrag,
           shown, filterchange);
    if (mediandrag >= 0.0)
        printf("  drag step, filter at %.2f   %7.2f ms (the median fit)\n", double(medianfit), mediandrag);
    if (linkhit >= 0.0)
        printf("  link hit with its text      %7.3f ms (%zu characters)\n", linkhit, textlength);
    else
        printf("  link hit: no link found\n");
    printf("  Match Colors                %7.2f ms\n", colours);
    printf("  spreadsheet paint           %7.2f ms%s\n", table, pane.spreadsheet ? "" : " (not in spreadsheet mode)");

    setgrservices(nullptr);
    macApp.set(&bench.host);
    delete thegraphcomperator;
    thegraphcomperator = nullptr;
    ga_cleanup();
    return 0;
}
