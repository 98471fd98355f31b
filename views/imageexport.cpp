// Pictures of the cluster window's graphs at a size the user chooses: the
// window draws into a temporary image larger than any allowed picture, its
// size globals pretend the picture's size while the graph is drawn, a
// rectangle of the image is saved, and everything is put back.
#include "engine/callbacks.h"
#include "model/chipindi.h"
#include "model/clusterwindow.h"
#include "views/clusterframe.h"

#include <algorithm>

namespace {

// Window 0's image in every export of it.
constexpr unsigned kExportWidth = 2050, kExportHeight = 2200;

// The layout globals an export changes, put back when it ends.
struct keptlayout {
    int16_t w = winsizew, h = winsizeh;
    int32_t horz = horzframepos, vert = vertframepos;
    ~keptlayout()
    {
        winsizew = w, winsizeh = h;
        horzframepos = horz, vertframepos = vert;
    }
};

// Lays window 0 out for a profile panel of w x h pixels, draws it and
// saves the panel's rectangle through save.
template <class Save>
int drawprofilepicture(chipindi& x, int w, int h, Save save)
{
    const int H = frameheaderheight();
    keptlayout kept;
    w += 7, h += 23;
    // A panel wider than 1991 would start left of the image at 1999: the
    // window grows with it instead.
    winsizew = int16_t(std::max(1999, w + 1));
    vertframepos = h + H;
    horzframepos = winsizew - w;
    selectgrdevice(0);
    x.displayprofilesinmain(0, H, 0);
    repaint();
    return save(horzframepos + 6, H + 1, winsizew - 1, vertframepos - 22);
}

} // namespace

void chipindi::publishcurves()
{
    GrOffScreenAlloc(0, kExportWidth, kExportHeight);
    selectgrdevice(0);
    int w = 600, h = 400;
    if (getsavegrwinareadata(100, 2000, 100, 2000, &w, &h, nullptr))
        drawprofilepicture(*this, w, h, [](int x1, int y1, int x2, int y2) {
            return savegrwinarea(0, x1, y1, x2, y2);
        });
    GrOffScreenFree(0);
    selectgrdevice(0);
}

void chipindi::publishcurveshtml(const char* file, int width, int height, int quality)
{
    GrOffScreenAlloc(0, kExportWidth, kExportHeight);
    drawprofilepicture(*this, width, height, [&](int x1, int y1, int x2, int y2) {
        return savegrwinarea2jpeg(0, x1, y1, x2, y2, file, quality);
    });
    GrOffScreenFree(0);
    selectgrdevice(0);
}
