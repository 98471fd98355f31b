// Pictures of a page's views: the heat map, the profile curves and the 3-D
// view drawn again into an off-screen image of window 0 at full size and
// saved through the image-save hook. The page's geometry is changed for the
// drawing and put back, whatever the user answers.
#include "views/classmarking/display3.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "graphics/hull3d.h"
#include "graphics/scrollbar.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterpanes.h"

#include <cstring>
#include <vector>

namespace {

const char* const kImgSaveHelp = "HowTo/HowToSaveImagesMac.htm";
// Limits in pixels for the heat-map and curve pictures. A page beyond either one is clipped once
// the user agrees: 2500 by 900 is saved as 2000 by 900.
constexpr int kMaxPictureWidth = 2000, kMaxPictureHeight = 8109;

// Does nothing without a main control. The flag stays set until cleared, so each drawing that sets
// it must be followed by a call with false.
void setexporting(bool on)
{
    if (maincontrol)
        maincontrol->exporting = on;
}

// What an export changes of a page, put back by restore().
struct pagegeometry {
    // The page is held by reference and there is no restoring destructor, so every way out of an
    // export has to call restore() itself.
    Display3& p;
    int framew, frameh, vframepos1;
    float vthumb, hthumb;
    char vvisible, hvisible;
    explicit pagegeometry(Display3& page)
        : p(page), framew(page.framew), frameh(page.frameh), vframepos1(page.vframepos1),
          vthumb(page.vscroll->thumbpos), hthumb(page.hscroll->thumbpos), vvisible(page.vscroll->visible),
          hvisible(page.hscroll->visible)
    {
    }
    void restore()
    {
        p.framew = framew, p.frameh = frameh, p.vframepos1 = vframepos1;
        // The components are reset from the restored frame first; scrollbar visibility and thumbs
        // are written afterwards so that the saved values have the last word, and CalcPosition
        // then works from all of them.
        p.ResetComponents();
        p.vscroll->visible = vvisible, p.hscroll->visible = hvisible;
        p.vscroll->thumbpos = vthumb, p.hscroll->thumbpos = hthumb;
        p.CalcPosition();
    }
};

}  // namespace

// Returns 0 only when the user declines the clipping. The outcome of the save call itself is not
// looked at.
int Display3::SaveResultHeatMap()
{
    pagegeometry saved(*this);
    const int h = SetViewHeight();
    framew = SetViewWidth();
    frameh = h + vframepos0 + 1;
    cwritef(loglevel::note, "Picture [%d,%d]\n", framew, frameh);
    const int uncut = frameh;
    const bool cut = framew > kMaxPictureWidth || frameh > kMaxPictureHeight;
    framew = std::min(framew, kMaxPictureWidth);
    frameh = std::min(frameh, kMaxPictureHeight);
    // Asked before the off-screen image is allocated, so a refusal has only the geometry to put
    // back.
    if (cut && !yesno(0, "Bitmap size exceeds maximum bounds,\ncliping will occur.\n\nContinue anyway ?")) {
        saved.restore();
        return 0;
    }
    // The body is laid out at its uncut height and the image does the clipping: with 9000 rows of
    // pixels frameh is 8109 but vframepos1 stays 9000.
    vframepos1 = uncut;
    GrOffScreenAlloc(0, unsigned(framew + 50), unsigned(frameh + 50));
    selectgrdevice(0);
    vscroll->visible = hscroll->visible = 0;
    vscroll->SetPosition(framew, vframepos0 + 5, framew + 16, vframepos1);
    // With both thumbs at zero the drawing starts at the first row and column, wherever the user
    // had scrolled to.
    vscroll->SetThValue(0);
    hscroll->SetThValue(0);
    cwritef(0x017F7F00, "Preparing heat map.......\n");
    setexporting(true);
    CalcPosition();
    DisplayHeat1(0);
    DisplayHeat0(-1, -1);
    savegrwinarea(0, 0, 109, framew, frameh);
    setexporting(false);
    GrOffScreenFree(0);
    saved.restore();
    return 1;
}

int Display3::SaveResultCurves()
{
    pagegeometry saved(*this);
    framew = SetViewWidth();
    // The height is fixed here because the user picks the curves' height only in the dialog below.
    GrOffScreenAlloc(0, unsigned(framew + 50), 8050);
    selectgrdevice(0);
    hscroll->visible = 0;
    hscroll->SetThValue(0);
    cwritef(0x017F7F00, "Preparing curves.......\n");
    int w = -1, h = 300, result = 1;
    if (getsavegrwinareadata(framew, framew, 100, 2000, &w, &h, kImgSaveHelp)) {
        // The 229 matches the save call: it runs from 109 to vframepos1 - 120, which is h + 109.
        // For h = 300, vframepos1 is 529 and rows 109 to 409 are saved, exactly 300.
        frameh = vframepos1 = h + 229;
        cwritef(loglevel::note, "Picture [%d,%d]\n", framew, h);
        const bool cut = framew > kMaxPictureWidth || frameh > kMaxPictureHeight;
        framew = std::min(framew, kMaxPictureWidth);
        frameh = std::min(frameh, kMaxPictureHeight);
        if (cut && !yesno(0, "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?")) {
            result = 0;
        } else {
            setexporting(true);
            CalcPosition();
            DisplayHeat0(-1, -1);
            DisplayCurves(0);
            savegrwinarea(0, 0, 109, framew, vframepos1 - 120);
        }
    }
    // Also reached after a cancelled dialog or a refusal, where the flag was never set.
    setexporting(false);
    GrOffScreenFree(0);
    saved.restore();
    return result;
}

int Display3::SaveResult3DFlat()
{
    pagegeometry saved(*this);
    const float oldd = dscreen, oldx = center3d[0], oldy = center3d[1];
    // The screen positions of the points are kept aside, since drawing at the picture's scale
    // would leave positions that don't match the window. They are copied back at the end.
    std::vector<int16_t> positions(points3dxy, points3dxy + 2 * MAXPAGESAMPLES);
    cwritef(0x017F7F00, "Preparing 3D view.......\n");
    int w = 800, h = -1;
    if (getsavegrwinareadata(400, 2000, 600, 600, &w, &h, kImgSaveHelp) && framew > 0) {
        // With the lower table maximised the view's own height is the one
        // it had before.
        const int bottom = maxminstate == 2 ? oldvertpos : vframepos1;
        // Everything scales with the width. From 800 to 1600 f is 2; a bottom of 548 then gives hh
        // = 800, vframepos1 = 948 and frameh = 998. The header's 148 rows are not scaled.
        const float f = float(w) / float(framew);
        dscreen *= f;
        center3d[0] *= f;
        center3d[1] *= f;
        const int hh = int(f * float(bottom - 148));
        frameh = hh + 198;
        framew = w;
        vframepos1 = hh + 148;
        GrOffScreenAlloc(0, unsigned(framew + 50), unsigned(vframepos1 + 50));
        selectgrdevice(0);
        // Must come before hull3d is used, because the preparation is what creates it.
        if (!prepared3d || !points3d)
            Prepare3dDisplay();
        hull3d->SetRenderAndHeader(render3d, GetRealHeaderHeight());
        setexporting(true);
        DisplayHeat13D(0);
        setexporting(false);
        savegrwinarea(0, 0, 148, framew, vframepos1);
        GrOffScreenFree(0);
    }
    dscreen = oldd, center3d[0] = oldx, center3d[1] = oldy;
    saved.restore();
    memcpy(points3dxy, positions.data(), positions.size() * sizeof(int16_t));
    // Done after the restore, so that the hull gets the header height of the page on screen again.
    if (hull3d)
        hull3d->SetRenderAndHeader(render3d, GetRealHeaderHeight());
    ReaimRenderer();
    return 1;
}

int Display3::SaveResult3D()
{
    // The hook decides first: only an answer of 1 leads to the flat picture, any other ends with
    // 0.
    return publishhooks().cmpage3d(*this) == 1 ? SaveResult3DFlat() : 0;
}
