/*
 * Lets the user pick two or more files of type code BCSV from the explorer's listing and merge
 * them. The constructor collects the files once; datasets and selection are parallel vectors, and
 * a table line is an index into both. SelectLine changes the marks and SetButtons derives the
 * count and the Merge button's state from them, which Return and the mouse both obey. ApplyChanges
 * turns the marks into paths, merges them and opens the save dialog, whose outcome reaches
 * RunDatasetMerger through saved.
 */
#include "datasets/expmerger.h"

#include "datasets/chipdb.h"
#include "datasets/datasetmerge.h"
#include "datasets/listdrawing.h"
#include "datasets/savechoice.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "graphics/painting.h"

#include <cstdio>
#include <cstring>
#include <string>

DatasetsTable::DatasetsTable(int x, int y, int w, int h, ExpMerger* m) : BHTable(4, x, y, w, h), merger(m)
{
    static const char* const titles[4] = {"#", "File", "Last modification", "Size"};
    for (short c = 0; c < 4; ++c)
        SetHeaderTitle(c, titles[c]);
    widths = {0.1f, 0.605f, 0.2f, 0.1f};
    selectionmode = 0;
}

void DatasetsTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    if (line < 0 || line >= merger->nbrdatasets)
        return;
    const DirProjectMember* file = merger->datasets[size_t(line)];
    const bool chosen = merger->selection[size_t(line)] != 0;
    const unsigned fill = chosen ? 0x109010 : (line % 2 ? 0xD0D0D0 : 0xE0E0E0);
    const unsigned frame = chosen ? 0x107010 : 0xB0B0B0;
    const unsigned ink = chosen ? 0xFFFFFF : 0x000000;
    const float usable = float(x2 - x1 - 1);
    int left[5];
    float sum = 0;
    // Turns the width fractions into five edges, the fifth being the right side of the last cell.
    // With usable = 500 and the constructor's widths they lie at x1 plus 0, 50, 352, 452 and 502.
    for (int c = 0; c <= 4; ++c) {
        left[c] = x1 + int(usable * sum);
        if (c < 4)
            sum += widths[size_t(c)];
    }
    // The number cell is one shade darker than its row: 0xE0E0E0 becomes 0xD0D0D0. Both plain
    // fills have bytes of at least 0xD0, so the subtraction never borrows from the next colour
    // byte.
    dbcell(left[0], y1, left[1] + 1, y2 + 1, chosen ? 0x006000 : 0xA0A0A0, chosen ? 0x008000 : fill - 0x101010);
    for (int c = 1; c < 4; ++c)
        dbcell(left[c], y1, left[c + 1] + 1, y2 + 1, frame, fill);
    char number[16];
    snprintf(number, sizeof number, "%3d", line + 1);
    dbtext(number, left[0] + 2, y1 + 3, ink, 2);
    dbtext(file->name.c_str(), left[1] + 2, y1 + 3, ink);
    dbtext(file->GetLastModDateStr(), left[2] + 4, y1 + 3, ink);
    dbtext(file->GetFileSizeStr(), left[3] + 4, y1 + 3, ink);
}

ExpMerger::ExpMerger(const char* title, int w, int h, ChipDB* db)
    : GADialogWindow(title, w, h),
      mergebutton(w - 70, h - 24, 50, 16, ButtonStyle::disabled, "Merge Experiments (RETURN)", "Merge"),
      cancelbutton(w - 130, h - 24, 50, 16, ButtonStyle::chosen, "Close the dialog (ESC)", "Cancel"),
      helpbutton(10, h - 24, 50, 16, ButtonStyle::chosen, "Help", "Help"), explorer(db)
{
    SetMinSize(500, 150);
    // The table fills the space between the 30 pixel top strip and the 35 pixel bottom strip,
    // hence h - 65: a height of 300 leaves 235. Paint and Resize use the same numbers and must
    // change with them.
    table = std::make_unique<DatasetsTable>(0, 30, w, h - 65, this);
    // The pointers belong to the explorer's listing, so that listing must not be rebuilt while
    // this dialog is using them.
    const FolderListing& l = explorer->listing;
    for (int i = 0; i < l.Files(); ++i)
        if (DirProjectMember* f = l.File(i); f && strcmp(f->typecode, "BCSV") == 0)
            datasets.push_back(f);
    nbrdatasets = int(datasets.size());
    selection.assign(datasets.size(), 0);
    table->SetNofLines(nbrdatasets);
}

ExpMerger::~ExpMerger() = default;

void ExpMerger::SetButtons()
{
    // Counts afresh instead of adjusting the old number, so it has to be called after a change to
    // selection; nbrselected also decides how the next press is taken.
    nbrselected = 0;
    for (char s : selection)
        nbrselected += s != 0;
    mergebutton.style = enabledstyle(nbrselected >= 2);
}

void ExpMerger::Paint(char)
{
    MyDrawPlacard(0, 0, width, 30, 0);
    MyDrawPlacard(0, height - 35, width, height, 0);
    mergebutton.Paint();
    cancelbutton.Paint();
    helpbutton.Paint();
    table->Paint();
    outtextxyshaded(10, 10, "Choose datasets to merge by clicking on it while holding the 'Shift' key down", 0);
}

void ExpMerger::Resize(int w, int h, char)
{
    helpbutton.SetPositionAndSize(10, h - 24, 50, 16);
    mergebutton.SetPositionAndSize(w - 70, h - 24, 50, 16);
    cancelbutton.SetPositionAndSize(w - 130, h - 24, 50, 16);
    table->Resize(0, 30, w, h - 65);
    BeginDraw();
    Paint(1);
    EndDraw();
    Repaint();
}

void ExpMerger::FormCreate()
{
    BeginDraw();
    Paint(1);
    EndDraw();
}

void ExpMerger::SelectLine(int line, bool modifier)
{
    if (line < 0 || line >= nbrdatasets)
        return;
    if (modifier && nbrselected > 0) {
        selection[size_t(line)] = !selection[size_t(line)];
    } else {
        selection.assign(selection.size(), 0);
        selection[size_t(line)] = 1;
    }
    SetButtons();
}

void ExpMerger::KeyDown(char key, int, int, int)
{
    // Return bypasses the button's own press test, so the disabled state is checked here.
    if (key == KEYRETURN && mergebutton.style != ButtonStyle::disabled) {
        ApplyChanges(0);
        CloseDialog(1);
    }
}

const char* ExpMerger::MouseHint(int x, int y)
{
    return ButtonHint({&mergebutton, &cancelbutton, &helpbutton}, x, y);
}

void ExpMerger::MouseDown(int x, int y, int, int modifiers)
{
    BeginDraw();
    if (HelpPressed(helpbutton, x, y, "ProjectExplorer/PExplorerMerge.htm"))
        return;
    if (mergebutton.style != ButtonStyle::disabled && ButtonPressed(mergebutton, x, y)) {
        ApplyChanges(0);
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    bool used = false;
    // Leaves out the header strip, so a press on a column title does not select a data set.
    const bool below = table->HasFocus(x, y) && y > table->y + BHTable::kHeader;
    // A modified press goes straight to SelectLine and does not pass through the table's click
    // handling, which serves the plain presses below.
    if (modifiers != 0 && nbrselected > 0) {
        if (below) {
            SelectLine(table->GetClickedLine(y), true);
            used = true;
        }
    } else {
        // The value -1 stands for no line; it stays in place if the table reports none, and
        // SelectLine is then not called.
        unsigned long line = (unsigned long)-1;
        const int press = table->CheckClickOnTable(x, y, &line);
        if (press == kTableSelection && below && line != (unsigned long)-1)
            SelectLine(int(line), false);
        used = press != kTableNothing;
    }
    if (used) {
        Paint(1);
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
}

char ExpMerger::MouseOk4Drag(int x, int y, int) { return table->OkDrag(x, y); }

void ExpMerger::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    const bool used = table->ProcessDrag(x0, y0, x, y);
    if (used)
        Paint(1);
    EndDraw();
    if (used)
        Repaint();
}

void ExpMerger::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    const bool used = table->ProcessDrop(x0, y0, x, y);
    if (used)
        Paint(1);
    EndDraw();
    if (used)
        Repaint();
}

void ExpMerger::MouseWheel(int x, int y, int delta)
{
    // Tested before BeginDraw, so a wheel turn outside the table leaves no drawing block open.
    if (!table->HasFocus(x, y))
        return;
    BeginDraw();
    table->HandWheelDelta(delta);
    Paint(1);
    EndDraw();
    Repaint();
}

void ExpMerger::ApplyChanges(int)
{
    // The paths are gathered in table order, not in the order of the clicks. If one path cannot be
    // had, or the merge returns non-zero, the method leaves with saved unchanged.
    SetButtons();
    if (nbrselected < 2)
        return;
    std::vector<std::string> paths;
    for (int i = 0; i < nbrdatasets; ++i) {
        if (!selection[size_t(i)])
            continue;
        std::string path;
        if (!explorer->ListedPath(datasets[size_t(i)], path))
            return;
        paths.push_back(path);
    }
    BHString merged;
    std::string warnings, caution;
    if (MergeDatasetFiles(paths, &merged, &explorer->log, &warnings, &caution) != 0)
        return;
    // Shown here too, where the merge was asked: a file sharing no gene with
    // the others makes a merge of empty cells.
    if (!warnings.empty())
        message(0, "The datasets were merged%s%s, with these warnings:\n%s\nThe merged dataset can be saved or "
                   "dropped (Close) in the next dialog.",
                caution.empty() ? "" : ", but ", caution.c_str(), warnings.c_str());
    const std::string folder = explorer->listing.Path();
    // The dialog is given the address of merged, which therefore has to stay alive until
    // ShowDialog returns.
    ExpMergerSaveDialog choice("Save Merged Dataset Option", 360, 220, &merged, folder.c_str(), nullptr);
    if (choice.ShowDialog() != 0)
        saved = 1;
}

int RunDatasetMerger(ChipDB& explorer)
{
    ExpMerger merger("Dataset Merger", 500, 300, &explorer);
    merger.SetCanResize(1);
    merger.ShowDialog();
    // The answer comes from saved and not from the dialog's result, because the dialog also closes
    // with 1 when the merge failed or its result was dropped.
    return merger.saved;
}
