/*
 * Edits the attributes that a data set packs into its header cells, as a grid with a column of
 * attribute names, a column per experiment and a row per attribute. ExtractColumnsInfo splits the
 * header at '|' into `cells`; the spreadsheet draws from them and changes them through SetCell,
 * which keeps the header's separators out. BuildText joins them again and adds the gene lines from
 * the reader, which must therefore stay loaded while the dialog lives. SaveFile sends that text to
 * the clipboard or over the file, calling itself a second time from within a progress window.
 */
#include "datasets/editattributes.h"

#include "datasets/listdrawing.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The end of a pasted line: its LF, else its CR, else the text's end.
const char* pastedlineend(const char* p)
{
    // The LF is looked for in all the remaining text, so a CR ends a line only when no LF follows
    // anywhere.
    const char* lf = strchr(p, '\n');
    if (lf)
        return lf;
    const char* cr = strchr(p, '\r');
    return cr ? cr : p + strlen(p);
}

} // namespace

AttrSpreadSheet::AttrSpreadSheet(int columns_, int x_, int y_, int w_, int h_, EditAttributes* e)
    : BHSpreadSheet(columns_, x_, y_, w_, h_), editor(e)
{
    // Column 0 holds the attribute names, so a column's index is also its experiment's number,
    // counted from 1.
    for (short c = 0; c < columns_; ++c) {
        char title[32];
        if (c == 0)
            snprintf(title, sizeof title, "Attribute name");
        else
            snprintf(title, sizeof title, "Exp %d", c);
        SetHeaderTitle(c, title);
        widths[size_t(c)] = c == 0 ? 100.0f : 50.0f;
    }
    CalcViewWidth();
}

int AttrSpreadSheet::DoubleClick(int, int) { return EditCell(); }

void AttrSpreadSheet::DrawOneCellBody(int x1, int y1, int x2, int y2, int row, int column)
{
    // The grid has one column even when the file could not be read and `cells` is empty, so the
    // indexes are checked against the editor's data and not the grid's size.
    if (column < 0 || column >= editor->Columns() || row < 0 || row >= editor->rows)
        return;
    const bool chosen = IsCellSelected(column, row);
    unsigned fill = column == 0 ? (row % 2 ? 0xCFCFCF : 0xDFDFDF) : (row % 2 ? 0xEFEFEF : 0xFFFFFF);
    if (chosen)
        fill = 0x007F00;
    dbcell(x1, y1, x2, y2, chosen ? 0x007F00 : 0xB0B0B0, fill);
    const auto& cell = editor->cells[size_t(column)][size_t(row)];
    // A missing value shows as N/A, while one that is present but empty shows as a blank cell:
    // "liver||4h" in the header gives a blank second row.
    if (!cell)
        dbtext("N/A", x1 + 2, y1 + 4, missingink(chosen), column == 0 ? 1 : 0);
    else
        dbtext(cell->c_str(), x1 + 2, y1 + 4, chosen ? 0xFFFFFF : 0x000000, column == 0 ? 1 : 0);
}

char AttrSpreadSheet::CopyCell()
{
    if (!selstate || !txt2clipboard)
        return 0;
    const auto text = [&](int c, int r) -> const std::string* {
        if (c < 0 || c >= editor->Columns() || r < 0 || r >= editor->rows)
            return nullptr;
        const auto& cell = editor->cells[size_t(c)][size_t(r)];
        return cell ? &*cell : nullptr;
    };
    if (selstate == 1) {
        // A single cell that is missing or empty leaves the clipboard as it was.
        if (const std::string* s = text(firstcol, firstrow); s && !s->empty())
            txt2clipboard(s->c_str());
        return 0;
    }
    std::string out;
    for (int r = firstrow; r <= lastrow; ++r) {
        if (r > firstrow)
            out += '\n';
        // A missing cell still gets its tab, so the columns stay aligned: "liver", a missing cell
        // and "4h" give two tabs in a row between the texts. The last row gets no line break.
        for (int c = firstcol; c <= lastcol; ++c) {
            if (c > firstcol)
                out += '\t';
            if (const std::string* s = text(c, r))
                out += *s;
        }
    }
    txt2clipboard(out.c_str());
    return 0;
}

char AttrSpreadSheet::PasteCell()
{
    std::vector<char> buffer(10240, 0);
    const long n = clipboard2txt ? clipboard2txt(buffer.data(), long(buffer.size())) : 0;
    // Up to 10,238 bytes are taken, which leaves room in the buffer for the closing zero set
    // below.
    if (n <= 0 || n >= 10239) {
        message(-1, "Too many data in clipboard");
        return 0;
    }
    buffer[size_t(n)] = 0;
    return PasteText(buffer.data());
}

char AttrSpreadSheet::PasteText(const char* text)
{
    if (!text || !*text)
        return 0;
    // A line break at the very end starts no further line: "a\nb\n" counts as 2.
    int nlines = 0;
    for (const char* p = text; *p;) {
        ++nlines;
        const char* e = pastedlineend(p);
        if (!*e)
            break;
        p = e + 1;
        if (*e == '\r' && *p == '\n')
            ++p;
    }
    const char* firstend = pastedlineend(text);
    // The first line alone sets the width of the pasted block; the other lines are fitted to it
    // below.
    const int tabs = int(std::count(text, firstend, '\t'));
    if (!selstate)
        return 0;
    // The whole block must fit from the selection's first cell on. With 5 rows and firstrow 3, two
    // lines fit (3 + 2 = 5) and three do not. Rows are not added to make room.
    if (firstrow + nlines > editor->rows || firstcol + tabs + 1 > editor->Columns()) {
        message(-1, "Could not paste. Selection is too big to fit position.");
        return 0;
    }
    if (nlines == 1 && tabs == 0) {
        const std::string value(text, firstend);
        // Check the value once so that a refusal leaves the whole block as it was.
        if (!editor->SetCell(firstcol, firstrow, value.c_str()))
            return 0;
        // One pasted value fills the entire selected block (selstate 2), or just the one selected
        // cell.
        const int c2 = selstate == 2 ? lastcol : firstcol, r2 = selstate == 2 ? lastrow : firstrow;
        for (int c = firstcol; c <= c2; ++c)
            for (int r = firstrow; r <= r2; ++r)
                editor->SetCell(c, r, value.c_str());
        return 1;
    }
    // Parse everything first: a refused part changes no cell.
    std::vector<std::vector<std::string>> parts;
    for (const char* p = text; *p && int(parts.size()) < nlines;) {
        const char* e = pastedlineend(p);
        std::vector<std::string> row;
        const char* q = p;
        // Makes exactly tabs + 1 parts of each line. With 2 tabs in the first line, a later "x\ty"
        // becomes x, y, y, because q stays on the last part once no tab is left. Of a line with
        // four parts the fourth is dropped.
        for (int j = 0; j <= tabs; ++j) {
            const char* tab = static_cast<const char*>(memchr(q, '\t', size_t(e - q)));
            const char* end = tab ? tab : e;
            const char* cut = std::find(q, end, '\r');
            row.emplace_back(q, cut);
            // A short line gives its last part to the rest of its row.
            if (tab)
                q = tab + 1;
        }
        // SetCell makes the same test, but only cell by cell: relying on it would leave the block
        // half pasted and tell the user once for each bad part.
        for (const std::string& s : row)
            if (s.find_first_of("\"|") != std::string::npos) {
                message(-1, "A cell cannot hold '\"' or '|': they separate the header's cells and attributes.");
                return 0;
            }
        parts.push_back(std::move(row));
        if (!*e)
            break;
        p = e + 1;
        if (*e == '\r' && *p == '\n')
            ++p;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = 0; j < parts[i].size(); ++j)
            editor->SetCell(firstcol + int(j), firstrow + int(i), parts[i][j].c_str());
    // The selection becomes the pasted block, so that a following copy or edit acts on the new
    // cells.
    selstate = 2;
    lastcol = firstcol + tabs;
    lastrow = firstrow + nlines - 1;
    return 1;
}

char AttrSpreadSheet::EditCell()
{
    if (!selstate || firstcol >= editor->Columns() || firstrow >= editor->rows || !gettextcb)
        return 0;
    char answer[520];
    const auto& cell = editor->cells[size_t(firstcol)][size_t(firstrow)];
    snprintf(answer, sizeof answer, "%s", cell ? cell->c_str() : "");
    if (!gettextcb(selstate == 1 ? "New string:" : "Change multiple strings:", answer, sizeof answer))
        return 1;
    // The first cell is tried alone, so a refused answer brings one message and leaves the whole
    // block unchanged. An empty answer is accepted and makes the cells missing.
    if (!editor->SetCell(firstcol, firstrow, answer))
        return 1;
    if (selstate == 2)
        for (int c = firstcol; c <= lastcol && c < editor->Columns(); ++c)
            for (int r = firstrow; r <= lastrow && r < editor->rows; ++r)
                editor->SetCell(c, r, answer);
    return 1;
}

EditAttributes::EditAttributes(const char* title, int w, int h, const char* p, const char* name, ChipDB* db)
    : GADialogWindow(title, w, h),
      savebutton(w - 80, h - 23, 60, 16, ButtonStyle::normal, "Overwrite File (Return)", "Save"),
      addbutton(80, h - 23, 80, 16, ButtonStyle::chosen, "Add one attribute", "Add Line"),
      delbutton(170, h - 23, 80, 16, ButtonStyle::chosen, "Remove Selected Lines", "Del Line(s)"),
      closebutton(w - 220, h - 23, 50, 16, ButtonStyle::chosen, "Close the dialog (ESC)", "Close"),
      clipbutton(w - 150, h - 23, 60, 16, ButtonStyle::chosen, "Copy results to clipboard", "Clipboard"),
      helpbutton(10, h - 23, 50, 16, ButtonStyle::chosen, "Display help on this window", "Help"), explorer(db),
      path(p ? p : ""),
      filename(name ? name : "")
{
    SetMinSize(500, 150);
    // An unreadable file (the reader told the user) gives a grid without columns that writes nothing.
    if (reader.FillFromPath(path.c_str(), 0) == 0 && reader.nbrheadercells > 0)
        cells.resize(size_t(reader.nbrheadercells - 1));
    // Comes after `cells` is sized, since the number of columns is taken from there, and before
    // ExtractColumnsInfo, which sets the grid's line count.
    grid = std::make_unique<AttrSpreadSheet>(std::max(Columns(), 1), 0, 22, w, h - 54, this);
    ExtractColumnsInfo();
    if (cells.empty()) {
        savebutton.style = clipbutton.style = addbutton.style = delbutton.style = ButtonStyle::disabled;
    }
}

EditAttributes::~EditAttributes() = default;

void EditAttributes::ExtractColumnsInfo()
{
    rows = 0;
    if (cells.empty())
        return;
    std::vector<DatasetCell> header;
    SplitDatasetLine(reader.lines[0].start, header);
    std::vector<std::vector<std::string>> parts(cells.size());
    for (size_t k = 0; k < header.size(); ++k) {
        if (k == 1)
            continue;
        // The description cell has no column, so header cells 0, 2 and 3 go to columns 0, 1 and 2.
        // That is why a header of 5 cells gives 4 columns.
        const size_t column = k == 0 ? 0 : k - 1;
        if (column >= cells.size())
            break;
        const std::string text(header[k].begin, header[k].end);
        size_t at = 0;
        // Splits at every bar and keeps empty parts: "liver|4h|" gives three, the last of them
        // empty.
        for (;;) {
            const size_t bar = text.find('|', at);
            parts[column].push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos)
                break;
            at = bar + 1;
        }
        rows = std::max(rows, int(parts[column].size()));
    }
    for (size_t c = 0; c < cells.size(); ++c) {
        // The longest header cell sets the row count, and shorter ones are filled up with missing
        // values: beside three attribute names, "liver|4h" shows N/A in the third row.
        cells[c].assign(size_t(rows), std::nullopt);
        for (size_t j = 0; j < parts[c].size(); ++j)
            cells[c][j] = parts[c][j];
    }
    grid->SetNofLines(rows);
}

bool EditAttributes::SetCell(int column, int row, const char* text)
{
    if (column < 0 || column >= Columns() || row < 0 || row >= rows)
        return false;
    // Either character inside a value would split the saved header in the wrong place when it is
    // read again.
    if (text && strpbrk(text, "\"|")) {
        message(-1, "A cell cannot hold '\"' or '|': they separate the header's cells and attributes.");
        return false;
    }
    auto& cell = cells[size_t(column)][size_t(row)];
    // Null and empty text both make the cell missing, so an edit cannot store an empty value;
    // those come only from the file.
    if (text && *text)
        cell = text;
    else
        cell.reset();
    return true;
}

void EditAttributes::AddOneLine()
{
    if (cells.empty())
        return;
    // Every column must hold exactly `rows` cells, since drawing, copying and saving index them by
    // row number. Adding and deleting therefore change all columns together with the count.
    for (auto& column : cells)
        column.emplace_back(std::nullopt);
    ++rows;
    grid->SetNofLines(rows);
}

void EditAttributes::DelLine(int row)
{
    if (row < 0 || row >= rows)
        return;
    for (auto& column : cells)
        column.erase(column.begin() + row);
    --rows;
    grid->SetNofLines(rows);
}

void EditAttributes::DeleteLines()
{
    if (!grid->selstate) {
        message(-1, "Select a cell first");
        return;
    }
    const int first = grid->firstrow;
    const int count = grid->selstate == 1 ? 1 : grid->lastrow - grid->firstrow + 1;
    const bool yes = count == 1 && grid->selstate == 1 ? yesno(-1, "This will delete 1 line. Continue ?")
                                                       : yesno(-1, "This will delete %d line(s). Continue ?", count);
    if (!yes)
        return;
    // Each deletion moves the following rows up, so the same index is deleted again: rows 2 to 4
    // go by deleting row 2 three times.
    for (int i = 0; i < count; ++i)
        DelLine(first);
    // The old selection could now point past the last row.
    grid->selstate = 0;
}

bool EditAttributes::BuildText(BHString* out, char toclipboard, StdProgressWin* progress) const
{
    const char sep = toclipboard ? '\t' : ',';
    // The comment lines above the header stay in the file.
    if (const char* text = reader.text.getText(); !toclipboard && text && reader.lines[0].start > text)
        out->append(text, size_t(reader.lines[0].start - text));
    const auto joined = [&](size_t column) {
        out->append("\"", 1);
        // All rows are written, a missing value as nothing between its bars: "liver", missing,
        // "4h" gives "liver||4h". Each column thus gets the same number of bars, and a missing
        // value comes back as an empty one when the file is loaded again.
        for (int r = 0; r < rows; ++r) {
            if (r)
                out->append("|", 1);
            if (const auto& cell = cells[column][size_t(r)])
                out->append(cell->c_str(), cell->size());
        }
        out->append("\"", 1);
    };
    // The description title is written anew whatever the loaded header called it. With all
    // attribute rows deleted the experiments still need names, so three of them give
    // "Exp,Description,Exp 1,Exp 2,Exp 3".
    if (rows >= 1) {
        joined(0);
        out->appendf("%cDescription", sep);
        for (size_t c = 1; c < cells.size(); ++c) {
            out->append(&sep, 1);
            joined(c);
        }
    } else {
        out->appendf("Exp%cDescription", sep);
        for (size_t c = 1; c < cells.size(); ++c)
            out->appendf("%cExp %d", sep, int(c));
    }
    out->append("\n", 1);
    std::vector<DatasetCell> parts;
    for (int i = 1; i < reader.nbrlines; ++i) {
        const char* start = reader.lines[size_t(i)].start;
        if (!start)
            return false;
        if (progress)
            progress->UpdateProgress(i, reader.nbrlines, 0);
        if (!toclipboard) {
            // For the file, a gene line is copied byte for byte, so its quoting and number formats
            // do not change.
            out->append(start, size_t(reader.LineEnd(i) - start));
        } else if (reader.lines[size_t(i)].firstcell) {
            // For the clipboard the line is split and joined again with tabs. Its ID comes from
            // firstcell, so part 0 is skipped; a line without an ID leaves only a line break.
            SplitDatasetLine(start, parts);
            out->append(reader.lines[size_t(i)].firstcell);
            for (size_t k = 1; k < parts.size(); ++k) {
                out->append("\t", 1);
                AppendDatasetCell(parts[k], out);
            }
        }
        if (i + 1 < reader.nbrlines)
            out->append("\n", 1);
    }
    if (progress)
        progress->UpdateProgress(reader.nbrlines, reader.nbrlines, 1);
    return true;
}

EditAttrProgressWin::EditAttrProgressWin(EditAttributes* o) : StdProgressWin("Editing attributes", "Working", 200, 50, o)
{
}

void EditAttrProgressWin::LaunchFunction()
{
    // The owner is the EditAttributes given to the constructor, so the cast holds. `progress` is
    // already set by now, which makes this call to SaveFile do the work instead of opening another
    // window.
    auto* editor = static_cast<EditAttributes*>(owner);
    result = editor->SaveFile(editor->toclipboard);
}

char EditAttributes::SaveFile(char target)
{
    // Needed although the buttons are disabled without columns: the Return key also leads here.
    if (cells.empty())
        return 0;
    // The first call only opens the progress window and waits; LaunchFunction then calls SaveFile
    // again with `progress` set, and that call goes on below. The target travels in `toclipboard`,
    // the outcome in window.result.
    if (!progress) {
        toclipboard = target;
        clipboardfilled = 0;
        EditAttrProgressWin window(this);
        progress = &window;
        window.ShowDialog();
        // The window is a local object, so the pointer has to be cleared before it goes. Left set,
        // it would also make the next save skip its window.
        progress = nullptr;
        if (clipboardfilled)
            message(-1, "Clipboard filled");
        return window.result;
    }
    if (!target && !yesno(-1, "This will overwrite current dataset. Ok to continue ?"))
        return 0;
    BHString text;
    if (!BuildText(&text, target, progress)) {
        message(-1, "Unable to generate file");
        return 0;
    }
    const char* s = text.getText() ? text.getText() : "";
    if (target) {
        if (txt2clipboard)
            txt2clipboard(s);
        clipboardfilled = 1;
        // Filling the clipboard returns 0, as a refused or failed save does, so the callers keep
        // the editor open.
        return 0;
    }
    // Written beside the file and renamed over it: a failed write leaves the data set as it was.
    if (!writefileatomically(path.c_str(), s, strlen(s))) {
        message(-1, "Can't open %s for writing.", path.c_str());
        return 0;
    }
    return 1;
}

void EditAttributes::PaintAll(char)
{
    MyDrawPlacard(0, 0, width, 22, 0);
    MyDrawPlacard(0, height - 32, width, height, 0);
    for (BHButton* b : {&savebutton, &addbutton, &delbutton, &closebutton, &clipbutton, &helpbutton})
        b->Paint();
    grid->Paint();
    outtextxyshaded(10, 6, "File", 1);
    dbtext(filename.c_str(), 40, 6, 0, 1);
}

void EditAttributes::Resize(int w, int h, char)
{
    // The 54 pixels are the 22 of the top bar and the 32 of the bottom one: at a height of 400 the
    // grid takes 346 and ends at 368, where the bottom bar begins. The button places repeat those
    // in the constructor, so change both together.
    grid->Resize(0, 22, w, h - 54);
    savebutton.SetPositionAndSize(w - 80, h - 23, 60, 16);
    clipbutton.SetPositionAndSize(w - 150, h - 23, 60, 16);
    closebutton.SetPositionAndSize(w - 220, h - 23, 50, 16);
    addbutton.SetPositionAndSize(80, h - 23, 80, 16);
    delbutton.SetPositionAndSize(170, h - 23, 80, 16);
    helpbutton.SetPositionAndSize(10, h - 23, 50, 16);
    BeginDraw();
    PaintAll(1);
    EndDraw();
    Repaint();
}

void EditAttributes::FormCreate()
{
    BeginDraw();
    PaintAll(1);
    EndDraw();
}

void EditAttributes::KeyDown(char key, int modifiers, int x, int y)
{
    BeginDraw();
    // The grid is offered the key first; Return saves only when the grid has no use for it.
    const char used = grid->HandleKeyDown(key, char(modifiers), x, y);
    if (used)
        PaintAll(1);
    EndDraw();
    if (used) {
        Repaint();
        return;
    }
    if (key == KEYRETURN && SaveFile(0))
        CloseDialog(1);
}

const char* EditAttributes::MouseHint(int x, int y)
{
    return ButtonHint({&savebutton, &addbutton, &delbutton, &closebutton, &clipbutton, &helpbutton}, x, y);
}

void EditAttributes::MouseDown(int x, int y, int, int modifiers)
{
    BeginDraw();
    const auto repaint = [&] {
        PaintAll(1);
        EndDraw();
        Repaint();
    };
    if (HelpPressed(helpbutton, x, y, "ProjectExplorer/EditAttributes.htm"))
        return;
    if (addbutton.style != ButtonStyle::disabled && ButtonPressed(addbutton, x, y)) {
        AddOneLine();
        BeginDraw();
        return repaint();
    }
    if (delbutton.style != ButtonStyle::disabled && ButtonPressed(delbutton, x, y)) {
        DeleteLines();
        BeginDraw();
        return repaint();
    }
    if (clipbutton.style != ButtonStyle::disabled && ButtonPressed(clipbutton, x, y)) {
        if (SaveFile(1))
            CloseDialog(1);
        return;
    }
    if (savebutton.style != ButtonStyle::disabled && ButtonPressed(savebutton, x, y)) {
        if (SaveFile(0))
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(0);
        return;
    }
    // Set before the click is handed to the grid, so that it works with the modifier keys of this
    // click and not of an earlier one.
    grid->extend = modifiers;
    unsigned long line = (unsigned long)-1;
    if (grid->CheckClickOnTable(x, y, &line) != kTableNothing)
        return repaint();
    EndDraw();
}

char EditAttributes::MouseOk4Drag(int x, int y, int) { return grid->OkDrag(x, y); }

void EditAttributes::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    grid->ProcessDrag(x0, y0, x, y);
    PaintAll(1);
    EndDraw();
    Repaint();
}

void EditAttributes::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    grid->ProcessDrop(x0, y0, x, y);
    PaintAll(1);
    EndDraw();
    Repaint();
}

int RunAttributeEditor(ChipDB& explorer, const char* path, const char* name)
{
    // The dialog is closed with 1 after a successful save and with 0 by the Close button; the
    // explorer is given what ShowDialog returns.
    EditAttributes editor("Edit file attributes", 600, 400, path, name, &explorer);
    editor.SetCanResize(1);
    return editor.ShowDialog();
}
