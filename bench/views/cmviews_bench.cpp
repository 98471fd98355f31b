// The class-marking window's views on a real data set (the bladder set by
// default, or the file named on the command line) read with the filter
// open, in a 1000 x 800 graph window:
//   refilter       the thresholds' Apply: filter, experiments without
//                  variance, gene count, gene table and filter view redrawn;
//   reorder apply  every row of every gene and the working matrix rebuilt;
//   export         the filtered Master data written to a temporary file;
//   curves         the largest sub-group of a result tab with the data's
//                  markers, drawn in full and in plain lines.
// Each figure is the median of 9 runs after one warm-up, the window's
// command buffer replayed into its image after each run.
#include "bench/classmarker/openfilter.h"
#include "bench/model/benchhost.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "model/instance/chipcore.h"
#include "views/classmarking/display3.h"
#include "views/classmarking/maincontrol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct BenchHost : ShellHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

SecWin* shown = nullptr;

template <class Work>
double median(Work work)
{
    work();
    shown->FlushBuffer();
    std::vector<double> t;
    for (int i = 0; i < 9; ++i) {
        const auto a = std::chrono::steady_clock::now();
        work();
        shown->FlushBuffer();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

std::string exportpath;
char answerpath(std::string& path, const char*)
{
    path = exportpath;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    benchhost env("cmviews_bench");
    BenchHost host;
    macApp.set(&host);
    host.window->AllocateWH(1000, 800);
    shown = host.window.get();
    selectgrdevice(0);
    const std::string path = argc > 1 ? argv[1] : "/work/shared/data/bladder-batch.csv";
    classmarker = 1;
    openfilter();
    auto* inst = new ks3instance;
    if (!inst->readcsvdata(path.c_str(), nullptr, 0)) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    openfilter();  // the reader has read the parameter file
    if (!inst->applydatafilter() || !inst->makeclasstables()) {
        fprintf(stderr, "cannot filter %s\n", path.c_str());
        return 1;
    }
    printf("%s: %u genes x %u experiments, %u classes\n", path.c_str(), inst->objcount(), nbrmeasures, nbrclasses);
    maincontrol = new BHMainControl(0, 10, 0, 0, 1000, 800, inst, nullptr);
    Display3& m = *maincontrol->displays[0];
    m.ExtractClassInfo(att2class);
    m.CorrectMayBeUsedSample();
    m.CountValidGenes();
    m.SetDispMode(PageView::Filter, 0);
    m.SetGeneSelection(0, 0);

    const double refilter = median([&] { m.Refilter(); });
    printf("refilter %.1f ms\n", refilter);

    // Each run turns the classes one place and swaps two experiments of the first.
    const double reorder = median([&] {
        for (int32_t k = 0; k < m.nbrclass; ++k)
            m.classorder[k] = (k + 1) % m.nbrclass;
        if (m.begclass[1] - m.begclass[0] > 1)
            m.sampleorder[0] = 1, m.sampleorder[1] = 0;
        m.ApplyReorder();
    });
    printf("reorder apply %.1f ms\n", reorder);

    exportpath = (env.dir / "cmviews_bench_export.csv").string();
    const auto keptfname2write = fname2write;
    setfname2writefunc(&answerpath);
    const double exported = median([&] { m.GenerateData4Clustering(); });
    printf("export %.1f ms (%u genes)\n", exported, unsigned(m.validgenes));
    std::filesystem::remove(exportpath);
    setfname2writefunc(keptfname2write);

    // A result tab with the data's own markers.
    ks3indi indi;
    cmdtatype reduced;
    markertype* list = nullptr;
    const uint32_t n = indi.getmarkers(instcmdta, &reduced, &list, nbrclasses, att2class, nullptr, nullptr);
    freemarkers(markers, nbrmarkers);
    markers = list;
    nbrmarkers = n;
    maincontrol->ChangeTab(0);
    m.SetDispMode(PageView::Heat, 0);
    Display3& r = *maincontrol->displays[1];
    r.CopyHeader(&m);
    r.PrepareDisplay();
    std::vector<uint8_t> tags(nbrmeasures, 1);
    r.PutCrossValidation(tags.data(), nullptr, nullptr, 2, 1.0, 1, markersperclass, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0,
                         0);
    maincontrol->ChangeTab(1);
    r.SetDispMode(PageView::Curves, 0);
    // The table lowered to the frame's limit: the plot as tall as the page lets it be.
    r.vframepos1 = r.frameh;
    r.CheckFrame();
    r.ResetComponents();
    int32_t rows = 0;
    for (int32_t g = 0; g < r.nbrclassifs; ++g)
        for (int32_t s = 0; s < r.clagrp[g].nbrsubgroups; ++s) {
            const cmsubgroup& sub = r.clagrp[g].subgroups[s];
            if (sub.last - sub.first + 1 > rows)
                rows = sub.last - sub.first + 1, r.curshownclagrp = g, r.curshownsubgroup = s;
        }
    const double full = median([&] { r.DisplayCurves(0); });
    const double plain = median([&] { r.DisplayCurves(1); });
    printf("curves full %.2f ms, plain %.2f ms\n", full, plain);
    printf("  (%u markers, largest sub-group %d rows, plot %d pixels high)\n", n, int(rows),
           r.CurvesBottom() - r.CurvesTop());

    delete maincontrol;
    maincontrol = nullptr;
    delete inst;
    macApp.set(nullptr);
    return 0;
}
