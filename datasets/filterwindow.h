// The dataset filtering window: the twenty kinds ("Internal Filters"), the
// saved scenarios ("User Filters"), and the pipeline view on the left where
// each step is a box with the genes it rejected on the arrow below it. The
// pipeline itself (FilterPipeline) does the work; this file draws it and
// takes the user's clicks. Beside it: the lists of kept and rejected genes,
// the dialog that names a scenario, and the gene-list editor.
#pragma once

#include "datasets/filterpipeline.h"
#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/gadialog.h"
#include "graphics/stddialogs.h"
#include "graphics/table.h"
#include "graphics/view.h"

#include <memory>
#include <string>
#include <vector>

class ChipDB;
class FilterDataset;

class BHFilterTable : public BHTable {
public:
    BHFilterTable(FilterDataset* owner, int x, int y, int w, int h);
    // The name column as wide as the longest kind's name where the table has room.
    void Resize(int x, int y, int w, int h) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    int DoubleClick(int px, int py) override;
    FilterDataset* owner;
};

class BHUserFilterTable : public BHTable {
public:
    BHUserFilterTable(FilterDataset* owner, int x, int y, int w, int h);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    int DoubleClick(int px, int py) override;
    FilterDataset* owner;
};

// The pipeline column.
class KSFilterView : public BHView {
public:
    KSFilterView(int x, int y, int w, int h, FilterDataset* owner);
    void PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char full) override;
    // One arrow with its text.
    void DrawArrowPart(int x, int y, const char* text, unsigned colour, char first);
    // The box of step i at (x, y), with the owner's step buttons placed on it.
    void PaintStep(int i, int x, int y);
    // A click inside the view: 1 when a button took it.
    int ProcessInsideClick(int x, int y);
    FilterDataset* owner;
};

class FilterProgressWin : public StdProgressWin {
public:
    FilterProgressWin(FilterDataset* owner);
    void LaunchFunction() override;
    int status = 1;
};

class FilterDataset : public GADialogWindow {
public:
    FilterDataset(const char* title, int width, int height, const char* path, const char* name, ChipDB* owner,
                  const std::string& organismfolder);
    ~FilterDataset() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    void InvalidateSteps();
    int AddOneFilterStep();
    // Runs the pipeline inside the progress window: its status.
    int Preview();
    // The work of a preview, from the progress window.
    int RunPreview(FilterProgressWin* progress);
    // 1 builds the filtered text and offers to save it.
    void ApplyChanges(int code);
    void SetButtonEnabled(char repaint);
    void PaintAll();

    // --- scenarios ---
    int PrepareUserFilter();
    int SaveFilter(const char* name, const char* description, unsigned colour);
    int AddOneFilterUser();
    int EditUserFilter();
    int DeleteUserFilter();
    // The selected scenario, or null.
    FilterDirProjectMember* SelectedScenario() const;

    FilterPipeline pipeline;
    ChipDB* owner;
    std::string organismfolder;  // ends with '/'
    std::string scenariofolder;  // ends with '/'
    BHButton savebutton, closebutton, addkind, addscenariofile, addscenario, helpbutton, editscenario,
        deletescenario;
    BHButton upbutton, downbutton, removebutton, editbutton, previewbutton, validbutton, rejectedbutton;
    std::unique_ptr<BHFilterTable> kindtable;
    std::unique_ptr<BHUserFilterTable> usertable;
    std::unique_ptr<KSFilterView> view;
    std::unique_ptr<FilterBHDirProjectExplorer> lister;
    int activetable = 0;
    bool saved = false;  // a filtered data set was saved
};

class FilterListInspector;

class BHFilterListTable : public BHTable {
public:
    BHFilterListTable(int columns, int x, int y, int w, int h, FilterListInspector* owner);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    FilterListInspector* owner;
};

// The kept (which 0) or rejected (1) genes of the last preview.
class FilterListInspector : public GADialogWindow {
public:
    FilterListInspector(const char* title, int width, int height, FilterDataset* owner, char which);

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    void PaintAll();
    void CopyIntoClipboard();
    void ApplyChanges(int) {}

    BHButton copybutton, closebutton, helpbutton;
    std::unique_ptr<BHFilterListTable> table;
    FilterDataset* owner;
    unsigned colour;
    char which;
    std::vector<int> genes;
};

// Names a new scenario: name, description and colour.
class NewUserFilter : public GADialogWindow {
public:
    NewUserFilter(const char* title, int width, int height, FilterDataset* owner, int focus);

    void FormCreate() override;
    void SpendTime() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    virtual int ApplyChanges(int code);

    void CheckValidity();
    void SetFocus(int field);
    void PaintAll();

    BHButton savebutton, cancelbutton, helpbutton;
    BHEditFieldJust namefield, descriptionfield;
    FilterDataset* owner;
    unsigned colour = 127;
    int focus = 0;
    int dragfield = -1;
};

// Renames, redescribes and recolours a saved scenario.
class EditUserFilterWin : public NewUserFilter {
public:
    EditUserFilterWin(const char* title, int width, int height, FilterDataset* owner, int focus,
                      FilterDirProjectMember* scenario);
    int ApplyChanges(int code) override;
    FilterDirProjectMember* scenario;
};

// The gene list of a list step, pasted from the clipboard.
class EditGeneMatcher : public BHStringViewer {
public:
    EditGeneMatcher(const char* title, int width, int height, BHString* text);
    void Resize(int w, int h, char live) override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void PaintAll() override;
    void Paste();

    BHButton cancelbutton, pastebutton, helpbutton;
};

// Makes the filter steps' gene-list editor this window's dialog.
void installgenelisteditor();
// The project explorer's "Filter dataset": the window on one data set; 1 when it saved.
int RunFilterDataset(ChipDB& explorer, const char* path, const char* name);
// The same with the organism folder given (the explorer's own, ending with '/').
int RunFilterDataset(ChipDB* explorer, const char* path, const char* name, const std::string& organismfolder);
