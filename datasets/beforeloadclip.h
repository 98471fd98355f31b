// The instructions shown before a data set is read from the clipboard: a
// sample of the layout the clipboard text must have (gene names, an
// optional description column, value columns, a header row). The result
// says whether to go on: 1 reads the clipboard, 0 cancels.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"

#include <memory>

// The background of a line of the importer's plain tables: alternating greys,
// the selection darker; ink gets the text colour.
unsigned ImporterLineColour(const BHTable& table, int line, unsigned* ink);

class BHClipBoardTable : public BHTable {
public:
    BHClipBoardTable(int x, int y, int w, int h);
    void FillHintHead(short column, char* hint) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
};

class BeforeLoadClip : public GADialogWindow {
public:
    BeforeLoadClip(const char* title, int width, int height);
    ~BeforeLoadClip() override;

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;
    void ApplyChanges() {}

    BHButton getbutton, cancelbutton, helpbutton;
    std::unique_ptr<BHClipBoardTable> sample;

private:
    void Redraw();
};
