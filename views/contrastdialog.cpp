/*
 * Lets the user set the contrast value of the heat maps with a slider, by dragging, wheel or
 * typing. The range comes from the instance's largest value, and moving the slider changes only
 * the dialog until ApplyChanges writes the value to the instance and the drawing globals and
 * redraws the views. The slider is repainted between BeginDraw and EndDraw, then Repaint is
 * called. The dialog lives for one ShowDialog call and borrows the solution and instance it is
 * given.
 */
#include "views/contrastdialog.h"

#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/clocale.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/classmarking/display3.h"
#include "views/clusterframe.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"

#include <cmath>
#include <cstdio>

namespace {

// 6.5 over the instance's largest value; an instance without one (0) would
// give an endless range, so it is taken as 1.
float basevalue(const chipinstance* inst)
{
    // A largest value of 1 gives 6.5 and 2 gives 3.25. At 200 the result would be 0.0325, so 6.5
    // is used instead: the slider runs from 0.1 to twice this value, and a base above 0.05 keeps
    // its upper end above its lower one.
    const float inv = inst && inst->maxvalue > 0 ? 1.0f / inst->maxvalue : 1.0f;
    const float b = 6.5f * inv;
    return std::isfinite(b) && b > 0.05f ? b : 6.5f;
}

} // namespace

// Members are initialised in the order the class declares them, and the slider reads both current
// and base, so it must stay declared after them. A stored contrast above the range is cut to its
// upper end on the way in.
ChooseContrast::ChooseContrast(const char* title, int w, int h, chipindi* solution, chipinstance* inst)
    : GADialogWindow(title, w, h),
      applybutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Apply and close dialog", "Apply"),
      cancelbutton(w - 120, h - 24, 50, 16, ButtonStyle::normal, "Discard and close dialog", "Cancel"),
      solution(solution), inst(inst),
      current(inst ? inst->heatmaxvalue : 0.0f), base(basevalue(inst)),
      slider(10, 80, 210, 16, 0.1f, 2.0f * base, current >= 2.0f * base ? (current = 2.0f * base) : current, nullptr)
{
    slider.SpecifyUnit(" ");
}

void ChooseContrast::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    applybutton.Paint();
    cancelbutton.Paint();
    slider.PaintBody();
    char text[96];
    // The standard value is half the base, a quarter of the slider's maximum: with a base of 6.5
    // it shows 3.25 on a slider ending at 13.
    snprintf(text, sizeof text, "Standard contrast value %.2f.", 0.5 * base);
    outtextxyshaded(10, 40, text, 1);
    setcolor(0);
    macApp->SecDrawString("Smaller values mean more contrast.", 10, 60);
    DrawHeatMapColors();
    EndDraw();
}

void ChooseContrast::DrawHeatMapColors()
{
    // Fifteen steps of 18.67 pixels fill the 280 pixels between 10 and 290. Neighbouring swatches
    // compute their common edge from the same expression, so rounding leaves no gap between them.
    const float step = 18.666666f;
    for (int i = 0; i < 15; ++i) {
        setcolor(genexpcolor[i]);
        setfillstyle(0, genexpcolor[i]);
        bar(int(float(i) * step + 10.0f), 10, int(float(i + 1) * step + 10.0f), 26);
    }
    setcolor(0);
    setfillstyle(1, 0);
    bar(9, 9, 291, 27);
    bar3d(10, 10, 290, 26);
}

void ChooseContrast::ApplyChanges()
{
    const float v = slider.value;
    if (inst)
        inst->heatmaxvalue = v;
    markunsaved();
    maxcolvalue = v;
    // The factor scales the contrast value itself to 7: with 3.5 it is 2. It must change together
    // with maxcolvalue.
    invmaxcolvalue = float(7.0 / double(v));
    if (solution && graphdisplayrequest)
        graphdisplayrequest(solution, 0, 0);
    // The tree pane draws on its own device, so that one is selected for the repaint and device 0
    // is put back afterwards.
    if (treewin) {
        selectgrdevice((signed char)treewin->window);
        treewin->PaintAll(0);
        repaint();
        selectgrdevice(0);
    }
}

void ChooseContrast::AskValue()
{
    char prompt[128], answer[64];
    snprintf(prompt, sizeof prompt, "Choose a contrast value between %.2f and %.2f.", slider.minimum,
             slider.maximum);
    // The buffer carries the current value into the prompt and the typed text back out.
    snprintf(answer, sizeof answer, "%s", shownfloat(slider.value, 2).c_str());
    if (!gettextcb || !gettextcb(prompt, answer, sizeof answer))
        return;
    double v = 0;
    const bool typed = readtypednumber(answer, &v);
    // Both ends are accepted as they are shown, to two decimals.
    const double lo = std::round(double(slider.minimum) * 100.0) / 100.0;
    // A maximum of 1.857 is shown as 1.86, so typing 1.86 has to pass. The tiny margin absorbs
    // binary rounding, and the clamp below then stores 1.857.
    const double hi = std::round(double(slider.maximum) * 100.0) / 100.0;
    if (typed && v >= lo - 1e-9 && v <= hi + 1e-9) {
        slider.value = std::fmin(std::fmax(float(v), slider.minimum), slider.maximum);
        BeginDraw();
        slider.PaintBody();
        EndDraw();
        Repaint();
    } else {
        message(0, "Contrast value must be between %.2f and %.2f.", slider.minimum, slider.maximum);
    }
}

void ChooseContrast::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN)
        ApplyChanges();
}

const char* ChooseContrast::MouseHint(int x, int y)
{
    if (const char* h = applybutton.ProcessHint(x, y))
        return h;
    if (const char* h = cancelbutton.ProcessHint(x, y))
        return h;
    if (slider.x < x && x < slider.x + slider.w && slider.y < y && y < slider.y + slider.h)
        return "Drag to change value";
    return nullptr;
}

void ChooseContrast::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(applybutton, x, y)) {
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    // AskValue brackets its own drawing, so this bracket is closed before it can run.
    EndDraw();
    if (slider.ProcessClick(x, y)) {
        AskValue();
        return;
    }
    Repaint();
}

char ChooseContrast::MouseOk4Drag(int x, int y, int) { return slider.OkDrag(x, y) ? 1 : 0; }

void ChooseContrast::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (slider.ProcessDrag(x0, y0, x, y))
        slider.PaintBody();
    EndDraw();
    Repaint();
}

void ChooseContrast::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    slider.ProcessDrop(x0, y0, x, y);
    slider.PaintBody();
    EndDraw();
    Repaint();
}

void ChooseContrast::MouseWheel(int x, int y, int delta)
{
    const float before = slider.value;
    if (!slider.HandWheelDelta(x, y, delta))
        return;
    // A handled wheel turn may leave the value as it was, and then nothing is redrawn.
    if (slider.value != before) {
        BeginDraw();
        slider.PaintBody();
        EndDraw();
        Repaint();
    }
}

void showcontrastdialog(chipindi* solution, chipinstance* inst)
{
    ChooseContrast* d = new ChooseContrast("Change contrast value", 300, 150, solution, inst);
    d->ShowDialog();
    delete d;
}

void showcmcontrastdialog(Display3* page)
{
    if (page)
        showcontrastdialog(nullptr, page->cminstance);
}
