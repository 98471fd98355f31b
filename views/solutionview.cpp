// The views as the display of the model's solutions.
#include "views/clusterviews.h"
#include "views/solutionview.h"

#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/hooks/displayhooks.h"
#include "views/clusterwindow.h"
#include "views/mixtureview.h"

#include <cmath>
#include <string>

namespace {

// The row of a value in the expert menu's plot of a group.
int pixelrow(float v)
{
    // Truncation works towards zero, so values just either side of 0 share row 100. A value of
    // 0.257 gives 100 + 25 = 125 and -0.257 gives 75.
    const double y = 100.0 + std::trunc(double(v) * 100.0);
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. Infinities end at plus or minus 1e9, and a NaN becomes 1e9, since fmin returns
    // its other argument.
    return int(std::fmax(-1e9, std::fmin(1e9, y)));
}

// Holds no state. Each override except plotgroup forwards to the function of the same name in
// views; the views:: prefix is needed, because the bare name would find the member itself and
// recurse without end.
class ClusterDisplay : public DisplayHooks {
public:
    int graphdisplay(chipindi& x, int n, char flag) override { return views::graphdisplay(x, n, flag); }
    void graphstatusdisplay(chipindi& x, int n) override { views::graphstatusdisplay(x, n); }
    void mixturestatusdisplay(ks2indi& x, int n) override { views::mixturestatusdisplay(x, n); }
    void grsetwinsize(chipindi& x, int width, int height, int device, char fast) override
    {
        views::grsetwinsize(x, width, height, device, fast);
    }
    const char* grmousedn(chipindi& x, int px, int py, int window) override
    {
        return views::grmousedn(x, px, py, window);
    }
    bool grmouseok4drag(chipindi& x, int px, int py, int window) override
    {
        return views::grmouseok4drag(x, px, py, window);
    }
    void grmousedrag(chipindi& x, int x0, int y0, int px, int py, int window) override
    {
        views::grmousedrag(x, x0, y0, px, py, window);
    }
    void grmousedrop(chipindi& x, int x0, int y0, int px, int py, int window) override
    {
        views::grmousedrop(x, x0, y0, px, py, window);
    }
    void grmousewheel(chipindi& x, int px, int py, int window, int delta) override
    {
        views::grmousewheel(x, px, py, window, delta);
    }
    void grkeydn(chipindi& x, char key, char modifiers, int px, int py, int window) override
    {
        views::grkeydn(x, key, modifiers, px, py, window);
    }
    int cmdgrkeydn(chipindi& x, char key, char modifiers, int px, int py) override
    {
        return views::cmdgrkeydn(x, key, modifiers, px, py);
    }
    const char* grmousehint(chipindi& x, int px, int py, int window) override
    {
        return views::grmousehint(x, px, py, window);
    }
    int grpopup(chipindi& x, int px, int py, int window, char** items) override
    {
        return views::grpopup(x, px, py, window, items);
    }
    void grpopupoptcall(chipindi& x, int px, int py, int window, int choice) override
    {
        views::grpopupoptcall(x, px, py, window, choice);
    }
    void spendtime(chipindi& x) override { views::spendtime(x); }
    void plotgroup(const chipindi& x, unsigned g) override
    {
        // A slot number past the table draws nothing; valid slots run from 0 to groupslots - 1.
        if (g >= x.groupslots)
            return;
        const group& grp = x.grouptab[g];
        // Each gene of the group gives one row of short dashes, all laid over each other in the
        // same plot.
        for (uint32_t k = 0; k < grp.grpsize; ++k) {
            setcolor(0);
            const float* v = objdata[grp.slice[k]]->data;
            int left = 10;
            // The step of left sits in the loop header, so a missing value leaves a gap and later
            // measures keep their columns: measure 3 always runs from 25 to 30.
            for (uint32_t j = 0; j < nbrmeasures; ++j, left += 5)
                if (v[j] != MISSINGVALUE) {
                    const int y = pixelrow(v[j]);
                    line(left, y, left + 5, y);
                }
        }
    }
};

// Both objects are handed over by address, so they have static storage and outlive the install
// call.
ClusterDisplay display;
ClusterViews ownviews;

} // namespace

void views::installclusterviews()
{
    // A repeated call sets the same two addresses again.
    setdisplayhooks(&display);
    setviewhooks(&ownviews);
    installwindowobjects();
    installclassmarking();
}
