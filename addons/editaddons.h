// "Edit Program Properties": the editor of one add-on descriptor, opened
// from the launcher. It works on a copy on three tabs (Definition: the
// program and how it is started; Input: whether it reads an input file and
// which sections; Output: whether and what it gives back). Apply makes the
// copy the registry's descriptor and writes its file; Close drops what was
// not applied.
#pragma once

#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"
#include "graphics/tabcontrol.h"

#include <memory>
#include <string>
#include <vector>

class AddOnsWindow;
class EditAddOnsWindow;
class OneAddOn;

// The sections of the input file, one line each, ticked in the last column.
class EditInputTable : public BHTable {
public:
    EditInputTable(int columns, int x, int y, int w, int h, EditAddOnsWindow* owner);

    // A selection or double click in the "On / Off" column toggles the line.
    int CheckClickOnTable(int px, int py, unsigned long* line) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    EditAddOnsWindow* owner;
    BHCheckBox tick;  // draws the On / Off cells
};

class EditAddOnsWindow : public GADialogWindow {
public:
    static constexpr int kMaxInputs = 20;
    enum Field { Description, Vendor, Executable, Parameters, ClassPath, JavaParameters, kFields };

    struct InputEntry {
        std::string keyword, label;
        char ticked = 0;
    };

    EditAddOnsWindow(const char* title, int width, int height, OneAddOn* stored, AddOnsWindow* owner);
    ~EditAddOnsWindow() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void SpendTime() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    void AddOneCLInput(const char* keyword, const char* label);
    void AddOneCMInput(const char* keyword, const char* label);
    // Ticks the entries whose keyword occurs in the copy's keyword strings.
    void PrepareInputTables();
    // Both keyword strings of the copy from the ticked entries, in list order.
    void ComputeAddOnInputString();
    // Apply is enabled exactly while the copy differs from the stored descriptor.
    void SetOKButton();
    void SetSelectedInput(int type, char paint);
    void SetSelectedOutput(int type, char paint);
    void PrepareTabInput();
    void PrepareTabOutput();
    // The Java box and the six fields into the copy.
    void FillDuplicate();
    void SetFocus(int field);
    // With 1, the copy becomes the registry's descriptor and is written; true.
    bool ApplyChanges(char apply);
    void Paint(char full);

    // The list the table shows: the class-marking one for input type 1.
    std::vector<InputEntry>& CurrentList();
    bool InputShown() const;
    int Tab() const { return tabs->current; }

    OneAddOn* stored;                 // the registry's, not owned
    std::unique_ptr<OneAddOn> copy;   // what the dialog edits
    AddOnsWindow* owner;
    std::unique_ptr<BHTabControl> tabs;
    BHButton applybutton, closebutton, helpbutton, cmdbutton;
    std::unique_ptr<BHEditFieldJust> fields[kFields];
    // Each field's text as last filled or applied, and the whole text of the
    // copy it stands for (a field holds only so much).
    std::string shown[kFields], full[kFields];
    char fullset[kFields] = {};
    int focus = Description;
    std::unique_ptr<BHCheckBox> javabox, forcebox, hasinputbox, inputboxes[2], hasoutputbox, outputboxes[5];
    std::vector<InputEntry> cllist, cmlist;
    std::unique_ptr<EditInputTable> table;

private:
    void PaintDefinition();
    void PaintInput();
    void PaintOutput();
    void CommandToClipboard();
    void EnableJava();
    void RememberFields();
    int FieldCount() const;
};
