/*
 * Edits the cluster colours, the heat-map palette and a few display options on working copies.
 * FormCreate loads the colour copies from bgipalette and genexpcolor, the constructor sets the
 * boxes and sliders, clicks and drags change them, and ApplyChanges writes the results back. The
 * colour page shows live values on the left and the copies on the right, at fixed pixel positions
 * that the hit tests repeat, so drawing and hit testing must change together. PaintFull opens its
 * own BeginDraw and EndDraw, while the smaller drawing methods rely on their caller for that
 * bracket.
 */
#include "shell/colorprefs.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/instance/chipcore.h"
#include "model/instance/chipinstance.h"
#include "shell/kspreferences.h"
#include "views/viewhooks.h"

#include <cstdlib>

namespace {

// Reset Colors copies these into the new grid, entry i into cell i; bgipalette keeps the old ones
// until ApplyChanges.
constexpr uint32_t kDefaultClusterColors[15] = {0x0080FF, 0xC04080, 0x007F00, 0xB0B000, 0x00007F,
                                                0xA00000, 0x007F7F, 0xB0B0B0, 0x555555, 0xFF0000,
                                                0x00D000, 0x12F590, 0x0000FF, 0xF08045, 0xAD0051};
// Same order as threecolors, so these become palette entries 0, 7 and 14 after RecalcPalette.
constexpr uint32_t kDefaultThree[3] = {0x00E000, 0, 0x0000FF};

// Draws the text twice, one pixel apart, to thicken its strokes. The colour is whatever the caller
// has set.
void boldtext(const char* text, int x, int y)
{
    macApp->SecDrawString(text, x, y);
    macApp->SecDrawString(text, x + 1, y);
}

void fill(int x1, int y1, int x2, int y2, uint32_t colour)
{
    setcolor(colour);
    setfillstyle(0, colour);
    bar(x1, y1, x2, y2);
}

// Differs from fill in the style number alone. DrawBar calls it over finished strips and KeyDown
// over a filled box, so both rely on style 1 leaving the inside visible.
void frame(int x1, int y1, int x2, int y2, uint32_t colour)
{
    setcolor(colour);
    setfillstyle(1, colour);
    bar(x1, y1, x2, y2);
}

// Size is the distance to the far corner, so a swatch at 142 with size 16 ends at 158.
void swatch(int x, int y, int size, uint32_t colour)
{
    fill(x, y, x + size, y + size, colour);
    bar3d(x, y, x + size, y + size);
}

} // namespace

KSClPreferenceWindow::KSClPreferenceWindow(const char* title, int w, int h, int selected, chipinstance* inst)
    : GADialogWindow(title, w, h), instance(inst), newclustercolors{},
      okbutton(180, h - 25, 50, 16, ButtonStyle::normal, "Apply changes", "    Ok"),
      cancelbutton(120, h - 25, 50, 16, ButtonStyle::normal, "Reset changes", "Cancel"),
      resetpalette(80, 285, 80, 16, ButtonStyle::normal, "Reset Palette To Default Values", " Reset Palette"),
      resetcolors(80, 173, 80, 16, ButtonStyle::normal, "Reset Colors To Default Values", " Reset Colors"),
      helpbutton(10, h - 25, 40, 16, ButtonStyle::normal, "Show Help", " Help"), selectedcolor(selected),
      threecolors{}, newpalette{}
{
    // Without an instance there is one tab, so tabs->current stays 0 and onothers() stays false.
    tabs = std::make_unique<BHPrefControl>(char(device), instance ? 2 : 1, 0, 0, w, 30);
    tabs->tabwidth = 70;
    tabs->SetTabName(0, "Colors");
    if (instance)
        tabs->SetTabName(1, "Others");
    // The dialog paints the strip between its own BeginDraw and EndDraw.
    tabs->selectdevice = 0;
    if (instance)
        tabs->repaintafter = 0;
    // The boxes and sliders remain null from here on, which holds as long as code touching them
    // first checks onothers() or instance.
    if (!instance)
        return;
    // May be null; the boxes then start checked and the widths at 80 and 160 pixels.
    KSPreferences* p = currentpreferences();
    clustersize = std::make_unique<BHCheckBox>(15, 54, 16, 16, instance->showclustersize ? 1 : 0,
                                               "This option will display\nthe cluster size in 2D/3D mode",
                                               "Show cluster size in 2D/3D");
    // At 8, so that the longer label ends inside the 240-pixel dialog.
    names = std::make_unique<BHCheckBox>(8, 114, 16, 16, p ? p->cmprshowcmname : 1, "Show hide orf in heat map mode",
                                         "Show hide orf in heat map mode");
    descriptions = std::make_unique<BHCheckBox>(8, 159, 16, 16, p ? p->cmprshowcmdesc : 1,
                                                "Show hide description in heat map mode",
                                                "Show hide description in heat map mode");
    namewidth = std::make_unique<BHSlider>(w - 180, 134, 110, 16, 20.0f, 300.0f, 80.0f, nullptr);
    descriptionwidth = std::make_unique<BHSlider>(w - 180, 179, 110, 16, 20.0f, 500.0f, 80.0f, nullptr);
    namewidth->value = float(p ? p->cmprslidename : 80);
    descriptionwidth->value = float(p ? p->cmprslidedescr : 160);
    // Names first, descriptions second: PaintOthers pairs these slots by index with its check
    // boxes and label heights.
    sliders[0] = namewidth.get();
    sliders[1] = descriptionwidth.get();
    for (BHSlider* s : sliders) {
        s->SpecifyUnit("Pxls");
        s->integerdisplay = 1;
    }
}

KSClPreferenceWindow::~KSClPreferenceWindow() = default;

// Entries 0, 7 and 14 are where RecalcPalette puts the three colours, so reading them there
// recovers the ones a computed palette was made from. The preview computed here may still differ
// from genexpcolor, and palettechanged stays false so that it is not applied by itself.
void KSClPreferenceWindow::FormCreate()
{
    threecolors[0] = genexpcolor[0];
    threecolors[1] = genexpcolor[7];
    threecolors[2] = genexpcolor[14];
    RecalcPalette();
    for (int i = 0; i < 15; ++i)
        newclustercolors[i] = bgipalette[i];
    PaintFull();
}

void KSClPreferenceWindow::Resize(int, int, char) { PaintFull(); }

// Blends each colour byte linearly in sevenths and drops the fraction. With the default three,
// entry 1 is six sevenths of 0x00E000: 6 * 224 / 7 = 192, giving 0x00C000. Entry 8 is one seventh
// of 0x0000FF: 255 / 7 = 36.4, giving 0x000024.
void KSClPreferenceWindow::RecalcPalette()
{
    auto channel = [](uint32_t c, int shift) { return float((c >> shift) & 0xFF); };
    auto blend = [&](uint32_t a, uint32_t b, int k) {
        uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            const float sum = float(7 - k) * channel(a, shift) + float(k) * channel(b, shift);
            const float q = float(double(sum) / 7.0);
            out |= uint32_t(int(q)) << shift;
        }
        return out;
    };
    for (int k = 0; k < 7; ++k)
        newpalette[k] = blend(threecolors[0], threecolors[1], k);
    // Runs one step further than the first loop, so that entry 14 is reached with k = 7; entry 7
    // is the start of this half.
    for (int k = 0; k < 8; ++k)
        newpalette[7 + k] = blend(threecolors[1], threecolors[2], k);
    // The blend builds its result from the low 24 bits, so the three colours are put back whole to
    // keep a top byte if they have one.
    newpalette[0] = threecolors[0];
    newpalette[7] = threecolors[1];
    newpalette[14] = threecolors[2];
}

// Four cells to a row, 20 pixels apart, with three in the last row: cell 14 sits at left + 40, y
// 134. The selected cell gets a full-size backing first, and its swatch, inset by 2, leaves that
// showing as a border. A selectedcolor outside 0 to 14 marks nothing.
void KSClPreferenceWindow::DrawGrid(int left, const uint32_t* colours)
{
    for (int i = 0; i < 15; ++i) {
        const int x = left + 20 * (i % 4), y = 74 + 20 * (i / 4);
        if (i == selectedcolor)
            fill(x, y, x + 20, y + 20, 255);
        swatch(x + 2, y + 2, 16, colours[i]);
    }
}

void KSClPreferenceWindow::DrawNewColors()
{
    // Clears the ground under the new grid, so the grid can be redrawn without a full repaint.
    fill(130, 64, 230, 164, 0xFFFFFF);
    DrawGrid(140, newclustercolors);
}

// Fifteen strips share 80 pixels, 5.33 each. Both edges are cut to whole pixels from the same
// formula, so a strip ends where the next begins: 0 to 5, 5 to 10, 10 to 16, and the last ends at
// 80.
void KSClPreferenceWindow::DrawBar(int left, const uint32_t* colours)
{
    for (int i = 0; i < 15; ++i) {
        const int x1 = left + int(5.3333335f * float(i)), x2 = left + int(5.3333335f * float(i + 1));
        fill(x1, 225, x2, 239, colours[i]);
    }
    frame(left - 1, 224, left + 81, 240, 0);
    bar3d(left, 225, left + 80, 239);
}

void KSClPreferenceWindow::DrawHeatMapColors() { DrawBar(20, genexpcolor); }
void KSClPreferenceWindow::DrawNewHeatMapColors() { DrawBar(140, newpalette); }

// The swatches start at x 148, 172 and 196; CheckClickOnThreeColors uses the same numbers.
void KSClPreferenceWindow::DrawThreeColors()
{
    fill(140, 250, 221, 276, 0xFFFFFF);
    for (int i = 0; i < 3; ++i)
        swatch(148 + 24 * i, 254, 18, threecolors[i]);
}

void KSClPreferenceWindow::PaintOthers()
{
    outtextxyshaded(5, 36, "Clusterer display preferences", 0);
    clustersize->Paint();
    outtextxyshaded(5, 96, "Class-Marking preferences", 0);
    names->Paint();
    descriptions->Paint();
    const BHCheckBox* boxes[2] = {names.get(), descriptions.get()};
    const int sizey[2] = {138, 183};
    for (int i = 0; i < 2; ++i) {
        // A slider follows its check box here, while painting. MouseDown also reads enabled, so a
        // toggled box must be followed by a repaint before the next click.
        sliders[i]->enabled = boxes[i]->state ? 1 : 0;
        sliders[i]->PaintBody();
        setcolor(sliders[i]->enabled ? 0 : 0x606060);
        boldtext("Size", 25, sizey[i]);
    }
}

// Redraws the whole dialog from its current state. Callers with an open drawing bracket must close
// it first, as MouseDown does.
void KSClPreferenceWindow::PaintFull()
{
    BeginDraw();
    MyDrawPlacard(0, 0, 500, height, 0);
    tabs->pending = 1;
    tabs->Paint(1);
    helpbutton.Paint();
    okbutton.Paint();
    cancelbutton.Paint();
    if (onothers()) {
        PaintOthers();
    } else {
        outtextxyshaded(5, 36, "Clusters Color Settings", 0);
        outtextxyshaded(5, 195, "Heat Map Settings", 0);
        setcolor(0);
        macApp->SecDrawString("Old colors", 30, 51);
        macApp->SecDrawString("New colors", 150, 51);
        macApp->SecDrawString("Old Palette", 30, 210);
        macApp->SecDrawString("New Palette", 150, 210);
        fill(10, 64, 110, 164, 0xFFFFFF);
        DrawGrid(20, bgipalette);
        DrawNewColors();
        DrawHeatMapColors();
        DrawNewHeatMapColors();
        fill(20, 250, 101, 276, 0xFFFFFF);
        // The live palette keeps no record of its three source colours, so the old swatches show
        // the entries at their places.
        const uint32_t inuse[3] = {genexpcolor[0], genexpcolor[7], genexpcolor[14]};
        for (int i = 0; i < 3; ++i)
            swatch(28 + 24 * i, 254, 18, inuse[i]);
        DrawThreeColors();
        resetcolors.Paint();
        resetpalette.Paint();
    }
    EndDraw();
    Repaint();
}

// Must match DrawGrid with left 140. Borders belong to no cell: (165, 80) lies inside cell 1,
// which starts at 160, but x 160 itself gives -1.
int KSClPreferenceWindow::CheckClickOnColor(int x, int y)
{
    for (int i = 0; i < 15; ++i) {
        const int cx = 140 + 20 * (i % 4), cy = 74 + 20 * (i / 4);
        if (cx < x && x < cx + 20 && cy < y && y < cy + 20)
            return i;
    }
    return -1;
}

// The swatches are 18 wide at a step of 24, so x 180 gives 1 and x 169, in the gap between the
// first two, gives -1.
int KSClPreferenceWindow::CheckClickOnThreeColors(int x, int y)
{
    for (int i = 0; i < 3; ++i) {
        const int cx = 148 + 24 * i;
        if (cx < x && x < cx + 18 && 254 < y && y < 272)
            return i;
    }
    return -1;
}

// Return acts like OK and Tab moves to the next page, wrapping round. Another key is drawn in a
// small box centred on the mouse and changes no setting.
void KSClPreferenceWindow::KeyDown(char key, int, int x, int y)
{
    if (key == KEYRETURN) {
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    if (key == KEYTAB) {
        tabs->current = (tabs->current + 1) % tabs->count;
        PaintFull();
        return;
    }
    BeginDraw();
    fill(x - 10, y - 10, x + 10, y + 10, 0xFFFFFF);
    frame(x - 10, y - 10, x + 10, y + 10, 127);
    setcolor(0);
    const char text[2] = {key, 0};
    macApp->SecDrawString(text, x - 5, y - 5);
    EndDraw();
    Repaint();
}

// Tries the tab strip first, then the buttons common to both pages, then the controls of the
// current page. Drawing is open from the start, so a branch that repaints fully, closes the dialog
// or asks the user something ends it beforehand.
void KSClPreferenceWindow::MouseDown(int x, int y, int, int)
{
    const int before = tabs->current;
    BeginDraw();
    const char tab = tabs->ProcessClick(x, y);
    // A click on the tab already showing needs no full repaint, hence the comparison with the
    // earlier page.
    if (tab == 2 && tabs->current != before) {
        EndDraw();
        PaintFull();
        return;
    }
    if (HelpPressed(helpbutton, x, y, "Dialogs/Preferences.htm"))
        return;
    if (okbutton.ProcessClick(x, y)) {
        okbutton.Paint();
        EndDraw();
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    if (cancelbutton.ProcessClick(x, y)) {
        cancelbutton.Paint();
        EndDraw();
        CloseDialog(0);
        return;
    }
    if (onothers()) {
        if (clustersize->ProcessClick(x, y)) {
            clustersize->Paint();
            EndDraw();
            Repaint();
            return;
        }
        // These boxes switch their sliders on and off, so the whole page is repainted; the cluster
        // size box affects nothing else and paints itself alone.
        if (names->ProcessClick(x, y) || descriptions->ProcessClick(x, y)) {
            EndDraw();
            PaintFull();
            return;
        }
        // The bracket is closed before the sliders are tried, because a hit opens a prompt.
        EndDraw();
        for (BHSlider* s : sliders) {
            if (!s->enabled || !s->ProcessClick(x, y))
                continue;
            const int lo = int(s->minimum), hi = int(s->maximum);
            char answer[256];
            // The prompt starts from the current width with its fraction dropped.
            snprintf(answer, sizeof answer, "%d", int(s->value));
            const std::string prompt = kv_format("Choose a value between %d and %d pixels.", lo, hi);
            if (!gettextcb(prompt.c_str(), answer, sizeof answer))
                return;
            long long v = 0;
            // Both bounds are allowed. With limits 20 and 300, 300 is taken while 301 is refused
            // and the old width stays.
            if (!readtypedwhole(answer, &v) || v < lo || v > hi) {
                message(-1, "Value must be between %d and %d pixels.", lo, hi);
                return;
            }
            s->value = float(v);
            PaintFull();
            return;
        }
        Repaint();
        return;
    }
    if (resetcolors.ProcessClick(x, y)) {
        for (int i = 0; i < 15; ++i)
            newclustercolors[i] = kDefaultClusterColors[i];
        DrawNewColors();
    } else if (resetpalette.ProcessClick(x, y)) {
        for (int i = 0; i < 3; ++i)
            threecolors[i] = kDefaultThree[i];
        DrawThreeColors();
        RecalcPalette();
        // Marks the palette for ApplyChanges. Resetting the cluster colours needs no such mark,
        // since those are copied back regardless.
        palettechanged = true;
        DrawNewHeatMapColors();
    } else if (const int cell = CheckClickOnColor(x, y); cell >= 0) {
        uint32_t chosen = 0;
        // Drawing is closed while the colour is asked for. Cancelling can therefore return at
        // once, while a chosen colour reopens it for the shared EndDraw below.
        EndDraw();
        if (!Ask4Color(newclustercolors[cell], &chosen))
            return;
        newclustercolors[cell] = chosen;
        BeginDraw();
        DrawNewColors();
    } else if (const int which = CheckClickOnThreeColors(x, y); which >= 0) {
        uint32_t chosen = 0;
        EndDraw();
        if (!Ask4Color(threecolors[which], &chosen))
            return;
        threecolors[which] = chosen;
        palettechanged = true;
        BeginDraw();
        DrawThreeColors();
        // The bar is drawn from newpalette, so the palette must be recomputed before it.
        RecalcPalette();
        DrawNewHeatMapColors();
    }
    EndDraw();
    Repaint();
}

// Refuses drags on the colour page, where without an instance the slider pointers are null.
char KSClPreferenceWindow::MouseOk4Drag(int x, int y, int)
{
    if (!onothers())
        return 0;
    for (BHSlider* s : sliders)
        if (s->OkDrag(x, y))
            return 1;
    return 0;
}

void KSClPreferenceWindow::MouseDrag(int x0, int y0, int x, int y)
{
    if (!onothers())
        return;
    // The first slider that accepts the drag ends the search. The full repaint shows its new
    // state.
    for (BHSlider* s : sliders)
        if (s->ProcessDrag(x0, y0, x, y)) {
            PaintFull();
            return;
        }
}

void KSClPreferenceWindow::MouseDrop(int x0, int y0, int x, int y)
{
    if (!onothers())
        return;
    for (BHSlider* s : sliders)
        if (s->ProcessDrop(x0, y0, x, y)) {
            PaintFull();
            return;
        }
}

const char* KSClPreferenceWindow::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&okbutton, &helpbutton, &cancelbutton}, x, y))
        return h;
    if (onothers()) {
        for (BHCheckBox* c : {clustersize.get(), names.get(), descriptions.get()})
            if (const char* h = c->ProcessHint(x, y))
                return h;
        if (namewidth->ProcessHintOk(x, y))
            return "Define the width of the gene name in pixels";
        if (descriptionwidth->ProcessHintOk(x, y))
            return "Define the width of the gene description in pixels";
        return nullptr;
    }
    if (const char* h = resetpalette.ProcessHint(x, y))
        return h;
    return resetcolors.ProcessHint(x, y);
}

// Colours go to the global tables first, for a dialog with or without an instance. The remaining
// options need the boxes and sliders, which exist only with one.
void KSClPreferenceWindow::ApplyChanges()
{
    for (int i = 0; i < 15; ++i)
        bgipalette[i] = newclustercolors[i];
    // An untouched palette stays as it is: it may hold colours no three could give.
    if (palettechanged)
        for (int i = 0; i < 15; ++i)
            genexpcolor[i] = newpalette[i];
    // The next data set prepared keeps them too.
    if (KSPreferences* p = currentpreferences())
        p->KeepColours();
    if (!instance)
        return;
    instance->showclustersize = clustersize->state ? 1 : 0;
    // Without current preferences the cluster size choice still reaches the instance, but the
    // heat-map options are not stored.
    if (KSPreferences* p = currentpreferences()) {
        p->prclshow3dclustersize = int8_t(clustersize->state ? 1 : 0);
        p->cmprshowcmname = int8_t(names->state);
        p->cmprshowcmdesc = int8_t(descriptions->state);
        // Widths are stored as whole pixels with the fraction dropped, so a slider left at 80.9
        // stores 80.
        p->cmprslidename = int32_t(namewidth->value);
        p->cmprslidedescr = int32_t(descriptionwidth->value);
    }
}

void installcolorpreferences()
{
    struct Dialog : PreferencesDialog {
        int show(int colour, chipinstance* inst) override
        {
            // A new window is built for each showing, so edits that were cancelled disappear with
            // it.
            KSClPreferenceWindow dialog("Kestrivale Preferences", 240, 350, colour, inst);
            return dialog.ShowDialog() ? 1 : 0;
        }
    };
    // Static because its address is handed over and must stay valid after this function returns.
    static Dialog dialog;
    setpreferencesdialog(&dialog);
}
