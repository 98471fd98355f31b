// The attribute editor: the experiment attributes of a data set's header
// line as a grid (one row per attribute, column 0 the attribute names, then
// one column per experiment). Rows are added and deleted, cells edited,
// copied and pasted; Save rewrites the file with the new header line,
// Clipboard copies the whole data set as tab-separated text.
#pragma once

#include "datasets/datasetfile.h"
#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/grids.h"
#include "graphics/stddialogs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChipDB;
class EditAttributes;

class AttrSpreadSheet : public BHSpreadSheet {
public:
    AttrSpreadSheet(int columns, int x, int y, int w, int h, EditAttributes* editor);
    int DoubleClick(int x, int y) override;
    void DrawOneCellBody(int x1, int y1, int x2, int y2, int row, int column) override;
    char CopyCell() override;
    char PasteCell() override;
    char EditCell() override;

    // Pastes a clipboard text at the selection: 1 when cells changed (refusals are told).
    char PasteText(const char* text);

    EditAttributes* editor;
};

// The modal window the save runs in: its first idle step does the work.
class EditAttrProgressWin : public StdProgressWin {
public:
    explicit EditAttrProgressWin(EditAttributes* owner);
    void LaunchFunction() override;
    char result = 0;
};

class EditAttributes : public GADialogWindow {
public:
    EditAttributes(const char* title, int width, int height, const char* path, const char* filename,
                   ChipDB* explorer);
    ~EditAttributes() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void PaintAll(char full);
    void ApplyChanges(int) {}

    // The cells from the header line.
    void ExtractColumnsInfo();
    void AddOneLine();
    void DeleteLines();
    void DelLine(int row);
    // Sets a cell (empty text: empty cell); refuses, with a message, a text
    // holding '"' or '|', which would shift the header's cells.
    bool SetCell(int column, int row, const char* text);
    // The new data set text: 0 when a line of the file has no start. The
    // progress window, when given, follows the lines.
    bool BuildText(BHString* out, char toclipboard, StdProgressWin* progress = nullptr) const;
    // File (0) or clipboard (1), inside the progress window: nonzero when the editor is to close.
    char SaveFile(char toclipboard);

    int Columns() const { return int(cells.size()); }

    BHButton savebutton, addbutton, delbutton, closebutton, clipbutton, helpbutton;
    ChipDB* explorer;
    std::string path, filename;
    DatasetInterpreter reader;
    std::unique_ptr<AttrSpreadSheet> grid;
    std::vector<std::vector<std::optional<std::string>>> cells;  // [column][row]; empty optional: no value
    int rows = 0;
    EditAttrProgressWin* progress = nullptr;  // while a save runs
    char toclipboard = 0;                     // the target of the running save
    char clipboardfilled = 0;
};

// The explorer's entry on a data set: 1 when the file was rewritten.
int RunAttributeEditor(ChipDB& explorer, const char* path, const char* name);
