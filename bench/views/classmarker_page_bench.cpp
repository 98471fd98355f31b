// Redraw of the class-marking window's heat map (DisplayHeat1) on a
// generated 20,000 genes x 72 samples set in 4 classes, in a 1000 x 800
// graph window: the Master at cell heights 1 and 12, and a result page of
// 500 markers at the default cell size, full and quick. Then the Master's
// gene filter table, on the data set named on the command line (read and
// filtered as the program does) or else on the generated set: its copy
// text, and one paint of the table in an 800 x 600 window. Each figure is
// the median of 21 runs (after one warm-up), the window's command buffer
// replayed into its image after each drawing.
#include "bench/model/benchhost.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "engine/bhstring.h"
#include "model/instance/chipcore.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kGenes = 20000, kSamples = 72, kClasses = 4, kMarkers = 500;
constexpr int kWidth = 1000, kHeight = 800;

struct BenchHost : ShellHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

template <class Draw>
double median(Draw draw)
{
    draw();
    std::vector<double> t;
    for (int i = 0; i < 21; ++i) {
        const auto a = std::chrono::steady_clock::now();
        draw();
        repaint();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The Master's gene filter table over the loaded data set: its copy text
// and a paint at 800 x 600.
void genetable(BenchHost& host, ks3instance* inst)
{
    delete maincontrol;
    host.window->AllocateWH(800, 600);
    selectgrdevice(0);
    maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, inst, nullptr);
    Display3& m = *maincontrol->displays[0];
    m.ExtractClassInfo(att2class);
    BHKSGeneTable& t = *m.genestable;
    uint32_t bytes = 0;
    const double copy = median([&] {
        BHString text;
        t.CopyText(text);
        bytes = uint32_t(text.length());
    });
    t.SetSimpleSelection(3);
    const double page = median([&] { t.Paint(); });
    printf("gene table copy %.2f ms (%u genes)\n", copy, unsigned(m.GetInstNBROBJ()));
    printf("gene table page %.2f ms\n", page);
    printf("  (%u bytes of text; table at y %d, %d x %d)\n", bytes, t.y, t.w, t.h);
}

} // namespace

int main(int argc, char** argv)
{
    benchhost env("classmarker_page_bench");
    BenchHost host;
    macApp.set(&host);
    host.window->AllocateWH(kWidth, kHeight);
    selectgrdevice(0);
    for (int i = 0; i < 15; ++i)
        genexpcolor[i] = genexpcolordown[i] = uint32_t(i * 0x111111);

    if (!allocdataset())
        return 1;
    nbrmeasures = kSamples;
    std::mt19937 rng(11);
    std::normal_distribution<float> value(0.0f, 1.0f);
    for (uint32_t s = 0; s < kSamples; ++s) {
        const uint32_t k = s * kClasses / kSamples;
        att2class[s] = k;
        attribname[s] = kv_strdup(("K" + std::to_string(k) + "|S" + std::to_string(s)).c_str());
        maybeused[s] = 1;
    }
    nbrclasses = kClasses;
    for (uint32_t k = 0; k < kClasses; ++k) {
        theclasses[k].name = kv_strdup(("K" + std::to_string(k)).c_str());
        theclasses[k].nbrsamples = kSamples / kClasses;
    }
    for (uint32_t g = 0; g < kGenes; ++g) {
        genexptype* x = newgenexp();
        x->name = kv_strdup(("G" + std::to_string(g)).c_str());
        x->description = kv_strdup("generated");
        x->cmrowdata = static_cast<float*>(malloc(sizeof(float) * kSamples));
        for (uint32_t s = 0; s < kSamples; ++s)
            x->cmrowdata[s] = value(rng) * 0.3f;
        x->filterreason = g % 50 == 0 ? 1 : 0;
        putgenexp(g, x);
    }
    auto* inst = new ks3instance;
    inst->setobjcount(kGenes);
    inst->heatmaxvalue = 8.0f;
    maincontrol = new BHMainControl(0, 10, 0, 0, kWidth, kHeight, inst, nullptr);
    Display3& m = *maincontrol->displays[0];
    m.ExtractClassInfo(att2class);

    m.heatsizey = 1;
    m.SetViewHeight();
    const double full1 = median([&] { m.DisplayHeat1(0); });
    const double quick1 = median([&] { m.DisplayHeat1(1); });
    m.heatsizey = 12;
    m.SetViewHeight();
    const double full12 = median([&] { m.DisplayHeat1(0); });

    markers = new markertype[kMarkers];
    nbrmarkers = kMarkers;
    for (uint32_t i = 0; i < kMarkers; ++i) {
        markers[i].thegene = i * 37 % kGenes;
        markers[i].classes[0] = int32_t(i % kClasses);
        markers[i].classes[1] = i % 7 == 0 ? int32_t((i + 1) % kClasses) : -1;
        markers[i].signoise = 1.0 + double(i % 13) / 10.0;
    }
    Display3& r = *maincontrol->displays[1];
    r.CopyHeader(&m);
    r.PrepareDisplay();
    std::vector<uint8_t> tags(kSamples, 1);
    r.PutCrossValidation(tags.data(), nullptr, nullptr, 2, 1.0, 1, 20, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    const double fullr = median([&] { r.DisplayHeat1(0); });
    const double quickr = median([&] { r.DisplayHeat1(1); });

    printf("master heatsizey 1: full %.2f ms, quick %.2f ms\n", full1, quick1);
    printf("master heatsizey 12: full %.2f ms\n", full12);
    printf("result 500 markers: full %.2f ms, quick %.2f ms\n", fullr, quickr);
    int status = 0;
    if (argc > 1) {
        delete maincontrol;
        maincontrol = nullptr;
        classmarker = 1;
        auto* read = new ks3instance;
        if (read->readcsvdata(argv[1], nullptr, 0) && read->applydatafilter() && read->makeclasstables()) {
            printf("%s:\n", argv[1]);
            genetable(host, read);
        } else {
            fprintf(stderr, "cannot read %s\n", argv[1]);
            status = 1;
        }
        delete maincontrol;
        maincontrol = nullptr;
        delete read;
    } else {
        printf("generated set:\n");
        genetable(host, inst);
    }
    delete maincontrol;
    maincontrol = nullptr;
    macApp.set(nullptr);
    return status;
}
