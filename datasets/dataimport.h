// The import wizard: a delimited text table, pasted or loaded, taken through
// eight steps (source, delimiters, block of numbers, gene name column,
// description column, header rows, experiments, output) to a dataset file.
// The text side lives in ImportParser; this is the window, its three tables
// and the outputs.
#pragma once

#include "datasets/importparser.h"
#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/grids.h"
#include "graphics/table.h"

#include <memory>
#include <string>

class DataImport;

// Step 1: the raw lines.
class BHDataImporterTable : public BHTable {
public:
    BHDataImporterTable(DataImport* owner, int x, int y, int w, int h);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    DataImport* owner;
};

// Steps 2 to 6: the cells, coloured by what the step selects.
class BHDataImporterFullTable : public BHFullTable {
public:
    BHDataImporterFullTable(DataImport* owner, int x, int y, int w, int h);
    void DrawOneCellBody(int x1, int y1, int x2, int y2, int line, int column) override;
    // Columns for the widest line: "#" then "Col %d".
    void UpdateNofCols();
    DataImport* owner;
};

// Step 7: one line per experiment of the block.
class BHDataImporterExpTable : public BHFullTable {
public:
    BHDataImporterExpTable(DataImport* owner, int x, int y, int w, int h);
    void DrawOneCellBody(int x1, int y1, int x2, int y2, int line, int column) override;
    DataImport* owner;
    BHCheckBox box;
};

class DataImport : public GADialogWindow, public ImportParser {
public:
    // selectedfile: loaded by "Load Selected File" (the button is hidden
    // without one); organismfolder (ending with '/'): "Organism" saves there.
    DataImport(const char* title, int width, int height, const char* selectedfile, const char* organismfolder);
    ~DataImport() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;
    void ApplyChanges() {}

    int SelectNextStep();
    int SelectPreviousStep();
    void PaintAll(char full = 1);
    void PaintHeader();
    void PaintBody();
    void PaintFooter();

    // The outputs of step 8.
    void CopyResult2ClipBoard();
    // 0 saved or cancelled, 1 the file cannot be written.
    int SaveResults(char run);

    // The three load buttons of step 1: 0 when a text was taken.
    int LoadSelectedFile();
    int LoadFromFile();
    int LoadFromClipboard();

    std::string resultpath;       // at most 1,023 characters
    std::string selectedfile;     // empty: none
    std::string organismfolder;   // empty: none
    int step = 0;                 // 0..7 for steps 1..8

    BHButton loadselected, getclipboard, closebutton, helpbutton, loadfile, nextbutton, previousbutton,
        nonebutton, autoguess, clipboardbutton, savecsv, savethird;
    BHCheckBox columnboxes[5];
    BHCheckBox textboxes[3];
    std::unique_ptr<BHDataImporterTable> rawtable;
    std::unique_ptr<BHDataImporterFullTable> grid;
    std::unique_ptr<BHDataImporterExpTable> exptable;

protected:
    void LinesChanged() override;
    void CellsChanged() override;

private:
    void Layout();
    void SyncControls();
    // Steps 2..7: the table of the step, or null.
    BHFullTable* StepGrid() const;
    BHTable* StepTable() const;
    void Redraw();
    bool AskPearsonify();
    void ClickGrid(int x, int y, int modifiers);
    void ClickDelimiterBox(int x, int y);
};

// The shell's File > "Import Data...": the path of the dataset to open, or empty.
std::string RunImportWizard();
// The explorer's "Import Dataset": 1 when it saved a dataset into the organism.
int RunImportWizardInOrganism(const char* file, const char* folder);
