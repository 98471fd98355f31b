// The axis chooser: one to three side-by-side lists of the same entries
// (X, Y and Z), one pick per list, applied together. The scatter views
// choose their axes with it, the tool bar its point mode and hull opacity
// (ChooseHullMode adds the hull-edges box), the raw-data pane its
// attribute and the class-marking page the axes of its 3-D view.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"

#include <memory>
#include <string>
#include <vector>

class ChooseAxis;

// One list of the chooser: the entries in the list's axis colour, the
// initial entry bold, optional colour dots.
class BHAxesTable : public BHTable {
public:
    BHAxesTable(ChooseAxis* owner, int index, int x, int y, int w, int h);
    int DoubleClick(int px, int py) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    ChooseAxis* owner;
    int index;
};

class ChooseAxis : public GADialogWindow {
public:
    ChooseAxis(const char* title, int width, int height, int tables, int entries, int x, int y, int z);
    ~ChooseAxis() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;
    // Enables Apply when a list differs from its initial entry: 1 when none does.
    virtual int CheckOk();
    virtual void PaintAll();

    void ApplyChanges() {}
    void SetAxisName(int i, const char* name);
    // The first call gives every entry a black dot.
    void SetAxisColor(int i, unsigned colour);
    void SetTableHeaderName(int table, const char* title);
    // Replaces the caption (null: the default one).
    void SetCaption(const char* text);
    // The list of table index i, or null.
    BHAxesTable* Table(int i) const { return i == 0 ? xtable : i == 1 ? ytable : i == 2 ? ztable : nullptr; }

    BHButton applybutton, cancelbutton, helpbutton;
    BHAxesTable *xtable = nullptr, *ytable = nullptr, *ztable = nullptr;
    int nbrtables;
    int nbrentries;
    std::vector<std::string> names;
    std::vector<char> named;
    unsigned axiscolors[3] = {0x007F00, 0x7F0000, 0x00007F};
    int initial[3];
    std::vector<unsigned> colors;  // empty until the first SetAxisColor
    std::string caption;           // empty: the default caption

protected:
    // Every list's rectangle for a dialog of w x h with lists h - extra high.
    void placetables(int w, int h, int extra);
};

class ChooseHullMode : public ChooseAxis {
public:
    ChooseHullMode(const char* title, int width, int height, int tables, int entries, int x, int y, int z, char edges);
    ~ChooseHullMode() override;

    void Resize(int w, int h, char live) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    int CheckOk() override;
    void PaintAll() override;

    std::unique_ptr<BHCheckBox> edgesbox;
    char initialedges;
};
