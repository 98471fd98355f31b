// The gene-list inspector: a resizable list of genes (a cluster, or genes
// picked in the classification comparator) with their number, identifier,
// description and, when the opener has them, fit in per cent; the list is
// copied to the clipboard or opened in the profile inspector.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"

#include <string>

class ListInspector;
class chipinfo;

class BHGeneListTable : public BHTable {
public:
    BHGeneListTable(ListInspector* owner, int columns, int x, int y, int w, int h);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    ListInspector* owner;
};

class ListInspector : public GADialogWindow {
public:
    // genes, caption and fits belong to the opener and must outlive the
    // dialog; fits null for none, 1e30 for a missing fit. The size kept
    // in the preferences replaces width and height.
    ListInspector(const char* title, int width, int height, unsigned long* genes, int count, const char* caption,
                  unsigned colour, float* fits);
    // Keeps the size for the next inspector.
    ~ListInspector() override;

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
    // Action 1 copies the list; anything else does nothing.
    void ApplyChanges(int action);
    // The text copied without a copy handler.
    std::string ListText() const;

    BHButton copybutton, closebutton, curvesbutton;
    BHGeneListTable* list;
    int count;
    unsigned long* genes;
    unsigned colour;
    const char* caption;
    float* fits;
    chipinfo* copyhandler = nullptr;
};

// The fit cell's colour: red (0) through green (1) as 0x00BBGGRR.
unsigned fitcolour(float fit);
