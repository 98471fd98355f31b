// Pictures of the cluster window's graphs at a size the user chooses: the
// window draws into a temporary image larger than any allowed picture, its
// size globals pretend the picture's size while the graph is drawn, a
// rectangle of the image is saved, and everything is put back.
#include "views/imageexport.h"
#include "engine/report.h"

#include "engine/callbacks.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/clusterframe.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/graphfooter.h"
#include "views/panehooks.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

#include <algorithm>

namespace {

// Window 0's image in every export of it, and the closest-clusters viewer's.
constexpr unsigned kExportWidth = 2050, kExportHeight = 2200;
constexpr unsigned kClosestWidth = 3050, kClosestHeight = 2050;

// The layout globals of window 0, the 3-D view's zoom and shifts and the
// colouring scheme's strip, put back when an export ends; the strip is left
// out of every picture.
struct keptlayout {
    explicit keptlayout(chipindi& x) : x(x), strip(x.colourstrip), schemestrip(schemehooks().SetStripActive(0))
    {
        x.colourstrip = 0;
        if (const chipinstance* ci = x.chipinst())
            dscreen = ci->dscreen, deltax = ci->deltax, deltay = ci->deltay;
    }
    ~keptlayout()
    {
        winsizew = w, winsizeh = h;
        horzframepos = horz, vertframepos = vert;
        x.colourstrip = strip;
        schemehooks().SetStripActive(schemestrip);
        if (chipinstance* ci = x.chipinst())
            ci->dscreen = dscreen, ci->deltax = deltax, ci->deltay = deltay;
    }
    chipindi& x;
    uint8_t strip;
    char schemestrip;
    int16_t w = winsizew, h = winsizeh;
    int32_t horz = horzframepos, vert = vertframepos;
    float dscreen = 0, deltax = 0, deltay = 0;
};

// Lays window 0 out for a profile panel of w x h pixels, draws it and
// saves the panel's rectangle through save.
template <class Save>
int drawprofilepicture(chipindi& x, int w, int h, Save save)
{
    const int H = frameheaderheight();
    keptlayout kept(x);
    w += 7, h += 23;
    // A panel wider than 1991 would start left of the image at 1999: the
    // window grows with it instead.
    winsizew = int16_t(std::max(1999, w + 1));
    vertframepos = h + H;
    horzframepos = winsizew - w;
    selectgrdevice(0);
    views::displayprofilesinmain(x, 0, H, 0);
    repaint();
    return save(horzframepos + 6, H + 1, winsizew - 1, vertframepos - 22);
}

// A scatter view as a square picture: asks its side (the height field is
// disabled), lays window 0 out so that the view is side x side, draws it with
// draw(side, W, Hw), W x Hw being the window's own size, and saves the square.
template <class Draw>
void squarepicture(chipindi& x, Draw draw)
{
    GrOffScreenAlloc(0, kExportWidth, kExportHeight);
    selectgrdevice(0);
    // The width asked for starts at the picture's width in the window.
    int side = std::clamp(int(winsizew) - 2, 100, 2000), height = -1;
    if (getsavegrwinareadata(100, 2000, 100, 2000, &side, &height, nullptr)) {
        const int H = frameheaderheight();
        keptlayout kept(x);
        const int W = winsizew, Hw = winsizeh;
        winsizew = int16_t(side + 2);
        winsizeh = int16_t(side + 21 + H);
        selectgrdevice(0);
        draw(side, W, Hw);
        repaint();
        savegrwinarea(0, 1, H + 1, winsizew - 1, winsizeh - framefooterheight());
    }
    GrOffScreenFree(0);
    selectgrdevice(0);
}

} // namespace

void views::publish2D(chipindi& self)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    squarepicture(self, [&](int, int, int) { display2Dgroup(self, ci->selectx, ci->selecty, 0); });
    // The 2-D view placed the bar's buttons for the picture's height.
    if (gfooter)
        gfooter->PaintAll(&self);
}

void views::publish3DorHtml(chipindi& self)
{
    if (publishhooks().page3d(self) == 1)
        publish3D(self);
}

void views::publish3D(chipindi& self)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    squarepicture(self, [&](int side, int W, int Hw) {
        // Zoom and shifts grow with the picture, so that it shows what the window shows.
        const int down = Hw - 20 - frameheaderheight();
        if (W > 0) {
            ci->dscreen *= float(side) / float(W);
            ci->deltax *= float(side) / float(W);
        }
        if (down > 0)
            ci->deltay *= float(side) / float(down);
        display3Dgroup(self, ci->selectx, ci->selecty, ci->selectz, 0, 0, nullptr, 0);
    });
}

void views::publishcurves(chipindi& self)
{
    GrOffScreenAlloc(0, kExportWidth, kExportHeight);
    selectgrdevice(0);
    int w = 600, h = 400;
    if (getsavegrwinareadata(100, 2000, 100, 2000, &w, &h, nullptr))
        drawprofilepicture(self, w, h, [](int x1, int y1, int x2, int y2) {
            return savegrwinarea(0, x1, y1, x2, y2);
        });
    GrOffScreenFree(0);
    selectgrdevice(0);
}

void views::publishcurveshtml(chipindi& self, const char* file, int width, int height, int quality)
{
    GrOffScreenAlloc(0, kExportWidth, kExportHeight);
    drawprofilepicture(self, width, height, [&](int x1, int y1, int x2, int y2) {
        return savegrwinarea2jpeg(0, x1, y1, x2, y2, file, quality);
    });
    GrOffScreenFree(0);
    selectgrdevice(0);
}

void views::publishclosest(chipindi& self)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    GrOffScreenAlloc(1, kClosestWidth, kClosestHeight);
    selectgrdevice(1);
    int w = 600, h = 400;
    const bool confirmed = getsavegrwinareadata(100, 3000, 100, 2000, &w, &h, nullptr);
    if (confirmed) {
        const int16_t keptw = winsizewclo, kepth = winsizehclo;
        winsizewclo = int16_t(w), winsizehclo = int16_t(h);
        ci->resetclosest = 1;
        displayclosestgroup(self, 0);
        savegrwinarea(1, 1, 23, w - 1, h - 21);
        winsizewclo = keptw, winsizehclo = kepth;
    }
    GrOffScreenFree(1);
    if (confirmed) {
        // The viewer's own image again, laid out for its own size.
        ci->resetclosest = 1;
        displayclosestgroup(self, 0);
    }
}

void saveheatmapimage(chipindi* x)
{
    if (!x)
        return;
    publishhooks().heatmap(*x);
}
