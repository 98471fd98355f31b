// The 3-D view of the class-marking window's result tabs: the data set
// (default the bundled sample) is read and filtered as the program does,
// cross-validated from the window with the default settings and with 200
// markers per class (the PCA's limited path), and for each result tab the
// preparation with the PCA, full redraws without and with hulls (the first
// computing them, then cached), an opaque drag step and the scene text are
// timed at 800 x 600; then a 2000-pixel picture (drawing only). Each figure
// is the median of 21 runs after one warm-up, the window's command buffer
// replayed into its image after each drawing.
#include "bench/model/benchhost.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "graphics/hull3d.h"
#include "views/classmarking/display3.h"
#include "views/classmarking/maincontrol.h"
#include "views/solutionview.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct BenchHost : ShellHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

SecWin* window = nullptr;
// The drawing replayed into the window's image, as a repaint does.
void flush()
{
    if (window)
        window->FlushBuffer();
}

template <class Step>
double median(Step step)
{
    step();
    std::vector<double> t;
    for (int i = 0; i < 21; ++i) {
        const auto a = std::chrono::steady_clock::now();
        step();
        flush();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

ks3instance* running = nullptr;
void runjob(char, int job, void* data)
{
    running->threadcall(job, data);
    running->threadcallend(job, data);
}

void measure(Display3& r, int tab)
{
    r.framew = 800;
    r.frameh = 600;
    r.vframepos1 = 560;
    r.SetDispMode(PageView::Space3D, 0);
    const double prepare = median([&] { r.Prepare3dDisplay(); });
    r.hullsstate = 0;
    const double plain = median([&] { r.DisplayHeat13D(0); });
    r.hullsstate = 1;
    std::vector<double> first;
    for (int i = 0; i < 21; ++i) {
        r.hull3d->ResetOk();
        const auto a = std::chrono::steady_clock::now();
        r.DisplayHeat13D(0);
        flush();
        first.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(first.begin(), first.end());
    const double cached = median([&] { r.DisplayHeat13D(0); });
    float angle = 0;
    const double drag = median([&] {
        r.teta2 = angle += 0.01f;
        r.DisplayHeat13D(1);
    });
    const double scene = median([&] {
        BHString t;
        r.DisplayHeat13D(0, 1, &t, 1);
    });
    printf("3d tab %d: %d markers, %d pca rows, prepare %.2f ms, redraw %.2f ms, hulls first %.2f ms, cached %.2f ms, "
           "drag %.2f ms, scene %.2f ms\n",
           tab, int(r.nbrmarks), int(r.pcanbrmarks), prepare, plain, first[first.size() / 2], cached, drag, scene);
}

} // namespace

int main(int argc, char** argv)
{
    benchhost env("cm3d_bench");
    views::installclusterviews();
    BenchHost host;
    macApp.set(&host);
    window = host.window.get();
    host.window->AllocateWH(800, 600);
    selectgrdevice(0);
    classmarker = 1;
    const std::string path = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    auto* inst = new ks3instance;
    const bool read = inst->readcsvdata(path.c_str(), nullptr, 0);
    // The sample is centred near zero: no logarithm, no thresholds.
    cmlogfirst = 0;
    valceiling = 1e6f;
    valfloor = -1e6f;
    valmindiff = 0;
    valminratio = 0;
    if (!read || !inst->applydatafilter() || !inst->makeclasstables()) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    instcmdta = new cmdtatype;
    if (instcmdta->getdata(inst) != 1) {
        fprintf(stderr, "no class-marker data in %s\n", path.c_str());
        return 1;
    }
    running = inst;
    setrunthreadcallfunc(&runjob);
    ks3indi indi;
    maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, inst, nullptr);
    Display3& m = *maincontrol->displays[0];
    m.cmindi = &indi;
    m.ExtractClassInfo(att2class);
    m.CorrectMayBeUsedSample();
    printf("%s:\n", path.c_str());
    const uint32_t defaults = markersperclass;
    for (uint32_t perclass : {defaults, 200u}) {
        markersperclass = perclass;
        const int before = maincontrol->curnbroftab;
        m.ProcessKeyDown('C', 0, 0, 0);
        if (maincontrol->curnbroftab == before) {
            fprintf(stderr, "the cross-validation opened no tab (%d valid genes, can compute %d)\n", int(m.validgenes), int(m.cancompute));
            return 1;
        }
        measure(*maincontrol->displays[maincontrol->curnbroftab - 1], maincontrol->curnbroftab - 1);
    }
    // A 2000-pixel picture: the drawing only.
    Display3& r = *maincontrol->displays[maincontrol->curnbroftab - 1];
    host.window->AllocateWH(2050, 2000);
    selectgrdevice(0);
    const float d = r.dscreen;
    r.framew = 2000;
    r.vframepos1 = 148 + int(2.5f * float(560 - 148));
    r.dscreen = d * 2.5f;
    maincontrol->exporting = true;
    const double picture = median([&] { r.DisplayHeat13D(0); });
    maincontrol->exporting = false;
    printf("3d picture 2000 px %.1f ms\n", picture);
    markersperclass = defaults;
    delete maincontrol;
    maincontrol = nullptr;
    macApp.set(nullptr);
    return 0;
}
