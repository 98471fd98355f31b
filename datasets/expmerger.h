// The dataset merger: the data sets of the explorer's listed folder in a
// table, a first click selects one and shift-clicks add or remove others;
// Merge joins the selected files by gene ID (MergeDatasetFiles) and hands
// the text to the save choice dialog.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"

#include <memory>
#include <vector>

class ChipDB;
class DirProjectMember;
class ExpMerger;

class DatasetsTable : public BHTable {
public:
    DatasetsTable(int x, int y, int w, int h, ExpMerger* merger);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    ExpMerger* merger;
};

class ExpMerger : public GADialogWindow {
public:
    ExpMerger(const char* title, int width, int height, ChipDB* explorer);
    ~ExpMerger() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    // Merge is enabled with two or more selected data sets.
    void SetButtons();
    void Paint(char full);
    // Merges the selected data sets and offers the result for saving.
    void ApplyChanges(int);
    // A press on a data set line: plain selects only it, with a modifier inverts it.
    void SelectLine(int line, bool modifier);

    BHButton mergebutton, cancelbutton, helpbutton;
    ChipDB* explorer;
    std::unique_ptr<DatasetsTable> table;
    int nbrdatasets = 0;
    std::vector<DirProjectMember*> datasets;  // the lister's records, not owned
    std::vector<char> selection;
    int nbrselected = 0;
    char saved = 0;
};

// The explorer's entry: runs the merger modally over its listed folder; 1 when a merged file was saved.
int RunDatasetMerger(ChipDB& explorer);
