// The experiment remover: the experiments of a data set with a check mark
// each; the marked ones, with the gene IDs and descriptions, make a new data
// set for the clipboard (tab-separated) or the save choice dialog. The source
// file is never changed.
#pragma once

#include "datasets/datasetfile.h"
#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/stddialogs.h"
#include "graphics/table.h"

#include <memory>
#include <string>
#include <vector>

class ChipDB;
class ExcludeExp;

class BHExcludeTable : public BHTable {
public:
    BHExcludeTable(int x, int y, int w, int h, ExcludeExp* owner);
    int CheckClickOnTable(int px, int py, unsigned long* line) override;
    int DoubleClick(int, int) override { return 0; }
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    ExcludeExp* owner;
    BHCheckBox checkbox;
};

// The modal window a new data set text is built in: its first idle step does the work.
class ExcProgressWin : public StdProgressWin {
public:
    explicit ExcProgressWin(ExcludeExp* owner);
    void LaunchFunction() override;
};

class ExcludeExp : public GADialogWindow {
public:
    ExcludeExp(const char* title, int width, int height, const char* path, const char* filename, ChipDB* explorer);
    ~ExcludeExp() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;
    void PaintAll(char full);

    // The new data set: ID, description and the kept experiments, cells
    // joined by the separator, no final line end; built inside the progress window.
    void PrepareString(BHString* text, char separator);
    void HandleClip();
    // 1: builds the comma text and offers it for saving; nonzero when it was saved.
    char ApplyChanges(int code);
    // Save and Clipboard need at least two kept experiments and one dropped.
    void PrepareSaveButton(char paint);
    // Toggles an experiment's mark.
    void Toggle(int experiment);
    int Experiments() const { return int(keep.size()); }
    // The experiment's header cell as the file writes it.
    std::string ExperimentName(int experiment) const;

    ChipDB* explorer;
    std::string path, filename;
    std::vector<char> keep;
    BHButton savebutton, closebutton, helpbutton, clipbutton;
    std::unique_ptr<BHExcludeTable> table;
    DatasetInterpreter reader;
    ExcProgressWin* progress = nullptr;  // while a text is built
    BHString* building = nullptr;        // the text of the running build, and its separator
    char buildseparator = ',';
};

// The explorer's entry on a data set: 1 when a new data set was saved.
int RunExperimentRemover(ChipDB& explorer, const char* path, const char* name);
