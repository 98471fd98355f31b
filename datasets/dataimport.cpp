/*
 * Draws and runs an eight-page import wizard that turns pasted or loaded text into a table of
 * experiments. The wizard object holds the shared state: the page number in step, the chosen
 * block, the name and description columns, the header marks and the experiments. Its three tables
 * only read that state while painting, through their owner pointer. Clicks and keys change the
 * state. SelectNextStep then checks it, prepares the following page and lays the dialog out again.
 * The last page sends the generated text to the clipboard or a file, and a saved path can go back
 * to the caller through resultpath.
 */
#include "datasets/dataimport.h"

#include "datasets/beforeloadclip.h"
#include "datasets/direxplorer.h"
#include "datasets/explorerwindow.h"
#include "datasets/savebrowser.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// The block, name and header colours serve both as the page tag in kSteps and as the cell colour
// in the grid, so the tag at the top works as a legend for the cells below.
constexpr unsigned kBlockColour = 0x007F00;
constexpr unsigned kNameColour = 0x7F0000;
constexpr unsigned kDescColour = 0x00A0FF;
constexpr unsigned kHeaderColour = 0x00007F;

// Leaves its frame and fill colours set. Code that draws afterwards has to choose its own colour,
// as drawtext does with its ink.
void fillcell(int x1, int y1, int x2, int y2, unsigned frame, unsigned fill)
{
    setcolor(frame);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

// Bold is switched off again after the text, so callers need not restore the font style.
void drawtext(int x, int y, const char* s, unsigned ink, bool bold = false)
{
    setcolor(ink);
    if (bold)
        setfontstyle(1);
    macApp->SecDrawString(s, x, y);
    if (bold)
        setfontstyle(0);
}

// A text drawn twice one pixel apart: the bold of the line numbers.
void doubletext(int x, int y, const char* s, unsigned ink)
{
    drawtext(x, y, s, ink);
    drawtext(x + 1, y, s, ink);
}

// The number is printed as it is given. The caller turns an index into a visible number first,
// with FileLine in the grid and line + 1 in the experiment table.
void linenumbercell(int x1, int y1, int x2, int y2, int number)
{
    fillcell(x1, y1, x2, y2, 0x808080, 0xC0C0C0);
    char n[16];
    snprintf(n, sizeof n, "%d", number);
    drawtext(x1 + 2, y1 + 3, n, 0, true);
}

// The tag fills the small box behind the page number. PaintHeader also tests it against white to
// pick the shading of that number. line2 may be null, and then nothing is drawn for it.
struct StepText {
    unsigned tag;
    const char* title;
    const char* line1;
    const char* line2;
};

// Indexed directly by step, so the order here must match the cases of SelectNextStep, PaintBody
// and MouseDown. The user sees step + 1: entry 2, the block selection, is shown as "Step 3".
const StepText kSteps[8] = {
    {0xFFFFFF, "Select Data Source.", "Paste your data from the clipboard or open a data file.",
     "Click the Next button to continue."},
    {0xFFFFFF, "Select the column and text delimiters.", "Use the appropriate checkboxes to decode your data.",
     "Click the Next button to continue."},
    {kBlockColour, "Select the upper left part of the numerical part of your data.",
     "Maintain the shift key down and select the lower right part of your data.",
     "You will be able to exclude columns later."},
    {kNameColour, "Select the gene name column.",
     "Click on the \"None\" button if you don't have a gene name column.",
     "Or click on any cell of the gene name column."},
    {0x0080FF, "Select the gene description column.",
     "Click on the \"None\" button if you don't have a gene description column.",
     "Or click on any cell of the gene description column."},
    {kHeaderColour, "Select your data headers.",
     "Click on the \"None\" button if you don't have an experiment header.",
     "Or click on any cell of the experiment header.Use the shift key to select multiple headers."},
    {0xFFFFFF, "Exclude experiments.", "Click on the checkboxes to include exclude experiments.",
     "Click the Next button to continue."},
    {0xFFFFFF, "Save imported data.", "Choose one of the following options.", nullptr},
};

// Each pair holds the label, then the hint; the constructor passes them on in the reverse order.
// The row number is the value kept in columnbox, and row 4 is tested by number for the field of a
// custom character.
const char* const kColumnBoxes[5][2] = {{"Comma", "Use comma as column delimiter"},
                                        {"Space", "Use space as column delimiter"},
                                        {"Semicolon", "Use semicolon as column delimiter"},
                                        {"Tab", "Use tab as column delimiter"},
                                        {"Other", "Use a specified column delimiter"}};
// Same layout as the column boxes. The row number is the value of textbox, and row 2 is the one
// with a custom character.
const char* const kTextBoxes[3][2] = {{"None", "Use no text delimiter"},
                                      {"Double quotes", "Use double quotes as text delimiter"},
                                      {"Other", "Use a specified text delimiter"}};

// Both ends are included. A negative lo means that nothing has been chosen yet, and then no value
// matches: within(3, 2, 5) is true, within(-1, -1, -1) is false.
bool within(int v, int lo, int hi) { return lo >= 0 && v >= lo && v <= hi; }

} // namespace

// --- the raw lines ---

BHDataImporterTable::BHDataImporterTable(DataImport* o, int x_, int y_, int w_, int h_)
    : BHTable(2, x_, y_, w_, h_), owner(o)
{
    // These widths are shares of the table width, which DrawOneLine multiplies out. The two other
    // tables hold their widths in pixels.
    widths = {0.05f, 0.955f};
    SetHeaderTitle(0, "#");
    SetHeaderTitle(1, "Content");
    selectionmode = 0;
}

void BHDataImporterTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    unsigned ink;
    // The call also fills ink through the pointer, so it must come before any text is drawn.
    const unsigned back = ImporterLineColour(*this, line, &ink);
    float left = float(x1);
    for (int c = 0; c < 2; ++c) {
        const float cw = widths[size_t(c)] * float(x2 - x1 - 1);
        // The position is kept as a float and cut to whole pixels only here. The right edge of one
        // column and the left edge of the next come from the same sum, so rounding leaves no gap
        // between them.
        const int cx = int(left), cr = int(left + cw);
        left += cw;
        fillcell(cx, y1, cr, y2, back, back);
        setcolor(0xB0B0B0);
        ::line(cx, y1, cx, y2);
        ClipWithin clip(cx + 1, y1, cr, y2);
        if (c == 0) {
            char n[16];
            snprintf(n, sizeof n, "%d", owner->FileLine(line));
            doubletext(cx + 2, y1 + 3, n, ink);
        } else if (line >= 0 && line < owner->nbrlines) {
            const char* s = owner->linetable[size_t(line)];
            // A very long line shows its beginning only.
            char shown[240];
            // A line of 239 characters is shown whole and still leaves room for the closing zero.
            // From 240 characters on, only the first 199 are kept. strnlen stops at 240, so a huge
            // line costs no more to paint than a short one.
            const size_t n = strnlen(s, 240);
            const size_t kept = n >= 240 ? 199 : n;
            memcpy(shown, s, kept);
            shown[kept] = 0;
            drawtext(cx + 2, y1 + 3, shown, ink);
        }
    }
}

// --- the grid ---

BHDataImporterFullTable::BHDataImporterFullTable(DataImport* o, int x_, int y_, int w_, int h_)
    : BHFullTable(1, x_, y_, w_, h_), owner(o)
{
    selectionmode = 0;
    // This reads owner->widest, so the wizard must have its own fields ready before it creates the
    // grid.
    UpdateNofCols();
}

// Must run whenever the widest row changes. Column 0 holds the line numbers, so data cell 0 sits
// in column 1. With widest at 3 there are four columns, 50 + 3 * 100 = 350 pixels in all. The view
// width is worked out last because it depends on the widths.
void BHDataImporterFullTable::UpdateNofCols()
{
    SetNumberOfColumns(owner->widest + 1);
    widths.assign(size_t(columns), 100.0f);
    widths[0] = 50.0f;
    SetHeaderTitle(0, "#");
    char title[24];
    for (int c = 1; c < columns; ++c) {
        snprintf(title, sizeof title, "Col %d", c);
        SetHeaderTitle(short(c), title);
    }
    CalcViewWidth();
}

// Picks the colours from the page and the current choices, then writes the start of the cell's
// text. It changes nothing in the wizard, so a new choice shows only after a repaint.
void BHDataImporterFullTable::DrawOneCellBody(int x1, int y1, int x2, int y2, int line, int column)
{
    if (column == 0) {
        linenumbercell(x1, y1, x2, y2, owner->FileLine(line));
        return;
    }
    const DataImport& d = *owner;
    // Two numberings meet here. firstcol, lastcol, namecol and desccol count grid columns from 1
    // and are compared with column, while lineinfo counts cells from 0 and needs cell.
    const int cell = column - 1;
    // Rows may be shorter than the widest one. This test guards the reads of starts and ends
    // below, so it must stay ahead of them.
    const bool exists = line >= 0 && line < int(d.lineinfo.size()) && cell < d.lineinfo[size_t(line)].cellcount;
    const bool blocklines = within(line, d.firstline, d.lastline);
    const bool inblock = blocklines && within(column, d.firstcol, d.lastcol);
    unsigned frame = 0xB0B0B0, fill = 0xFFFFFF, ink = 0;
    // Counts pages as the user sees them, one more than d.step. The 2 below is therefore the
    // delimiter page and 6 is the header page.
    const int step = d.step + 1;
    // On the delimiter page a cell that its row does not have and a cell without a start get
    // different colours, which shows at once whether the chosen delimiter splits the rows evenly.
    if (step == 2) {
        if (!exists)
            frame = fill = 0x8080FF;
        else if (!d.GetCellStart(cell, line))
            frame = 0x7F7F00, fill = 0xFFFF00;
    } else if (step >= 3 && step <= 6) {
        // The tests below run by priority: the block first, then the name and description columns,
        // then headers. With a block in columns 3 to 5, a header row gets the dark header colour
        // in column 4 and the pale one in an unused column 7. Header marks show on this page only.
        const bool header = step == 6 && line < int(d.lineinfo.size()) && d.lineinfo[size_t(line)].header;
        const bool named = column == d.namecol, described = column == d.desccol;
        if (inblock)
            frame = fill = kBlockColour, ink = 0xFFFFFF;
        else if (step >= 4 && named && blocklines)
            frame = fill = kNameColour, ink = 0xFFFFFF;
        else if (step == 4 && named)
            frame = fill = 0xFFB0B0;
        else if (step >= 5 && described && blocklines)
            frame = fill = kDescColour, ink = 0xFFFFFF;
        else if (step == 5 && described)
            frame = fill = 0x80C0FF;
        else if (header && (within(column, d.firstcol, d.lastcol) || named || described))
            frame = fill = kHeaderColour, ink = 0xFFFFFF;
        else if (header)
            frame = fill = 0x8080FF;
    }
    fillcell(x1, y1, x2, y2, frame, fill);
    // On the first page, or where the row has no such cell, the coloured box is all there is to
    // draw. Going on with a missing cell would index past the row's cells.
    if (!exists || step < 2)
        return;
    const LineInfo& l = d.lineinfo[size_t(line)];
    // The bounds of a cell sit at twice its number, so cell 3 uses entry 6 of both starts and
    // ends.
    const char* s = l.starts[2 * cell];
    // The length comes from the two pointers, not from a closing zero. At most 63 characters are
    // copied, so the zero added below still fits in the 64 bytes.
    const size_t n = std::min<size_t>(size_t(l.ends[2 * cell] - s), 63);
    char shown[64];
    memcpy(shown, s, n);
    shown[n] = 0;
    // One pixel higher than the cell's middle keeps underscores inside the row.
    ClipWithin clip(x1 + 1, y1, x2 - 1, y2);
    drawtext(x1 + 2, y1 + 3, shown, ink);
}

// --- the experiments ---

BHDataImporterExpTable::BHDataImporterExpTable(DataImport* o, int x_, int y_, int w_, int h_)
    : BHFullTable(5, x_, y_, w_, h_), owner(o), box(0, 0, 16, 16, 0, "Select Unselect Experiment", nullptr)
{
    selectionmode = 0;
    widths = {50.0f, 100.0f, 250.0f, 100.0f, 200.0f};
    const char* titles5[] = {"#", "Enabled", "Name", "Valid values", "Status"};
    for (short c = 0; c < 5; ++c)
        SetHeaderTitle(c, titles5[c]);
    CalcViewWidth();
}

void BHDataImporterExpTable::DrawOneCellBody(int x1, int y1, int x2, int y2, int line, int column)
{
    const DataImport& d = *owner;
    // The table may ask for a row that has no experiment behind it; such a row stays unpainted.
    if (line < 0 || line >= int(d.experiments.size()))
        return;
    const ExperimentInfo& x = d.experiments[size_t(line)];
    if (column == 0) {
        linenumbercell(x1, y1, x2, y2, line + 1);
        return;
    }
    fillcell(x1, y1, x2, y2, 0xB0B0B0, 0xFFFFFF);
    // Rows without numerical data are greyed, and the checkbox below is disabled for them too.
    // MouseDown applies the same rule and refuses to toggle them.
    const unsigned ink = x.hasdata ? 0 : 0xB0B0B0;
    char s[300];
    ClipWithin clip(x1 + 1, y1, x2 - 1, y2);
    switch (column) {
    case 1:
        // One checkbox object serves all rows. It is moved and given the row's state just before
        // each paint, so its fields tell nothing about a particular row afterwards.
        box.x = (x1 + x2) / 2 - 8, box.y = y1 - 2;
        box.state = x.enabled;
        box.enabled = x.hasdata;
        box.Paint();
        break;
    case 2:
        if (x.name.empty())
            snprintf(s, sizeof s, "Untitled experiment %d", line + 1);
        else
            snprintf(s, sizeof s, "%s", x.name.c_str());
        drawtext(x1 + 2, y1 + 3, s, ink, true);
        break;
    case 3:
        // The count of valid values is set against the number of lines in the block, for instance
        // "38 / 40".
        snprintf(s, sizeof s, "%d / %d", x.validcount, d.BlockLines());
        drawtext(x1 + 2, y1 + 3, s, ink);
        break;
    case 4:
        // Only the first status that applies is shown: no data, then excluded, then unreadable
        // cells, then values at the missing mark. An enabled experiment with none of these keeps
        // an empty status.
        if (!x.hasdata) {
            drawtext(x1 + 2, y1 + 3, "No numerical data", 0x0000FF);
        } else if (!x.enabled) {
            drawtext(x1 + 2, y1 + 3, "Excluded by user", 0);
        } else if (x.unreadable > 0) {
            // Written as they stand, they read as missing values.
            snprintf(s, sizeof s, x.unreadable == 1 ? "%d cell is no number" : "%d cells are no number",
                     x.unreadable);
            drawtext(x1 + 2, y1 + 3, s, 0x0000C0);
        } else if (x.pastmark > 0) {
            // 1e30 marks a missing value: so does any number as large.
            snprintf(s, sizeof s, x.pastmark == 1 ? "%d cell is 1e30 or more" : "%d cells are 1e30 or more",
                     x.pastmark);
            drawtext(x1 + 2, y1 + 3, s, 0x0000C0);
        }
        break;
    }
}

// --- the wizard ---

DataImport::DataImport(const char* title, int w, int h, const char* selected, const char* organism)
    : GADialogWindow(title, w, h), selectedfile(selected ? selected : ""), organismfolder(organism ? organism : ""),
      loadselected(0, 0, 140, 16, ButtonStyle::chosen, "Load previously selected file", "Load Selected File"),
      getclipboard(0, 0, 140, 16, ButtonStyle::normal, "Get Data From Clipboard", "Get Data From Clipboard"),
      closebutton(0, 0, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      helpbutton(0, 0, 50, 16, ButtonStyle::normal, "Help", "Help"),
      loadfile(0, 0, 140, 16, ButtonStyle::normal, "Load From File", "Load From File"),
      nextbutton(0, 0, 60, 16, ButtonStyle::disabled, "Next (Right arrow)", "Next"),
      previousbutton(0, 0, 60, 16, ButtonStyle::disabled, "Previous (Left arrow)", "Previous"),
      nonebutton(0, 0, 50, 16, ButtonStyle::normal, "Don't use any column", "None"),
      autoguess(0, 0, 90, 16, ButtonStyle::normal, "Auto guess numerical part", "Auto guess"),
      clipboardbutton(400, 68, 100, 16, ButtonStyle::normal, "Copy imported data into clipboard", "Clipboard"),
      savecsv(400, 88, 100, 16, ButtonStyle::normal, "Save imported data as a CSV file", "Save CSV"),
      savethird(400, 108, 100, 16, ButtonStyle::normal,
                organism ? "Save imported data as a CSV in current organism"
                         : "Save imported data as a CSV file\nand load it into Kestrivale",
                organism ? "Organism" : "Save CSV and Run"),
      columnboxes{BHCheckBox(0, 0, 16, 16, 1, kColumnBoxes[0][1], kColumnBoxes[0][0]),
                  BHCheckBox(0, 0, 16, 16, 0, kColumnBoxes[1][1], kColumnBoxes[1][0]),
                  BHCheckBox(0, 0, 16, 16, 0, kColumnBoxes[2][1], kColumnBoxes[2][0]),
                  BHCheckBox(0, 0, 16, 16, 0, kColumnBoxes[3][1], kColumnBoxes[3][0]),
                  BHCheckBox(0, 0, 16, 16, 0, kColumnBoxes[4][1], kColumnBoxes[4][0])},
      textboxes{BHCheckBox(0, 0, 16, 16, 0, kTextBoxes[0][1], kTextBoxes[0][0]),
                BHCheckBox(0, 0, 16, 16, 1, kTextBoxes[1][1], kTextBoxes[1][0]),
                BHCheckBox(0, 0, 16, 16, 0, kTextBoxes[2][1], kTextBoxes[2][0])}
{
    // Without a preselected file the button is hidden, and MouseDown tests this flag before it
    // tries the button.
    loadselected.visible = selectedfile.empty() ? 0 : 1;
    for (BHCheckBox& b : columnboxes)
        b.choicelook = 1;
    for (BHCheckBox& b : textboxes)
        b.choicelook = 1;
    // The tables keep a pointer to the wizard and read its fields, so they are created in the
    // body, after the members are initialised. Layout resizes all three without a null test and
    // therefore has to come after them.
    rawtable = std::make_unique<BHDataImporterTable>(this, 0, 60, w, h - 114);
    grid = std::make_unique<BHDataImporterFullTable>(this, 0, 60, w, h - 134);
    exptable = std::make_unique<BHDataImporterExpTable>(this, 0, 60, w, h - 94);
    SetCanResize(1);
    SetMinSize(610, 200);
    Layout();
}

DataImport::~DataImport() = default;

// Called when the set of lines changes. Both tables take the new count, and the grid also renews
// its columns, since other lines may have another widest row. The null tests let a call made
// before the tables exist pass without effect.
void DataImport::LinesChanged()
{
    if (rawtable)
        rawtable->SetNofLines(nbrlines);
    if (grid) {
        grid->SetNofLines(nbrlines);
        grid->UpdateNofCols();
    }
}

// For a new split of the same lines. The raw table shows whole lines and does not depend on the
// cells, so only the grid is renewed.
void DataImport::CellsChanged()
{
    if (grid) {
        grid->SetNofLines(nbrlines);
        grid->UpdateNofCols();
    }
}

// Places everything from the current width, height and step. It must run again after a page change
// as well as after a resize, because the grid height depends on the page.
void DataImport::Layout()
{
    const int w = width, h = height;
    nextbutton.SetPositionAndSize(w - 80, h - 24, 60, 16);
    previousbutton.SetPositionAndSize(w - 150, h - 24, 60, 16);
    closebutton.SetPositionAndSize(w - 220, h - 24, 50, 16);
    nonebutton.SetPositionAndSize(w - 300, h - 24, 50, 16);
    // Shares its place with the "None" button. PaintFooter draws this one on page index 2 and the
    // other on 3 to 5, so they never show together.
    autoguess.SetPositionAndSize(w - 340, h - 24, 90, 16);
    helpbutton.SetPositionAndSize(10, h - 24, 50, 16);
    getclipboard.SetPositionAndSize(w - 160, h - 44, 140, 16);
    loadfile.SetPositionAndSize(w - 310, h - 44, 140, 16);
    loadselected.SetPositionAndSize(w - 470, h - 44, 140, 16);
    const int columnx[5] = {120, 220, 320, 420, 520};
    for (int i = 0; i < 5; ++i)
        columnboxes[i].x = columnx[i], columnboxes[i].y = h - 70;
    for (int i = 0; i < 3; ++i)
        textboxes[i].x = columnx[i], textboxes[i].y = h - 50;
    rawtable->Resize(0, 60, w, h - 114);
    // Each table ends where the footer of PaintFooter begins. In a dialog 544 high, the delimiter
    // page gives the grid 410 pixels from 60 down to 470, which is 544 - 74. Later pages have a
    // footer of 34, so the grid grows by 40. Change these numbers together with those in
    // PaintFooter.
    grid->Resize(0, 60, w, step <= 1 ? h - 134 : h - 94);
    exptable->Resize(0, 60, w, h - 94);
}

// Derives the look of the controls from step, nextenabled, columnbox and textbox. Change those
// fields and not the controls, since whatever is set on a control here is overwritten at the next
// paint or click.
void DataImport::SyncControls()
{
    nextbutton.visible = step <= 6;
    nextbutton.style = enabledstyle(nextenabled);
    previousbutton.style = enabledstyle(step > 0);
    // Just the box whose number is stored is checked, so each row of checkboxes behaves as a
    // single choice.
    for (int i = 0; i < 5; ++i)
        columnboxes[i].state = i == columnbox;
    for (int i = 0; i < 3; ++i)
        textboxes[i].state = i == textbox;
}

// The arguments are ignored; width and height are read from the dialog itself. Page changes call
// this too, because they need a new layout and not just a repaint.
void DataImport::Resize(int, int, char)
{
    Layout();
    BeginDraw();
    PaintAll(1);
    EndDraw();
    Repaint();
}

void DataImport::FormCreate()
{
    Layout();
    BeginDraw();
    PaintAll(1);
    EndDraw();
}

// Paints without a new layout. It suits a changed choice on the same page, but not a change of
// step, which goes through Resize.
void DataImport::Redraw()
{
    BeginDraw();
    PaintAll(1);
    EndDraw();
    Repaint();
}

void DataImport::PaintAll(char)
{
    // Must come first: the painters below use the button styles and checkbox states that it sets.
    SyncControls();
    PaintHeader();
    PaintBody();
    PaintFooter();
}

void DataImport::PaintHeader()
{
    const StepText& s = kSteps[step];
    MyDrawPlacard(0, 0, width, 60, 0);
    fillcell(15, 5, 60, 23, 0, s.tag);
    char name[24];
    snprintf(name, sizeof name, "Step %d", step + 1);
    setfontstyle(1);
    outtextxyshaded(20, 10, name, s.tag == 0xFFFFFF ? 1 : 0);
    setfontstyle(0);
    drawtext(step == 0 ? 90 : 70, 10, s.title, 0, true);
    // Only the block page has this line in bold, since it explains the shift key needed to finish
    // the selection.
    drawtext(20, 26, s.line1, 0, step == 2);
    if (s.line2)
        drawtext(20, 42, s.line2, 0);
}

void DataImport::PaintBody()
{
    const int w = width, h = height;
    switch (step) {
    case 0: rawtable->Paint(); break;
    case 1: case 2: case 3: case 4: case 5: grid->Paint(); break;
    case 6: exptable->Paint(); break;
    default: {
        fillcell(0, 60, w, h - 18, 0xB0B0B0, 0xFFFFFF);
        setcolor(0);
        setfillstyle(0, 0);
        for (int y : {72, 92, 112})
            SecPaintOval(10, y, 15, y + 5);
        drawtext(20, 68, "Copy imported data into clipboard", 0);
        drawtext(20, 88, "Save imported data as a csv file", 0);
        drawtext(20, 108,
             organismfolder.empty() ? "Save imported data as a csv file and load it into Kestrivale"
                                    : "Save imported data as a csv file in current organism",
             0);
        clipboardbutton.Paint();
        savecsv.Paint();
        savethird.Paint();
        // What the readers will say of the output, before it is written.
        const std::string warnings = ValueWarnings();
        int y = 140;
        for (size_t at = 0; at < warnings.size() && y < h - 34;) {
            const size_t end = warnings.find('\n', at);
            const std::string line = warnings.substr(at, end - at);
            // Each warning is one line of text, wrapped to the page width less 40 pixels. A
            // wrapped piece takes 16 pixels and a warning 6 more: two pieces starting at 140 put
            // the next warning at 178.
            for (const std::string& part : fittedlines(line.c_str(), w - 40, 4)) {
                drawtext(20, y, part.c_str(), 0x0000C0);
                y += 16;
            }
            y += 6;
            at = end + 1;
        }
    }
    }
}

void DataImport::PaintFooter()
{
    const int w = width, h = height;
    // The footer is taller on the first two pages to hold the load buttons or the two rows of
    // checkboxes. Its top edge must agree with the table heights set in Layout.
    MyDrawPlacard(0, step == 0 ? h - 54 : step == 1 ? h - 74 : h - 34, w, h, 0);
    if (step == 0) {
        getclipboard.Paint();
        loadfile.Paint();
        loadselected.Paint();
    } else if (step == 1) {
        for (BHCheckBox& b : columnboxes)
            b.Paint();
        for (BHCheckBox& b : textboxes)
            b.Paint();
        const bool othercol = columnbox == 4, othertxt = textbox == 2;
        setcolor(0xB0B0B0);
        setfillstyle(0, othercol ? 0xFFFFFF : 0xB0B0B0);
        // The field is white and framed only while its "Other" box is chosen, which is also when
        // ClickDelimiterBox accepts a click in it. That method repeats these coordinates, so move
        // both together.
        bar(580, h - 69, 600, h - 53);
        if (othercol)
            bar3dinv(580, h - 69, 600, h - 53);
        setfillstyle(0, othertxt ? 0xFFFFFF : 0xB0B0B0);
        bar(380, h - 49, 400, h - 33);
        if (othertxt)
            bar3dinv(380, h - 49, 400, h - 33);
        // The delimiters are stored as single characters; the added zero makes them strings that
        // can be drawn.
        const char oc[2] = {othercolumn, 0}, ot[2] = {othertext, 0};
        drawtext(586, h - 65, oc, 0);
        drawtext(386, h - 45, ot, 0);
        outtextxyshaded(10, h - 66, "Column separator", 1);
        outtextxyshaded(10, h - 46, "Text separator", 1);
    } else if (step == 2) {
        autoguess.Paint();
    }
    if (step >= 3 && step <= 5)
        nonebutton.Paint();
    closebutton.Paint();
    helpbutton.Paint();
    if (nextbutton.visible)
        nextbutton.Paint();
    previousbutton.Paint();
}

// The five pages from delimiters to headers share one grid, so its scroll position and contents
// carry over between them. The first and last pages have no grid and give null.
BHFullTable* DataImport::StepGrid() const
{
    if (step >= 1 && step <= 5)
        return grid.get();
    return step == 6 ? exptable.get() : nullptr;
}

// Gives null on the save page, which has no table. The drag, drop and wheel handlers test for
// that.
BHTable* DataImport::StepTable() const
{
    if (step == 0)
        return rawtable.get();
    return StepGrid();
}

// The cases name the page being left. Each one prepares the page that follows and decides whether
// "Next" is already available there, for instance because a choice made earlier still holds. A
// call on the last page only clears nextenabled. The return value is 1 on each path.
int DataImport::SelectNextStep()
{
    nextenabled = 0;
    switch (step) {
    case 0:
        ExtractCellsInfo(columndelimiter, textdelimiter);
        break;
    case 1:
        nextenabled = BlockOk();
        break;
    case 2:
        // The user may have gone back and enlarged the block over the name column. A name in
        // column 2 with a block now in columns 2 to 6 is dropped and has to be chosen again.
        if (within(namecol, firstcol, lastcol))
            namecol = -1;
        if (namecol == -1)
            grid->CenterOnLine(std::max(firstline - 1, 0));
        // A column number of 1 or more is a real choice and -2 means the user pressed "None". -1
        // means still undecided and keeps "Next" disabled.
        nextenabled = namecol >= 1 || namecol == -2;
        break;
    case 3:
        // The description may overlap neither the block nor the name column, and either of them
        // may have changed since it was chosen.
        if (desccol == namecol || within(desccol, firstcol, lastcol))
            desccol = -1;
        nextenabled = desccol >= 1 || desccol == -2;
        break;
    case 4:
        CheckHeaders(0);
        // Headers are optional, so the user can go on at once without marking any.
        nextenabled = 1;
        break;
    case 5:
        // A table that cannot tell its decimal mark stays here until the user chooses one.
        if (!PrepareExperiments()) {
            // nextenabled was cleared at the top. It is set again here so that the user, who stays
            // on this page, can retry.
            nextenabled = 1;
            Resize(width, height, 0);
            return 1;
        }
        exptable->SetNofLines(nbrexperiments);
        break;
    case 6:
        break;
    default:
        return 1;
    }
    ++step;
    // A full resize and not just a redraw, since the grid height and the footer differ from page
    // to page.
    Resize(width, height, 0);
    return 1;
}

int DataImport::SelectPreviousStep()
{
    if (step == 0)
        return 1;
    --step;
    // The page returned to was already completed once, so its "Next" is enabled without a new
    // check. The earlier choices are kept and are tested again when the user moves forward.
    nextenabled = 1;
    Resize(width, height, 0);
    return 1;
}

int DataImport::LoadSelectedFile()
{
    return selectedfile.empty() ? 1 : ExtractDataFromFile(selectedfile.c_str());
}

int DataImport::LoadFromFile() { return ExtractDataFromFile(nullptr); }

int DataImport::LoadFromClipboard() { return ExtractDataFromClipboard(); }

void DataImport::KeyDown(char key, int modifiers, int x, int y)
{
    if (step == 0 && (modifiers == MODMETA || modifiers == MODCONTROL)) {
        if (key == 'd' || key == 'D') {
            const std::string root = macApp->appfolder + "Data/";
            const std::string chosen = RunProjectExplorer(root);
            // A path longer than kMaxDbPath is ignored and the wizard stays open. Otherwise the
            // path is stored before the dialog closes with 1, which is what makes RunImportWizard
            // return it.
            if (!chosen.empty() && chosen.size() <= kMaxDbPath) {
                resultpath = chosen;
                CloseDialog(1);
            }
            return;
        }
        if (key == 'v' || key == 'V') {
            LoadFromClipboard();
            Redraw();
            return;
        }
    }
    // The left and right arrows change the page on all pages and never reach a table. The button's
    // own conditions are checked, so the keyboard cannot skip an unfinished page.
    if (key == KEYRIGHT) {
        if (nextbutton.visible && nextenabled)
            SelectNextStep();
        return;
    }
    if (key == KEYLEFT) {
        if (step > 0)
            SelectPreviousStep();
        return;
    }
    // Only the raw lines and the delimiter page pass other keys on to their table. On later pages
    // they have no effect.
    BHTable* table = step == 0 ? static_cast<BHTable*>(rawtable.get()) : step == 1 ? grid.get() : nullptr;
    if (table) {
        BeginDraw();
        const char used = table->HandleKeyDown(key, char(modifiers), x, y);
        if (used)
            table->Paint();
        EndDraw();
        if (used)
            Repaint();
    }
}

const char* DataImport::MouseHint(int x, int y)
{
    const char* h = nullptr;
    if (step == 0) {
        // The assignment inside the test is intended: the first control that answers ends the
        // search, and its text is returned.
        for (BHButton* b : {&getclipboard, &loadfile, &loadselected})
            if ((h = b->ProcessHint(x, y)))
                return h;
    } else if (step == 1) {
        for (BHCheckBox& b : columnboxes)
            if ((h = b.ProcessHint(x, y)))
                return h;
        for (BHCheckBox& b : textboxes)
            if ((h = b.ProcessHint(x, y)))
                return h;
    } else if (step == 3 || step == 4) {
        if ((h = nonebutton.ProcessHint(x, y)))
            return h;
    }
    for (BHButton* b : {&previousbutton, &nextbutton, &closebutton, &helpbutton})
        if (b->visible && (h = b->ProcessHint(x, y)))
            return h;
    return nullptr;
}

void DataImport::ClickDelimiterBox(int x, int y)
{
    const int h = height;
    int chosen = -1;
    bool textbox_ = false;
    // Both loops stop at the first box hit, so one click changes one setting at most.
    for (int i = 0; i < 5 && chosen < 0; ++i)
        if (columnboxes[i].ProcessClick(x, y))
            chosen = i;
    for (int i = 0; i < 3 && chosen < 0; ++i)
        if (textboxes[i].ProcessClick(x, y))
            chosen = i, textbox_ = true;
    // The fields of the other delimiters, while their box is checked.
    if (chosen < 0 && columnbox == 4 && x >= 581 && x <= 599 && y > h - 69 && y < h - 53) {
        // The prompt starts with the current character, and only the first one typed is kept: an
        // answer of "||" stores a single '|'. Cancelling or an empty answer leaves the delimiter
        // as it was.
        char answer[16] = {othercolumn, 0};
        if (gettextcb && gettextcb("Column Delimiter :", answer, sizeof answer) && answer[0]) {
            othercolumn = answer[0];
            // Carries on as if the "Other" box had been clicked, so SelectColumnBox runs again and
            // takes up the new character although the box itself has not changed.
            chosen = 4;
        } else {
            return;
        }
    } else if (chosen < 0 && textbox == 2 && x >= 381 && x <= 399 && y > h - 49 && y < h - 33) {
        char answer[16] = {othertext, 0};
        if (gettextcb && gettextcb("Text Delimiter :", answer, sizeof answer) && answer[0]) {
            othertext = answer[0];
            chosen = 2, textbox_ = true;
        } else {
            return;
        }
    }
    if (chosen < 0)
        return;
    if (textbox_)
        SelectTextBox(chosen);
    else
        SelectColumnBox(chosen);
    Redraw();
}

void DataImport::ClickGrid(int x, int y, int modifiers)
{
    unsigned long line = 0;
    BeginDraw();
    const int hit = grid->CheckClickOnTable(x, y, &line);
    EndDraw();
    // A hit on some other part of the table changes no choice. It needs a redraw only, and a click
    // outside the table not even that.
    if (hit != kGridCell) {
        if (hit != kTableNothing)
            Redraw();
        return;
    }
    const int col = grid->clickedcol, row = grid->clickedrow;
    // Compared for equality, so shift held together with another modifier counts as a plain click.
    const bool shift = modifiers == MODSHIFT;
    switch (step) {
    case 2:
        if (col < 1)
            return;
        // A plain click starts a block of one cell and a shift click moves the opposite corner.
        // Columns and lines are put in order separately: column 5, row 10 and then shift on column
        // 2, row 30 gives columns 2 to 5, rows 10 to 30. The tests with within need first <= last.
        if (firstcol < 0 || !shift) {
            firstcol = lastcol = col;
            firstline = lastline = row;
        } else {
            lastcol = col, lastline = row;
            if (firstcol > lastcol)
                std::swap(firstcol, lastcol);
            if (firstline > lastline)
                std::swap(firstline, lastline);
        }
        nextenabled = BlockOk();
        break;
    case 3:
        if (col < 1)
            return;
        if (within(col, firstcol, lastcol)) {
            // A refused click also drops the column chosen before. The redraw comes ahead of the
            // message, so the grid already shows the cleared choice while the user reads it.
            namecol = -1;
            Redraw();
            message(0, "The gene name column should not overlap the numerical part of your data.");
        } else {
            namecol = col;
        }
        nextenabled = namecol >= 1;
        break;
    case 4:
        if (col < 1)
            return;
        if (col == namecol || within(col, firstcol, lastcol)) {
            desccol = -1;
            Redraw();
            message(0, "The gene name column should not overlap the gene name column or the numerical part of your "
                       "data.");
        } else {
            desccol = col;
        }
        nextenabled = desccol >= 1;
        break;
    case 5:
        // A plain click replaces the earlier header marks, while a shift click flips the one row
        // and leaves the others alone, which is how several headers are selected.
        if (!shift)
            ResetHeaders();
        if (row >= 0 && row < int(lineinfo.size()))
            lineinfo[size_t(row)].header = !lineinfo[size_t(row)].header;
        Redraw();
        CheckHeaders(1);
        break;
    default:
        break;
    }
    Redraw();
}

void DataImport::MouseDown(int x, int y, int secondary, int modifiers)
{
    (void)secondary;
    // The tests below read button visibility, which depends on the page, so it is brought up to
    // date before any button is tried.
    SyncControls();
    BeginDraw();
    if (nextbutton.visible && ButtonPressed(nextbutton, x, y)) {
        SelectNextStep();
        return;
    }
    if (ButtonPressed(previousbutton, x, y)) {
        SelectPreviousStep();
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, "HowTo/DataImporter.htm"))
        return;
    switch (step) {
    case 0: {
        // -1 means that none of the three buttons was hit. The loaders' own results, 0 or more,
        // all lead to a redraw, and only -1 lets the click go on to the table.
        int loaded = -1;
        if (loadselected.visible && ButtonPressed(loadselected, x, y))
            loaded = LoadSelectedFile();
        else if (ButtonPressed(loadfile, x, y))
            loaded = LoadFromFile();
        else if (ButtonPressed(getclipboard, x, y))
            loaded = LoadFromClipboard();
        if (loaded >= 0) {
            Redraw();
            return;
        }
        unsigned long line = 0;
        const int hit = rawtable->CheckClickOnTable(x, y, &line);
        EndDraw();
        if (hit != kTableNothing)
            Redraw();
        return;
    }
    case 1:
        EndDraw();
        // A click inside the grid can only scroll or touch the table on this page, as ClickGrid
        // has no choice to make for it. Anywhere else it is tried on the delimiter boxes.
        if (grid->HasFocus(x, y))
            ClickGrid(x, y, modifiers);
        else
            ClickDelimiterBox(x, y);
        return;
    case 2:
        if (ButtonPressed(autoguess, x, y)) {
            if (AutoGuess())
                grid->CenterOnLine(std::max(firstline - 1, 0));
            // Checked again whether or not the guess succeeded, so "Next" matches the block as it
            // now stands.
            nextenabled = BlockOk();
            Redraw();
            return;
        }
        break;
    case 3:
    case 4:
    case 5:
        // "None" records its answer and moves on in one click. The -2 sets a deliberate refusal
        // apart from -1, which SelectNextStep treats as unanswered.
        if (ButtonPressed(nonebutton, x, y)) {
            if (step == 3)
                namecol = -2;
            else if (step == 4)
                desccol = -2;
            else
                ResetHeaders();
            SelectNextStep();
            return;
        }
        break;
    case 6: {
        unsigned long line = 0;
        const int hit = exptable->CheckClickOnTable(x, y, &line);
        EndDraw();
        // Only the "Enabled" column reacts. A row without numerical data cannot be switched on,
        // and at least two valid experiments must remain for "Next" to stay available.
        if (hit == kGridCell && exptable->clickedcol == 1) {
            const int e = exptable->clickedrow;
            if (e >= 0 && e < nbrexperiments && experiments[size_t(e)].hasdata)
                experiments[size_t(e)].enabled = !experiments[size_t(e)].enabled;
            nextenabled = CountValidExperiments() >= 2;
        }
        if (hit != kTableNothing)
            Redraw();
        return;
    }
    case 7:
        if (ButtonPressed(clipboardbutton, x, y)) {
            CopyResult2ClipBoard();
            return;
        }
        if (ButtonPressed(savecsv, x, y)) {
            // Passing 0 saves and keeps the wizard open; passing 1 below closes it after the save
            // and hands the path to the caller.
            SaveResults(0);
            return;
        }
        if (ButtonPressed(savethird, x, y)) {
            SaveResults(1);
            return;
        }
        break;
    }
    EndDraw();
    // Reached only when no button took the click. ClickGrid opens its own drawing section, so the
    // one started above is ended first.
    if (step >= 2 && step <= 5 && grid->HasFocus(x, y))
        ClickGrid(x, y, modifiers);
}

char DataImport::MouseOk4Drag(int x, int y, int)
{
    BHTable* t = StepTable();
    return t ? t->OkDrag(x, y) : 0;
}

void DataImport::MouseDrag(int x0, int y0, int x, int y)
{
    BHTable* t = StepTable();
    if (!t)
        return;
    BeginDraw();
    const char used = t->ProcessDrag(x0, y0, x, y);
    if (used)
        t->Paint();
    EndDraw();
    if (used)
        Repaint();
}

void DataImport::MouseDrop(int x0, int y0, int x, int y)
{
    BHTable* t = StepTable();
    if (!t)
        return;
    BeginDraw();
    const char used = t->ProcessDrop(x0, y0, x, y);
    if (used)
        t->Paint();
    EndDraw();
    if (used)
        Repaint();
}

void DataImport::MouseWheel(int x, int y, int delta)
{
    BHTable* t = StepTable();
    // The wheel scrolls only while the pointer is over the table of the current page.
    if (!t || !t->HasFocus(x, y))
        return;
    BeginDraw();
    t->HandWheelDelta(delta);
    t->Paint();
    EndDraw();
    Repaint();
}

// --- output ---

bool DataImport::AskPearsonify()
{
    // The question appears only if shift is held down when the export starts. Otherwise the answer
    // is no and nothing is asked.
    return macApp->GetModificator(1) == MODSHIFT && yesno(0, "Pearsonify data ?");
}

void DataImport::CopyResult2ClipBoard()
{
    const bool pearsonify = AskPearsonify();
    BHString out;
    // A result other than 0 ends the copy before the clipboard is touched. The clipboard text is
    // separated by tabs, while SaveResults asks for commas.
    if (GenerateResults(&out, '\t', pearsonify) != 0)
        return;
    if (txt2clipboard)
        txt2clipboard(out.getText() ? out.getText() : "");
    message(0, "Clipboard filled");
}

// Returns 1 if the file cannot be opened or written, and 0 both after a save and when the user
// cancels. The return value alone therefore does not say that a file exists; resultpath is filled
// only on the run route.
int DataImport::SaveResults(char run)
{
    // Cleared first, so a cancelled or failed save cannot hand an earlier path to the caller.
    resultpath.clear();
    std::string path = "Imported data.csv";
    if (run && !organismfolder.empty()) {
        char name[1024];
        snprintf(name, sizeof name, "%s", path.c_str());
        if (!gettextcb || !gettextcb("File name:", name, sizeof name) || !name[0])
            return 0;
        // The typed name stays inside the organism folder.
        if (strpbrk(name, ":/\\%")) {
            // The message text is a format string, so the percent sign is doubled to appear once.
            message(0, "Characters : / \\ %% are not allowed");
            return 0;
        }
        if (name[0] == '.') {
            message(0, "File name must not begin with '.'");
            return 0;
        }
        // Joins folder and name into path, which until here held only the suggested file name. A
        // join that does not succeed stops the save.
        if (MemberPath(organismfolder, name, path) != PathJoin::ok) {
            message(0, "Path too long: %s%s", organismfolder.c_str(), name);
            return 0;
        }
        std::error_code error;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // an existing file and brings up the question. The error code keeps a failed lookup from
        // throwing.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)) &&
            !yesno(0, "File already exists. Overwrite ?"))
            return 0;
    } else if (!OrganismSave(path, "csv", "Save as csv dataset", nullptr)) {
        return 0;
    }
    const bool pearsonify = AskPearsonify();
    SafeFile file;
    // Opened before the results are generated, so a path that cannot be written is reported before
    // that work is done.
    FILE* f = file.open(path.c_str(), false);
    if (!f) {
        message(0, "Can't open %s for writing.", path.c_str());
        return 1;
    }
    BHString out;
    if (GenerateResults(&out, ',', pearsonify) != 0)
        return 0;
    const size_t n = size_t(out.length());
    // An empty result skips the write but is still committed. The save counts as done only once
    // commit succeeds; both failures lead to the same message.
    if ((n && fwrite(out.getText(), 1, n, f) != n) || !file.commit()) {
        message(0, "Error while writing %s", path.c_str());
        return 1;
    }
    if (run) {
        // Set only after the commit, so a caller that receives a path gets one whose file was
        // fully written.
        resultpath = path;
        CloseDialog(1);
    } else {
        message(0, "File saved (%s)", path.c_str());
    }
    return 0;
}

std::string RunImportWizard()
{
    DataImport* wizard = new DataImport("Import data", 750, 544, nullptr, nullptr);
    const int result = wizard->ShowDialog();
    // The path is copied out before the wizard is deleted. A result other than 1, such as the 0 of
    // the close button, gives an empty string.
    std::string path = result == 1 ? wizard->resultpath : std::string();
    delete wizard;
    return path;
}

// With a folder the last page offers to save into that organism, and a file name makes the "Load
// Selected File" button appear. The caller gets the dialog result only, 1 after a save on the run
// route, and not the path.
int RunImportWizardInOrganism(const char* file, const char* folder)
{
    DataImport* wizard = new DataImport("Import data", 750, 544, file, folder);
    const int result = wizard->ShowDialog();
    delete wizard;
    return result;
}
