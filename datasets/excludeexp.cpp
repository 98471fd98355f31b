/*
 * Shows the experiments of a data set as a check list and builds a new text from the checked
 * columns. The keep vector, one mark per experiment, ties the parts together: clicks and the space
 * key flip it, the table draws it, the button states are derived from it and PrepareString picks
 * columns by it. PrepareString is entered twice per build: the outer call opens a progress window,
 * whose LaunchFunction calls it again to do the work. Toggle neither updates the buttons nor
 * repaints, so its callers must see to both, buttons first.
 */
#include "datasets/excludeexp.h"

#include "datasets/chipdb.h"
#include "datasets/listdrawing.h"
#include "datasets/savechoice.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "graphics/painting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

BHExcludeTable::BHExcludeTable(int x, int y, int w, int h, ExcludeExp* o)
    : BHTable(3, x, y, w, h), owner(o), checkbox(0, 0, 16, 16, 1, "Select Unselect Experiment", nullptr)
{
    static const char* const titles[3] = {"Num", "Name", "Keep"};
    for (short c = 0; c < 3; ++c)
        SetHeaderTitle(c, titles[c]);
    // DrawOneLine reads the first two shares only and ends the last column at the line's right
    // edge.
    widths = {0.2f, 0.6f, 0.205f};
    selectionmode = 0;
}

// The base class handles the press first and its result is passed on unchanged, so MouseDown still
// learns that the table was hit and refreshes the buttons after a toggle. The -1 test must precede
// the conversion to int, as it stands for no line.
int BHExcludeTable::CheckClickOnTable(int px, int py, unsigned long* line)
{
    const int press = BHTable::CheckClickOnTable(px, py, line);
    // A press on the "Keep" cell of a line toggles its mark.
    if (press == kTableSelection && line && *line != (unsigned long)-1 && GetClickedCol(px) == 2)
        owner->Toggle(int(*line));
    return press;
}

void BHExcludeTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    // Guards the keep access below, also for a data set that could not be read, where
    // Experiments() is 0.
    if (line < 0 || line >= owner->Experiments())
        return;
    const bool chosen = line == selected;
    // lineflags may be shorter than the list, hence the size test before the read.
    const bool marked = size_t(line) < lineflags.size() && lineflags[size_t(line)];
    const unsigned fill = chosen ? 0xA06060 : marked ? 0xA08080 : (line % 2 ? 0xE0E0E0 : 0xF0F0F0);
    const unsigned ink = chosen || marked ? 0xFFFFFF : 0x000000;
    const float usable = float(x2 - x1 - 1);
    // Both inner edges are computed from the left border, so neighbouring cells share an edge.
    // With x1 = 0 and x2 = 501 the edges are 0, 100, 400 and 501.
    const int left[4] = {x1, x1 + int(usable * widths[0]), x1 + int(usable * (widths[0] + widths[1])), x2};
    for (int c = 0; c < 3; ++c)
        dbcell(left[c], y1, left[c + 1] + 1, y2 + 1, fill, fill);
    for (int c = 0; c < 3; ++c)
        dbcell(left[c], y1, left[c] + 1, y2 + 1, 0xB0B0B0, 0xB0B0B0);
    char number[16];
    const int digits = snprintf(number, sizeof number, "%d", line + 1);
    // Centres the number by its digit count: a column 100 wide and two digits give (100 - 8 - 6) /
    // 2 = 43. The max keeps a very narrow column from pushing it left of the cell.
    dbtext(number, left[0] + std::max(0, (left[1] - left[0] - 8 - 3 * digits) / 2), y1 + 3, ink, 1);
    dbtext(owner->ExperimentName(line).c_str(), left[1] + 5, y1 + 3, ink);
    // One check box serves the whole table: it is moved to the line being drawn, given that line's
    // mark and painted, so its state afterwards belongs to the last line drawn.
    checkbox.x = (left[2] + left[3]) / 2 - 8;
    checkbox.y = y1 - 2;
    checkbox.state = owner->keep[size_t(line)];
    checkbox.Paint();
}

ExcludeExp::ExcludeExp(const char* title, int w, int h, const char* p, const char* name, ChipDB* db)
    : GADialogWindow(title, w, h), explorer(db), path(p ? p : ""), filename(name ? name : ""),
      savebutton(w - 80, h - 24, 60, 16, ButtonStyle::normal, "Save dataset", "Save"),
      closebutton(w - 230, h - 24, 60, 16, ButtonStyle::chosen, "Close the dialog (ESC)", "Close"),
      helpbutton(10, h - 24, 50, 16, ButtonStyle::chosen, "Display help on this window", "Help"),
      clipbutton(w - 150, h - 24, 60, 16, ButtonStyle::chosen, "Copy new dataset to clipboard", "Clipboard")
{
    // An unreadable file (the reader told the user) leaves an empty list.
    if (reader.FillFromPath(path.c_str(), 0) == 0 && reader.nbrheadercells > 2)
        keep.assign(size_t(reader.nbrheadercells - 2), 1);
    // The table fills the space between the two placards of PaintAll: it starts at 45 and ends at
    // 45 + h - 80 = h - 35, where the lower one begins. Resize repeats these figures and the
    // button positions, so change them together.
    table = std::make_unique<BHExcludeTable>(0, 45, w, h - 80, this);
    table->SetIsTransparent(0);
    if (!keep.empty()) {
        table->SetNofLines(Experiments());
        table->SetSimpleSelection(0);
    }
    SetCanResize(1);
    SetMinSize(400, 200);
    // At this point all marks are set, so Save and Clipboard start disabled until an experiment is
    // dropped.
    PrepareSaveButton(0);
}

ExcludeExp::~ExcludeExp() = default;

// Splits the header line anew on each call. Experiment e, counted from 0, is cell e + 2, because
// the ID and description cells come first; a header too short for it gives an empty name.
std::string ExcludeExp::ExperimentName(int e) const
{
    std::vector<DatasetCell> cells;
    SplitDatasetLine(reader.lines.empty() ? nullptr : reader.lines[0].start, cells);
    if (size_t(e) + 2 >= cells.size())
        return {};
    BHString s;
    AppendDatasetCell(cells[size_t(e) + 2], &s);
    return s.getText() ? s.getText() : "";
}

void ExcludeExp::PrepareSaveButton(char paint)
{
    const int kept = int(std::count(keep.begin(), keep.end(), 1));
    // With five experiments, two to four kept enable the buttons; one or five disable them. An
    // empty list fails the first test.
    const bool cansave = kept >= 2 && kept < Experiments();
    savebutton.style = enabledstyle(cansave);
    clipbutton.style = cansave ? ButtonStyle::chosen : ButtonStyle::disabled;
    if (paint) {
        savebutton.Paint();
        clipbutton.Paint();
    }
}

void ExcludeExp::Toggle(int e)
{
    // Indexes out of range are ignored, so KeyDown can pass the table's selection without checking
    // it.
    if (e >= 0 && e < Experiments())
        keep[size_t(e)] = !keep[size_t(e)];
}

ExcProgressWin::ExcProgressWin(ExcludeExp* o) : StdProgressWin("Excluding experiments", "Working", 200, 50, o) {}

// Runs inside ShowDialog of the outer PrepareString call. That call has already set progress, so
// this second one takes the building branch, with the arguments stored in the owner.
void ExcProgressWin::LaunchFunction()
{
    auto* remover = static_cast<ExcludeExp*>(owner);
    remover->PrepareString(remover->building, remover->buildseparator);
}

void ExcludeExp::PrepareString(BHString* text, char separator)
{
    if (reader.lines.empty() || Experiments() == 0)
        return;
    // Outer call: stores the arguments for LaunchFunction and shows the window; the text is
    // complete when ShowDialog returns.
    if (!progress) {
        building = text, buildseparator = separator;
        ExcProgressWin window(this);
        progress = &window;
        window.ShowDialog();
        // The window is about to go out of scope. A progress pointer left set would make the next
        // build skip its own window and use a dead one.
        progress = nullptr, building = nullptr;
        return;
    }
    const char sep[2] = {separator, 0};
    std::vector<DatasetCell> cells;
    const int experiments = Experiments();
    // Missing cells are written as empty ones, so each line gets as many separators as the header.
    // With A and C kept of A, B, C, a line with the cells g1, desc, 5 becomes "g1,desc,5,".
    auto appendline = [&](const char* line) {
        SplitDatasetLine(line, cells);
        for (int c = 0; c < 2; ++c) {
            if (c)
                text->append(sep, 1);
            if (size_t(c) < cells.size())
                AppendDatasetCell(cells[size_t(c)], text);
        }
        for (int e = 0; e < experiments; ++e) {
            if (!keep[size_t(e)])
                continue;
            text->append(sep, 1);
            if (size_t(e) + 2 < cells.size())
                AppendDatasetCell(cells[size_t(e) + 2], text);
        }
    };
    text->reserve(size_t(reader.text.length()) + 16);
    appendline(reader.lines[0].start);
    for (int i = 1; i < reader.nbrlines; ++i) {
        // A line without a first cell (an empty line) is left out.
        if (!reader.lines[size_t(i)].firstcell)
            continue;
        progress->UpdateProgress(i, reader.nbrlines, 0);
        // The line end goes before each further line, not after it, which leaves none at the end
        // of the text.
        text->append("\n", 1);
        appendline(reader.lines[size_t(i)].start);
    }
    progress->UpdateProgress(reader.nbrlines, reader.nbrlines, 1);
}

// Uses tabs where ApplyChanges uses commas. getText may give null when nothing was built, so an
// empty string stands in for it.
void ExcludeExp::HandleClip()
{
    BHString text;
    PrepareString(&text, '\t');
    if (txt2clipboard)
        txt2clipboard(text.getText() ? text.getText() : "");
    message(-1, "Clipboard filled");
}

char ExcludeExp::ApplyChanges(int code)
{
    if (code != 1)
        return 0;
    BHString text;
    PrepareString(&text, ',');
    // The comma text reaches the clipboard before the dialog opens, and so replaces its content
    // even when the user then declines to save.
    if (txt2clipboard)
        txt2clipboard(text.getText() ? text.getText() : "");
    const std::string folder = explorer ? explorer->listing.Path() : std::string();
    ExpFilteredSaveDialog choice("Save modified dataset options", 360, 220, &text, folder.c_str(), "Excluded.csv");
    return char(choice.ShowDialog() != 0);
}

// Draws without BeginDraw or EndDraw, which are left to the callers. The placards come first
// because the texts and buttons lie on top of them.
void ExcludeExp::PaintAll(char)
{
    MyDrawPlacard(0, 0, width, 45, 0);
    MyDrawPlacard(0, height - 35, width, height, 0);
    outtextxyshaded(20, 10, "File Path", 1);
    dbtext(path.c_str(), 80, 10, 0, 1);
    outtextxyshaded(20, 26, "Uncheck the experiments you want to discard.", 0);
    for (BHButton* b : {&savebutton, &closebutton, &helpbutton, &clipbutton})
        b->Paint();
    table->Paint();
}

void ExcludeExp::Resize(int w, int h, char)
{
    savebutton.SetPositionAndSize(w - 80, h - 24, 60, 16);
    clipbutton.SetPositionAndSize(w - 150, h - 24, 60, 16);
    closebutton.SetPositionAndSize(w - 230, h - 24, 60, 16);
    helpbutton.SetPositionAndSize(10, h - 24, 50, 16);
    table->Resize(0, 45, w, h - 80);
    BeginDraw();
    PaintAll(1);
    EndDraw();
    Repaint();
}

void ExcludeExp::FormCreate()
{
    BeginDraw();
    PaintAll(1);
    EndDraw();
}

void ExcludeExp::KeyDown(char key, int modifiers, int x, int y)
{
    // Return acts as the Save button and obeys its disabled state; the dialog stays open when
    // nothing was saved.
    if (key == KEYRETURN) {
        if (savebutton.style != ButtonStyle::disabled && ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    BeginDraw();
    bool used = false;
    if (key == ' ') {
        Toggle(table->selected);
        used = true;
    } else {
        used = table->HandleKeyDown(key, char(modifiers), x, y) != 0;
    }
    if (used) {
        // A key may have changed a mark, so the button states are derived again before PaintAll
        // draws them.
        PrepareSaveButton(0);
        PaintAll(1);
    }
    EndDraw();
    if (used)
        Repaint();
}

const char* ExcludeExp::MouseHint(int x, int y)
{
    return ButtonHint({&savebutton, &closebutton, &helpbutton, &clipbutton}, x, y);
}

void ExcludeExp::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (clipbutton.style != ButtonStyle::disabled && ButtonPressed(clipbutton, x, y)) {
        HandleClip();
        return;
    }
    if (savebutton.style != ButtonStyle::disabled && ButtonPressed(savebutton, x, y)) {
        if (ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, "ProjectExplorer/POExclude.htm"))
        return;
    unsigned long line = (unsigned long)-1;
    const int press = table->CheckClickOnTable(x, y, &line);
    if (press != kTableNothing) {
        // CheckClickOnTable may already have flipped a mark, so the buttons must be updated before
        // the repaint.
        PrepareSaveButton(0);
        PaintAll(1);
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
}

char ExcludeExp::MouseOk4Drag(int x, int y, int) { return table->OkDrag(x, y); }

void ExcludeExp::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    const bool used = table->ProcessDrag(x0, y0, x, y);
    if (used)
        PaintAll(1);
    EndDraw();
    if (used)
        Repaint();
}

void ExcludeExp::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    const bool used = table->ProcessDrop(x0, y0, x, y);
    if (used)
        PaintAll(1);
    EndDraw();
    if (used)
        Repaint();
}

void ExcludeExp::MouseWheel(int x, int y, int delta)
{
    if (!table->HasFocus(x, y))
        return;
    BeginDraw();
    table->HandWheelDelta(delta);
    PaintAll(1);
    EndDraw();
    Repaint();
}

// Returns what CloseDialog was given: 1 after a save, 0 from the Close button.
int RunExperimentRemover(ChipDB& explorer, const char* path, const char* name)
{
    ExcludeExp remover("Remove experiments", 500, 400, path, name, &explorer);
    return remover.ShowDialog();
}
