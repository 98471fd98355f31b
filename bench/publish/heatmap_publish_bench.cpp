// The heat-map publisher on a clustered data set (k-means, K 10, fixed
// seed) at its default settings: the picture size, the ms of CalcViewSize,
// of a preview paint (500 x 514) at the top, middle and bottom in normal and
// fast mode, of rendering the clipped picture (written to OUT.png when
// given) and of the barycentre graph's build and paint.
//   heatmap_publish_bench DATA.csv [OUT.png]
#include "viewsbench.h"

#include "engine/population.h"
#include "graphics/clipscope.h"
#include "model/distance/chipindi.h"
#include "publish/barycentre.h"
#include "publish/heatmappublish.h"
#include "views/drawhelp.h"

#include <chrono>
#include <cstdio>
#include <functional>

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
    macApp = &host;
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
    macApp = &bench.host;
    deleteapplication();
    return 0;
}
