// The two grids on the drawn table. BHFullTable gives every column its own
// width in pixels, scrolls both ways and draws each cell through its own
// virtual operation; a press reports the cell under the mouse.
// BHSpreadSheet adds cell selection (one cell or a rectangle) by presses,
// extending presses, drags and arrow keys, and the copy, paste and edit
// operations that derived sheets fill.
#pragma once

#include "graphics/table.h"

// Results of BHFullTable::CheckClickOnTable besides the table's 0, 1 and 3.
constexpr int kGridHorzScrolled = 5;
constexpr int kGridCell = 6;

class BHFullTable : public BHTable {
public:
    // h includes the 16-pixel horizontal bar below the table part.
    BHFullTable(int columns, int x, int y, int w, int h);
    ~BHFullTable() override;

    void HandWheelDelta(int delta) override;
    void Paint() override;
    void Resize(int x, int y, int w, int h) override;
    char OkDrag(int px, int py) override;
    char ProcessDrop(int x0, int y0, int px, int py) override;
    char ProcessDrag(int x0, int y0, int px, int py) override;
    int CheckClickOnTable(int px, int py, unsigned long* line) override;
    int DoubleClick(int px, int py) override;
    virtual void DrawOneCellBody(int x1, int y1, int x2, int y2, int line, int column);

    // The horizontal extent: the sum of the widths plus 10.
    void CalcViewWidth();
    void PaintFullHeader();
    void PaintFullBody();
    // 0 when the line does not exist; otherwise scrolls it into view (no painting).
    char CenterOnLine(int line);
    // Left edge of column c after the horizontal scroll.
    float CellLeft(int c) const;

    std::unique_ptr<BHWScrollBar> hscrollbar;
    char borderdrag = 0;
    int draggedborder = 0;   // column k: the drag changes the width of k - 1
    int clickedcol = -1, clickedrow = -1;

protected:
    int HorzOffset() const;
};

class BHSpreadSheet : public BHFullTable {
public:
    BHSpreadSheet(int columns, int x, int y, int w, int h);

    char OkDrag(int px, int py) override;
    char ProcessDrop(int x0, int y0, int px, int py) override;
    char ProcessDrag(int x0, int y0, int px, int py) override;
    int CheckClickOnTable(int px, int py, unsigned long* line) override;
    int DoubleClick(int px, int py) override;
    virtual char CopyCell();
    virtual char PasteCell();
    virtual char EditCell();

    char IsCellSelected(int column, int row) const;
    // The grid's press test at the point (with all its effects): 1 and the cell when it hits one.
    char GetClickedCell(int px, int py, int* column, int* row);
    // Return answers EditCell's result: non-zero repaints, 0 lets the owner take Return.
    char HandleKeyDown(char key, char modifiers, int px, int py);

    char selstate = 0;  // 0 nothing, 1 one cell, 2 a rectangle
    int firstcol = 0, firstrow = 0, lastcol = 0, lastrow = 0;
    int extend = 0;     // the owner's modifier code of the press; 1 extends

private:
    void Normalise();
    // Drags and drops past the grid's own: the selection follows the mouse.
    char DragSelection(int px, int py);
};
