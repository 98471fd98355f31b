/*
 * Runs two dialogs that share one pattern: the constructor lays out the controls, FormCreate
 * paints them, and MouseDown tests them one after another and stops at the first hit. The publish
 * menu starts the picked action itself, working on the solution it was given or on the global
 * grgroupshown. The column chooser copies nothing; it closes with 1 to go ahead or 0 to cancel and
 * leaves its ticks to be read from the boxes. Those ticks are loaded from the preferences in the
 * constructor and go back only through FillPreferences.
 */
#include "views/publishmenu.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "graphics/painting.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/imageexport.h"
#include "views/panehooks.h"
#include "views/solutionview.h"


// ---- the publish menu ------------------------------------------------------------------------

ChoosePublish::ChoosePublish(const char* title, int w, int h, chipindi* solution)
    : GADialogWindow(title, w, h),
      closebutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      actions{BHButton(10, 10, 200, 16, ButtonStyle::normal, "Open the Heat Map Publisher",
                       "Open the Heat Map Publisher"),
              BHButton(10, 35, 200, 16, ButtonStyle::normal, "Save the currently shown profiles' image",
                       "Save profiles"),
              BHButton(10, 60, 200, 16, enabledstyle(grgroupshown), "Copy current cluster genes to the clipboard",
                       "Copy current cluster to the clipboard")},
      solution(solution)
{
}

void ChoosePublish::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    closebutton.Paint();
    for (BHButton& b : actions)
        b.Paint();
    EndDraw();
}

void ChoosePublish::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN)
        CloseDialog(1);
}

const char* ChoosePublish::MouseHint(int x, int y)
{
    if (const char* h = closebutton.ProcessHint(x, y))
        return h;
    for (BHButton& b : actions)
        if (const char* h = b.ProcessHint(x, y))
            return h;
    return nullptr;
}

void ChoosePublish::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(1);
        return;
    }
    // The index found here is compared with HEATMAP (0), PROFILES (1) and COPY (2) below, so the
    // actions array must keep the order of that enum.
    int action = -1;
    for (int i = 0; i < 3 && action < 0; ++i)
        if (actions[i].style != ButtonStyle::disabled && ButtonPressed(actions[i], x, y))
            action = i;
    if (action < 0) {
        EndDraw();
        return;
    }
    // The heat map gets the solution pointer as it is, whereas the profiles need a non-null one
    // because it is dereferenced here. The copy tests group, contents and info link by link, which
    // keeps the cast from being read through null.
    if (action == HEATMAP)
        saveheatmapimage(solution);
    else if (action == PROFILES && solution)
        views::publishcurves(*solution);
    else if (action == COPY && grgroupshown && grgroupshown->contents && grgroupshown->contents->info)
        views::copy2clipboard(*static_cast<chipinfo*>(grgroupshown->contents->info));
}

// ---- the column chooser ----------------------------------------------------------------------

namespace {

struct boxtext {
    const char* label;
    const char* hint;
};
// Indexed by the Copy2Clipboard enum, so entry 8 must stay the scheme's text because COLORSCHEME
// is 8. The constructor picks entries by plain number, which the compiler cannot check against the
// enum.
constexpr boxtext kBoxes[Copy2Clipboard::NBROPTIONS] = {
    {"Use header row", "This option will add an header row to the table"},
    {"Cluster ID", "Copy Cluster ID / Name"},
    {"Gene Name", "Copy Gene Name"},
    {"Description", "Copy Gene Description"},
    {"Closest Cluster", "Copy Closest Cluster ID"},
    {"In Value", "Copy In Value"},
    {"Out Value", "Copy Out Value"},
    {"Fit Value", "Copy Fit Value"},
    {"Coloring Scheme", "Copy Coloring Scheme"},
    {"Gene used data", "Copy gene used data"},
    {"Gene raw data", "Copy gene raw data"},
};
}  // namespace

Copy2Clipboard::Copy2Clipboard(const char* title, int w, int h)
    : GADialogWindow(title, w, h),
      copybutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Copy cluster to clipboard", "Copy"),
      cancelbutton(w - 120, h - 24, 50, 16, ButtonStyle::normal, "Cancel", "Cancel"),
      helpbutton(10, h - 24, 40, 16, ButtonStyle::normal, "Show Help", "Help"),
      boxes{BHCheckBox(15, 25, 16, 16, 1, kBoxes[0].hint, kBoxes[0].label),
            BHCheckBox(15, 45, 16, 16, 1, kBoxes[1].hint, kBoxes[1].label),
            BHCheckBox(15, 65, 16, 16, 1, kBoxes[2].hint, kBoxes[2].label),
            BHCheckBox(15, 85, 16, 16, 1, kBoxes[3].hint, kBoxes[3].label),
            BHCheckBox(15, 105, 16, 16, 1, kBoxes[4].hint, kBoxes[4].label),
            BHCheckBox(15, 125, 16, 16, 1, kBoxes[5].hint, kBoxes[5].label),
            BHCheckBox(w / 2, 25, 16, 16, 1, kBoxes[6].hint, kBoxes[6].label),
            BHCheckBox(w / 2, 45, 16, 16, 1, kBoxes[7].hint, kBoxes[7].label),
            BHCheckBox(w / 2, 65, 16, 16, 0, kBoxes[8].hint, kBoxes[8].label),
            BHCheckBox(w / 2, 85, 16, 16, 0, kBoxes[9].hint, kBoxes[9].label),
            BHCheckBox(w / 2, 105, 16, 16, 0, kBoxes[10].hint, kBoxes[10].label)}
{
    // Saved ticks replace the defaults set above, where the first eight boxes are ticked and the
    // last three are clear. Without preferences those defaults stand.
    if (const clusterprefs* p = clusterpreferences())
        for (int i = 0; i < NBROPTIONS; ++i)
            boxes[i].state = p->CC2CCB[size_t(i)] ? 1 : 0;
    // A scheme column needs a selected scheme.
    boxes[COLORSCHEME].enabled = schemehooks().Count() > 0 && schemehooks().Selected() >= 0;
    SetButtonCopy();
}

void Copy2Clipboard::SetButtonCopy()
{
    bool any = false;
    // Starting at CLUSTERID (1) skips HEADER (0), since a header row alone gives no column to
    // copy.
    for (int i = CLUSTERID; i < NBROPTIONS; ++i)
        any = any || boxes[i].state;
    copybutton.style = enabledstyle(any);
}

void Copy2Clipboard::FillPreferences()
{
    // The array position is the box index, the same one the constructor reads back, so reordering
    // the enum would attach saved ticks to other columns.
    if (clusterprefs* p = clusterpreferences())
        for (int i = 0; i < NBROPTIONS; ++i)
            p->CC2CCB[size_t(i)] = int8_t(boxes[i].state);
}

void Copy2Clipboard::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(10, 5, "Specify format to use", 1);
    helpbutton.Paint();
    copybutton.Paint();
    cancelbutton.Paint();
    for (BHCheckBox& b : boxes)
        b.Paint();
    EndDraw();
}

void Copy2Clipboard::KeyDown(char key, int, int, int)
{
    // Return obeys the same condition as the Copy button, so the keyboard cannot accept a choice
    // without a column.
    if (key == KEYRETURN && copybutton.style != ButtonStyle::disabled)
        CloseDialog(1);
}

const char* Copy2Clipboard::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&copybutton, &cancelbutton, &helpbutton}, x, y))
        return h;
    for (BHCheckBox& b : boxes)
        if (const char* h = b.ProcessHint(x, y))
            return h;
    return nullptr;
}

void Copy2Clipboard::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (HelpPressed(helpbutton, x, y, "Dialogs/GeneListToClip.htm"))
        return;
    if (copybutton.style != ButtonStyle::disabled && ButtonPressed(copybutton, x, y)) {
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    for (BHCheckBox& b : boxes)
        if (b.ProcessClick(x, y)) {
            b.Paint();
            // The style must be recomputed before the button is painted, or Copy would show its
            // state from before this click.
            SetButtonCopy();
            copybutton.Paint();
            break;
        }
    EndDraw();
    Repaint();
}

