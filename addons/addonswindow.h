// The "External Program Launcher": the list of the registered add-ons with
// their colour, vendor and marks, from which the selected one is launched,
// a new descriptor added, one deleted, or the editor opened on one. Every
// change reaches the registry and the add-ons folder at once.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"

#include <memory>

class ExtAddOns;
class AddOnsWindow;

// The help of both add-on dialogs: the add-ons part of the page on bringing data in.
inline constexpr const char* kAddOnsHelp = "HowTo/HowToLoadDataFromClip.htm#addons";
inline constexpr const char* kAddOnEditorHelp = "HowTo/HowToLoadDataFromClip.htm#addoneditor";

// The striped line of both add-on tables: the selected line, else even and odd.
unsigned addonlineback(int line, int selected);
// One cell of such a line: filled, framed, with its left border.
void addoncell(int x1, int y1, int x2, int y2, unsigned back);

// One line per registered add-on, in registry order.
class AddOnsTable : public BHTable {
public:
    AddOnsTable(int columns, int x, int y, int w, int h, AddOnsWindow* owner);

    int DoubleClick(int px, int py) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    // A white mark on a box of the colour, centred in the cell.
    static void PaintYesNo(const char* text, unsigned colour, int x, int y, int w, int h);

    AddOnsWindow* owner;
};

class AddOnsWindow : public GADialogWindow {
public:
    AddOnsWindow(const char* title, int width, int height, ExtAddOns* registry);
    ~AddOnsWindow() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    // Launch for a selected add-on valid and usable now; Edit and Delete for
    // a selection; Add below the registry's limit.
    void SetOKButton();
    // With 1, launches the selected add-on: true when it has output and gave
    // some (the dialog then closes and the shell hands the output on).
    bool ApplyChanges(char launch);
    // Asks, then removes the selected descriptor and its file.
    void DelOneExt();
    // Asks a file name, writes a new descriptor there and selects it.
    void AddOneExt();
    // The editor on the selected add-on.
    void EditOneExt();
    // The selected line, -1 for none.
    int Selected() const;
    void Paint(char full);

    BHButton launchbutton, closebutton, editbutton, deletebutton, addbutton, helpbutton;
    std::unique_ptr<AddOnsTable> table;
    ExtAddOns* registry;  // not owned
};
