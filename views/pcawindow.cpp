/*
 * Draws the principal axes of the data as profiles across the experiments, and lets the user step
 * through them, show those above a weight, copy the values or save a picture. PaintPCAAxis does
 * the plotting for both the window and the saved image, reading its choices from the check boxes,
 * the slider and current. Input methods change that state and then call paintplot. The axes come
 * from the global eigres, which may be null; the plot is then drawn without profiles.
 */
#include "views/pcawindow.h"

#include "engine/callbacks.h"
#include "engine/numbertext.h"
#include "engine/report.h"
#include "engine/typednumber.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipinstance.h"
#include "model/instance/pca.h"
#include "views/classmarking/display3.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/profilegrid.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// An axis's weight as a fraction, or 0 when there are no results or k is out of range, so captions
// and limits need no test of their own.
double share(int k) { return eigres && k >= 0 && uint32_t(k) < nbrmeasures ? eigres[k].value : 0.0; }

float slidermax() { return std::max(10.0f, float(100.0 * (share(0) + 0.01))); }

const char* const kSliderHint = "Mouse wheel, drag or click to change value";

} // namespace

// The boxes start from the preferences, or with the inverse on and "show all" off when there are
// none. The slider starts at half the first axis's weight, 21 for 0.42.
ShowPCAWindow::ShowPCAWindow(const char* title, int w, int h, chipinstance* inst, population* pop)
    : GADialogWindow(title, w, h), inst(inst), pop(pop),
      previous(15, h - 66, 55, 16, ButtonStyle::normal, "Select previous axis", "Previous"),
      next(75, h - 66, 55, 16, ButtonStyle::normal, "Select next axis", "Next"),
      closebutton(w - 60, h - 22, 50, 16, ButtonStyle::normal, "Close Dialog", "Close"),
      copybutton(55, h - 22, 140, 16, ButtonStyle::normal, nullptr, "Copy Values to Clipboard"),
      savebutton(205, h - 22, 80, 16, ButtonStyle::normal, "Save Current PCA Image", "Save Image"),
      helpbutton(10, h - 22, 40, 16, ButtonStyle::normal, "Show Help", "Help"),
      inversebox(15, h - 45, 16, 16, clusterpreferences() ? clusterpreferences()->pcadrawinverse : 1, "Show PCA axis inverse", "Draw Inverse"),
      showallbox(120, h - 45, 16, 16, clusterpreferences() ? clusterpreferences()->pcashowallweight : 0,
                 "Show All axis with a weight > to specified one", "Show All PCA with weight > to "),
      slider(310, h - 45, 215, 16, 0.0f, slidermax(), float(50.0 * share(0)), nullptr)
{
    slider.SpecifyUnit("%");
    slider.step = 0.25f;
    enablecontrols();
}

// Stepping and the threshold exclude each other: with "show all" on, the slider works and Previous
// and Next are disabled. Nothing is painted here, so callers must redraw the controls.
void ShowPCAWindow::enablecontrols()
{
    slider.enabled = showallbox.state ? 1 : 0;
    previous.style = next.style = showallbox.state ? ButtonStyle::disabled : ButtonStyle::normal;
}

// The placard covers the whole window and so comes first. Previous and Next are missing from the
// list because PaintPCAAxis paints them.
void ShowPCAWindow::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    PaintPCAAxis(10, 10, width - 20, height - 60, 1);
    inversebox.Paint();
    showallbox.Paint();
    slider.PaintBody();
    copybutton.Paint();
    helpbutton.Paint();
    savebutton.Paint();
    closebutton.Paint();
    EndDraw();
}

// Draws in layers: frame, attribute bands, grid, profiles, then axes, labels and caption on top.
// The plot runs from t to t + H with zero at y0; the lowest 20 pixels of h belong to the caption.
// The caller chooses the drawing target beforehand.
void ShowPCAWindow::PaintPCAAxis(int x, int y, int w, int h, char withbuttons)
{
    const int H = h - 30, t = y + 5, y0 = t + H / 2;
    const int n = int(nbrmeasures);
    // Painting also stores the box states, which is how the next window comes to open with the
    // same choices.
    if (clusterprefs* p = clusterpreferences()) {
        p->pcadrawinverse = inversebox.state;
        p->pcashowallweight = showallbox.state;
    }
    views::framedbar(x, y, x + w, y + h - 20, 0xA0A0A0, 0xF0F0F0);
    setcolor(0xB0B0B0);
    setfillstyle(1, 0xB0B0B0);
    bar(x + 10, t, x + w - 10, y + h - 25);

    // At least one element, so that data() gives a usable pointer even without experiments.
    std::vector<float> xs(static_cast<size_t>(std::max(n, 1)));
    for (int i = 0; i < n; ++i)
        xs[size_t(i)] = experimentx(i, n, float(x + 10), float(x + w - 10));
    const chosenattribute attribute = rawpaneattribute();
    drawattributebands(attribute, xs.data(), n, y + 6, y + h - 26, t, y + h - 25);

    setcolor(0xB0B0B0);
    // Grid lines at the eighths of the height; part 4 is left out because the green zero line lies
    // there. Even parts use H / 4 to lose less in rounding: with H = 310, part 2 is at 77, where 2
    // * (H / 8) would give 76.
    for (int part : {1, 2, 3, 5, 6, 7}) {
        const int off = part % 2 == 0 ? (part / 2) * (H / 4) : part * (H / 8);
        line(x + 10, t + off, x + w - 10, t + off);
    }
    drawexperimentgrid(xs.data(), n, t, t + H);

    const float mv = inst ? inst->maxvalue : 0.0f;
    // The labels show the reciprocal of the scale: a maxvalue of 0.5 gives "Max 2.00" and "Min
    // -2.00". Zero is caught to avoid the division.
    const double top = mv != 0.0f ? 1.0 / double(mv) : 0.0;
    char text[96];
    setcolor(0);
    snprintf(text, sizeof text, "Max %.2f", top);
    views::drawtext(x + 18, y + 10, text);
    snprintf(text, sizeof text, "Min -%.2f", top);
    views::drawtext(x + 18, y + h - 37, text);

    drawvertarrow(x + 10, t, x + 10, t + 10, 11, 0x007F00);
    setcolor(0x007F00);
    line(x + 10, t, x + 10, y + h - 25);
    drawhorzarrow(x + w - 10, y0, x + w - 20, y0, 11, 0x007F00);
    setcolor(0x007F00);
    line(x + 10, y0, x + w - 10, y0);

    if (eigres && n > 0) {
        std::vector<float> inverse(static_cast<size_t>(n));
        // The mirrored profile is drawn first, so the axis itself lies over it in the same colour.
        // Colours repeat after 15 axes. One inverse buffer serves all axes in turn.
        auto drawaxis = [&](int k) {
            const float* axis = eigres[k].axis;
            if (inversebox.state) {
                // Missing values must not be negated: the result would be far below MISSINGVALUE
                // and would pass for a real number.
                for (int i = 0; i < n; ++i)
                    inverse[size_t(i)] = axis[i] >= MISSINGVALUE ? MISSINGVALUE : -axis[i];
                views::drawprofileline2(inverse.data(), xs.data(), bgipalette[k % 15], 0, x + 10, t, w - 20, H,
                                           mv, 0, 0);
            }
            views::drawprofileline2(axis, xs.data(), bgipalette[k % 15], 1, x + 10, t, w - 20, H, mv, 0, 0);
        };
        if (showallbox.state) {
            // A threshold of 20 keeps an axis with weight 0.25 and drops one with 0.15.
            for (int k = 0; k < n; ++k)
                if (100.0 * share(k) >= double(slider.value))
                    drawaxis(k);
        } else if (current >= 0 && current < n) {
            drawaxis(current);
        }
    }
    // The green axes are drawn again because the profiles have just been painted over them.
    setcolor(0x007F00);
    line(x + 10, t, x + 10, y + h - 25);
    line(x + 10, y0, x + w - 10, y0);

    float last = -1e9f;
    // Numbers are skipped until they stand more than 30 pixels from the last one drawn: at a
    // spacing of 20 pixels the plot shows 1, 3, 5. The last experiment gets no number.
    for (int i = 0; i + 1 < n; ++i) {
        if (i > 0 && xs[size_t(i)] <= last + 30.0f)
            continue;
        last = xs[size_t(i)];
        snprintf(text, sizeof text, "%d", i + 1);
        outtextxyshaded(int(xs[size_t(i)]) + 5, y + h / 2 - 20, text, 0);
        setcolor(0);
        line(int(xs[size_t(i)]), y0 - 3, int(xs[size_t(i)]), y0 + 3);
    }
    drawattributelabels(attribute, xs.data(), n, y + 22);

    // In the window, where x is 10, the bar starts at 140 and so clears the Next button, which
    // ends at 130.
    views::framedbar(x + 130, y + h - 20, x + w, y + h, 0, 0x804000);
    bar3d(x + 130, y + h - 20, x + w, y + h);
    if (showallbox.state)
        snprintf(text, sizeof text, "All PCAs with weigth > %.2f %%", double(slider.value));
    else
        snprintf(text, sizeof text, "PCA %d Value %.2f %%", current, 100.0 * share(current));
    outtextxyshaded(x + 140, y + h - 14, text, 0);
    if (withbuttons) {
        previous.Paint();
        next.Paint();
    }
}

// Opens its own drawing block and shows the result, so callers end theirs first.
void ShowPCAWindow::paintplot()
{
    BeginDraw();
    PaintPCAAxis(10, 10, width - 20, height - 60, 1);
    EndDraw();
    Repaint();
}

// A heading line with the attribute names, then one line per axis with its weight in per cent and
// its values; without results just the heading. Axes are numbered from 0, as in the plot's
// caption.
std::string ShowPCAWindow::CopyText() const
{
    const int n = int(nbrmeasures);
    std::string s = "PCA\tValue";
    for (int j = 0; j < n; ++j)
        s += "\t" + cmcleancell(attribname[j]);
    s += "\n";
    char cell[64];
    for (int k = 0; eigres && k < n; ++k) {
        snprintf(cell, sizeof cell, "PCA %d\t%.2f", k, 100.0 * share(k));
        s += cell;
        appenddatarow(s, eigres[k].axis, nullptr, size_t(n), 6, '\t', true, "NA");
        s += "\n";
    }
    return s;
}

void ShowPCAWindow::SaveImage()
{
    // The buffer is larger than the 2000 pixels the user may choose, which leaves room for the 20
    // extra rows painted below.
    GrOffScreenAlloc(0, 2050, 2050);
    int w = 600, h = 400;
    if (getsavegrwinareadata(100, 2000, 100, 2000, &w, &h, "HowTo/HowToSaveImagesMac.htm")) {
        selectgrdevice(0);
        // For a height of 400 the frame ends at row 400 and the caption bar fills 400 to 420,
        // outside the saved area. The picture therefore has neither caption nor buttons.
        PaintPCAAxis(0, 0, w, h + 20, 0);
        savegrwinarea(0, 0, 0, w, h);
    }
    // Reached after a cancel as well: the buffer is freed and the normal drawing device selected
    // again.
    GrOffScreenFree(0);
    SelectGrDevice();
}

void ShowPCAWindow::AskThreshold()
{
    // The limits are cut to whole numbers so that the prompt and the test agree. With a maximum of
    // 43.7 the highest accepted entry is 43, though the slider itself goes further.
    const int lo = int(slider.minimum), hi = int(slider.maximum);
    char prompt[96], answer[64];
    snprintf(prompt, sizeof prompt, "Choose a value between %d and %d %%.", lo, hi);
    snprintf(answer, sizeof answer, "%s", shownfloat(slider.value, 2).c_str());
    if (!gettextcb || !gettextcb(prompt, answer, sizeof answer))
        return;
    double v = 0;
    // The slider changes only for a readable number within the limits; otherwise the old value
    // stays and the user is told the range.
    if (readtypednumber(answer, &v) && v >= lo && v <= hi) {
        slider.value = float(v);
        BeginDraw();
        slider.PaintBody();
        EndDraw();
        paintplot();
    } else {
        message(0, "Value must be between %d and %d %%.", lo, hi);
    }
}

// The first control that takes the click ends the search. Each branch closes the drawing block
// before it opens a dialog, closes the window or calls paintplot, which starts a block of its own.
void ShowPCAWindow::MouseDown(int x, int y, int, int)
{
    const int n = int(nbrmeasures);
    BeginDraw();
    if (helpbutton.ProcessClick(x, y)) {
        helpbutton.Paint();
        EndDraw();
        if (showhelp)
            showhelp("Dialogs/PCAWindow.htm");
    } else if (savebutton.ProcessClick(x, y)) {
        savebutton.Paint();
        EndDraw();
        SaveImage();
    } else if (copybutton.ProcessClick(x, y)) {
        copybutton.Paint();
        EndDraw();
        if (txt2clipboard)
            txt2clipboard(CopyText().c_str());
        message(0, "Clipboard filled.");
    } else if (closebutton.ProcessClick(x, y)) {
        closebutton.Paint();
        EndDraw();
        CloseDialog(1);
    } else if (previous.ProcessClick(x, y)) {
        EndDraw();
        // Wraps around: with 8 axes, Previous goes from 0 to 7 and Next from 7 to 0. Without axes
        // current stays 0.
        current = current <= 0 ? std::max(n - 1, 0) : current - 1;
        paintplot();
    } else if (next.ProcessClick(x, y)) {
        EndDraw();
        current = current + 1 >= n ? 0 : current + 1;
        paintplot();
    } else if (inversebox.ProcessClick(x, y)) {
        inversebox.Paint();
        EndDraw();
        paintplot();
    } else if (showallbox.ProcessClick(x, y)) {
        // Must come before the painting, so that the slider is drawn in its new state; paintplot
        // then redraws Previous and Next.
        enablecontrols();
        showallbox.Paint();
        slider.PaintBody();
        EndDraw();
        paintplot();
    } else {
        EndDraw();
        if (slider.enabled && slider.ProcessClick(x, y))
            AskThreshold();
    }
    Repaint();
}

char ShowPCAWindow::MouseOk4Drag(int x, int y, int) { return slider.enabled && slider.OkDrag(x, y) ? 1 : 0; }

// While dragging, just the slider is redrawn; the costlier plot waits for the drop.
void ShowPCAWindow::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (slider.ProcessDrag(x0, y0, x, y))
        slider.PaintBody();
    EndDraw();
    Repaint();
}

void ShowPCAWindow::MouseDrop(int x0, int y0, int x, int y)
{
    // The drop settles the final value, and the plot is then drawn once with it.
    BeginDraw();
    slider.ProcessDrop(x0, y0, x, y);
    slider.PaintBody();
    EndDraw();
    paintplot();
}

void ShowPCAWindow::MouseWheel(int x, int y, int delta)
{
    // Unlike a drag, each wheel turn that the slider takes redraws the plot at once.
    if (!slider.HandWheelDelta(x, y, delta))
        return;
    BeginDraw();
    slider.PaintBody();
    EndDraw();
    paintplot();
}

// The first control that has a hint for the point wins. The slider comes last with the shared text
// above, and a point over no control gives null.
const char* ShowPCAWindow::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&previous, &next, &closebutton, &copybutton}, x, y))
        return h;
    if (const char* h = showallbox.ProcessHint(x, y))
        return h;
    if (const char* h = inversebox.ProcessHint(x, y))
        return h;
    if (const char* h = ButtonHint({&savebutton, &helpbutton}, x, y))
        return h;
    return slider.ProcessHintOk(x, y) ? kSliderHint : nullptr;
}
