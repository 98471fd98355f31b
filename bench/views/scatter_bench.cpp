// Redraws of the cluster window's scatter views, 1000 x 800 offscreen, for
// the bundled sample clustered with k = 10 and a generated 20,000 genes x
// 100 experiments set with k = 20. Prints per set the median milliseconds of
// a 3-D redraw with points, a fast step (one drag frame), a redraw with
// hulls (the first computes them, the others reuse them) and a 2-D redraw.
#include "viewsbench.h"

#include "engine/callbacks.h"
#include "engine/population.h"
#include "model/distance/chipindi.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

namespace {

void run(const char* label, const std::string& path, uint32_t k, const std::string& exe)
{
    if (!readclustering({exe, "-p8", "-r4242", "-s"}, path))
        return;
    nbrofkmeans = k;
    population* pop = currentpopulation;
    pop->initpopulation();
    chipindi& x = *static_cast<chipindi*>(pop->bestcopy);
    chipinstance& ci = *static_cast<chipinstance*>(currentinstance);
    selectgrdevice(0);
    views::resizeframeto(x, 1000, 800);
    grindishown = &x;
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        x.infoat(p).visible = 1;
    ci.mode2d = DISPLAY3D;
    ci.showpoints = 1, ci.showunass = 1, ci.showcenters = 1, ci.showlines = 0, ci.showhulls = 0;
    ci.showpca = 0;
    ci.teta1 = 3.0f, ci.teta2 = 0.4f, ci.dscreen = 600.0f, ci.perspec = 1.0f;
    const short sx = 0, sy = 1, sz = 2;

    const double points = medianms([&] { views::display3Dgroup(x, sx, sy, sz, 0, 0, nullptr, 0); });
    ci.showhulls = 1;
    resethull3D();
    const auto h0 = benchclock::now();
    views::display3Dgroup(x, sx, sy, sz, 0, 0, nullptr, 0);
    const double hullsfirst = seconds(h0, benchclock::now()) * 1000.0;
    const double hulls = medianms([&] { views::display3Dgroup(x, sx, sy, sz, 0, 0, nullptr, 0); });
    ci.showhulls = 0;
    const double fast = medianms([&] {
        ci.teta2 += 0.01f;
        views::display3Dgroup(x, sx, sy, sz, 1, 0, nullptr, 0);
    });
    ci.mode2d = DISPLAY2D;
    const double flat = medianms([&] { views::display2Dgroup(x, sx, sy, 0); });

    printf("%s: %u genes x %u experiments, k = %u\n", label, x.nbrobj, nbrmeasures, k);
    printf("  3-D redraw with points      %7.2f ms (median)\n", points);
    printf("  3-D fast step (drag)        %7.2f ms\n", fast);
    printf("  3-D with hulls: computed    %7.2f ms, then cached %7.2f ms\n", hullsfirst, hulls);
    printf("  2-D redraw                  %7.2f ms\n", flat);
    fflush(stdout);
    endviewsrun();
}

}  // namespace

int main(int, char** argv) { return viewsbenchmain("kv-scatter-bench", argv, run); }
