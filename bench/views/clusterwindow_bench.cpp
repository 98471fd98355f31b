// Redraws of the cluster window in its heat-map mode, 1000 x 800 offscreen,
// for the bundled sample clustered with k = 10 and a generated 20,000 genes
// x 100 experiments set with k = 20. Prints per set the median milliseconds
// of a full redraw, the same with every profile drawn, the preview drawn
// while a separator is dragged, and a full redraw scrolled to the middle of
// the heat map.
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
    grselgrpsize = 0;
    grgroupshown = nullptr;
    views::resizeframeto(x, 1000, 800);
    if (scrollbarleft)
        scrollbarleft->SetViewSize(int(26 * (x.nbrgroups + 1) + x.nbrobj * ci.heatrowheight + 10));
    x.graphdisplay(0, 0);

    ci.drawallgenes = 0;
    const double full = medianms([&] { x.graphdisplay(0, 0); });
    ci.drawallgenes = 1;
    const double all = medianms([&] { x.graphdisplay(0, 0); });
    ci.drawallgenes = 0;
    const double preview = medianms([&] { views::displaycurvesgroup(x, 1); });
    int top = 0, offset = 0, height = 0;
    if (scrollbarleft) {
        scrollbarleft->SetThValue(float(scrollbarleft->extent / 2));
        scrollbarleft->GetViewProperties(&top, &offset, &height);
    }
    const double middle = medianms([&] { x.graphdisplay(0, 0); });

    printf("%s: %u genes x %u experiments, k = %u, shown cluster %u genes\n", label, x.nbrobj, nbrmeasures, k,
           grgroupshown ? grgroupshown->grpsize : 0);
    printf("  full redraw                 %7.2f ms (median)\n", full);
    printf("  every profile drawn         %7.2f ms\n", all);
    printf("  separator-drag preview      %7.2f ms\n", preview);
    printf("  scrolled to the middle      %7.2f ms (offset %d)\n", middle, offset);
    fflush(stdout);
    endviewsrun();
}

}  // namespace

int main(int, char** argv) { return viewsbenchmain("kv-clusterwindow-bench", argv, run); }
