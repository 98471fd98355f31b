// The heat-map publisher on a clustered data set (k-means, K 10, fixed
// seed) at its default settings: the picture size, the ms of CalcViewSize,
// of a preview paint (500 x 514) at the top, middle and bottom in normal and
// fast mode, of rendering the clipped picture (written to OUT.png when
// given) and of the barycentre graph's build and paint; then the same file
// in the class-marker analysis (classes from the names, the filter open):
// the seconds of the Master data set written as the save dialog writes it
// ("Save normalized data" off, "Include rejected genes" on), median of 5.
//   heatmap_publish_bench DATA.csv [OUT.png]
#include "viewsbench.h"

#include "bench/classmarker/openfilter.h"
#include "classmarker/ks3instance.h"
#include "model/data/dataset.h"
#include "publish/choosecmsave.h"
#include "publish/choosesave.h"
#include "views/classmarking/maincontrol.h"
#include "engine/population.h"
#include "graphics/clipscope.h"
#include "model/distance/chipindi.h"
#include "publish/barycentre.h"
#include "publish/heatmappublish.h"
#include "views/drawhelp.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

double onceims(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: heatmap_publish_bench DATA.csv [OUT.png]\n");
        return 2;
    }
    benchhost bench("kv-heatmap-publish-bench");
    views::installclusterviews();
    ViewsHost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    host.SetMainTask();
    host.window->AllocateWH(1000, 800);
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    if (!readclustering({exe, "-p8", "-r4242", "-s"}, argv[1]))
        return 1;
    nbrofkmeans = 10;
    currentpopulation->initpopulation();
    chipindi& x = *static_cast<chipindi*>(currentpopulation->bestcopy);
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        x.infoat(p).visible = 1;
    selectgrdevice(0);
    {
        KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &x);
        const double calc = medianms([&] { d.view.CalcViewSize(); });
        printf("picture %d x %d\n", d.view.totalwidth, d.view.totalheight);
        printf("  CalcViewSize                %8.3f ms (median)\n", calc);
        const int w = 500, h = 514, H = d.view.totalheight;
        const struct {
            const char* where;
            int y;
        } at[] = {{"top", 0}, {"middle", H / 2}, {"bottom", std::max(0, H - h)}};
        for (const auto& a : at)
            for (char fast : {char(0), char(1)}) {
                const double ms = medianms([&] {
                    ClipScope clip(10, 10, 10 + w, 10 + h);
                    views::fillbar(10, 10, 10 + w, 10 + h, 0xFFFFFF);
                    d.view.PaintComponent(10, 10, w, h, 0, a.y, fast);
                });
                printf("  preview at the %-6s %-6s %8.3f ms\n", a.where, fast ? "fast" : "normal", ms);
            }
        const int rw = std::min(d.view.totalwidth, 2000), rh = std::min(d.view.totalheight, 8000);
        GrOffScreenAlloc(0, unsigned(rw), unsigned(rh));
        const double render = onceims([&] {
            ClipScope clip(0, 0, rw, rh);
            views::fillbar(0, 0, rw, rh, 0xFFFFFF);
            d.view.PaintComponent(0, 0, rw, rh, 0, 0, 0);
        });
        printf("  render %d x %d            %8.3f ms\n", rw, rh, render);
        if (argc > 2 && savegrwinarea2jpeg)
            savegrwinarea2jpeg(0, 0, 0, rw, rh, argv[2], 100);
        GrOffScreenFree(0);
    }
    {
        BaryGraph b("Barycenter graph", 800, 800);
        const double build = medianms([&] { b.CreateGraphFromIndi(&x); }, 5);
        host.window->AllocateWH(800, 800);
        const double paint = medianms([&] { b.PaintGraph(0); }, 5);
        printf("barycentre graph: build %8.3f ms, paint %8.3f ms\n", build, paint);
    }
    fflush(stdout);
    endviewsrun();
    freedataset();
    {
        classmarker = 1;
        openfilter();
        ks3instance inst;
        if (!inst.readcsvdata(argv[1], nullptr, 0)) {
            fprintf(stderr, "cannot read %s in the class-marker analysis\n", argv[1]);
            return 1;
        }
        openfilter();  // the reader has read the parameter file
        if (!inst.applydatafilter() || !inst.makeclasstables()) {
            fprintf(stderr, "cannot filter %s\n", argv[1]);
            return 1;
        }
        host.window->AllocateWH(1000, 800);
        maincontrol = new BHMainControl(0, 10, 0, 0, 1000, 800, &inst, nullptr);
        Display3& master = *maincontrol->displays[0];
        master.ExtractClassInfo(att2class);
        const std::string out = (bench.dir / "master.csv").string();
        const masterdatasetoptions o{false, false, true};
        uint32_t rows = 0;
        const double ms = medianms(
            [&] {
                std::string text;
                rows = masterdatasettext(master, masterexperiments(master, o.enabledonly), o, text);
                writewhole(out, text);
            },
            5);
        printf("data set: %d rows, %.3f s\n", int(rows), ms / 1000.0);
        delete maincontrol;
        maincontrol = nullptr;
        inst.freeinstance();
        classmarker = 0;
    }
    fflush(stdout);
    macApp.set(&bench.host);
    deleteapplication();
    return 0;
}
