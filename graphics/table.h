// BHTable, the drawn list every table of the program derives from: a
// 16-pixel header row of column titles, a body of 14-pixel lines, a vertical
// scroll bar on the right, single and range selection, a sortable header
// whose corner cell inverts the display order, draggable column borders,
// header hints and a focus frame. It paints with the drawing primitives on
// the current device and is driven entirely by its owner, which forwards
// presses, drags, wheel notches, keys and hint requests and repaints when an
// operation reports a change.
//
// Derived tables draw their own lines (DrawOneLine), supply header hints
// (FillHintHead), open lines on double clicks (DoubleClick) and sort their
// data on header clicks (HandleClickOnHeader).
#pragma once

#include "graphics/scrollbar.h"

#include <memory>
#include <string>
#include <vector>

// Results of CheckClickOnTable.
enum BHTableClick {
    kTableNothing = 0,     // outside, on the thumb, below the last line, or no change
    kTableHeader = 1,      // sort column chosen, or the display order inverted
    kTableBorder = 2,      // a column-resize drag is prepared
    kTableScrolled = 3,    // the scroll bar scrolled
    kTableSelection = 4,   // line selection, changed or not
    kTableDoubleClick = 5  // DoubleClick was called
};

class BHTable {
public:
    static constexpr int kHeader = 16;      // header row height
    static constexpr int kLine = 14;        // line height
    static constexpr int kBar = 16;         // scroll bar width
    static constexpr int kTitleSize = 255;  // bytes of a column title, with its terminator
    static constexpr int kHintSize = 256;   // hint buffers hold at least this much

    BHTable(int columns, int x, int y, int w, int h);
    virtual ~BHTable();
    BHTable(const BHTable&) = delete;
    BHTable& operator=(const BHTable&) = delete;

    // --- the virtual operations, in this order ---
    virtual void SetNumberOfColumns(int n);
    virtual void HandWheelDelta(int delta);
    virtual void Paint();
    virtual void Resize(int x, int y, int w, int h);
    virtual char OkDrag(int px, int py);
    virtual char ProcessDrop(int x0, int y0, int px, int py);
    virtual char ProcessDrag(int x0, int y0, int px, int py);
    virtual int CheckClickOnTable(int px, int py, unsigned long* line);
    virtual int DoubleClick(int px, int py);
    virtual void FillHintHead(short column, char* hint);
    virtual unsigned long GetSimpleSelection();
    virtual void SetSimpleSelection(unsigned long line);
    virtual void HandleClickOnHeader(int column, char flag);
    virtual void DrawOneLine(int line, int x1, int y1, int x2, int y2);

    // --- set-up ---
    void FillHeadTitle();
    void SetHeaderTitle(short column, const char* title);
    void SetNofLines(int n);
    void SetHasSizeBox(char on);
    void SetCanSort(char on);
    void SetIsTransparent(char on);

    // --- painting (inside the owner's drawing block) ---
    void PaintHeader();
    void PaintOneHeaderCell(int x1, int y1, int x2, int y2, char highlighted, short column);
    void PaintBody();
    // Frames the table 1 and 2 pixels outside its rectangle.
    void PaintFocus(char focused);
    // Whether (px, py) lies on the table, edges included.
    char HasFocus(int px, int py) const;

    // --- events ---
    // 1 when the key was used; the modifiers and the mouse are not used.
    char HandleKeyDown(char key, char modifiers, int px, int py);
    // hint holds kHintSize bytes; empty when there is none.
    void FillHint(int px, int py, char* hint);
    int GetClickedLine(int py);
    int GetClickedCol(int px);
    void CenterSelection();

    // --- geometry shared with derived tables ---
    // The first display row shown (the table scrolls by whole lines).
    int FirstRow() const;
    // The data line shown in display row r.
    int DataLine(int row) const { return inverted ? lines - 1 - row : row; }
    // Left edge of column c over the header's usable width (w - 16).
    float ColumnLeft(int c) const;
    // Gives column c at least `pixels` of the usable width, taken from column
    // donor while that keeps a tenth of the width; never narrows c.
    void WidenColumn(int c, int pixels, int donor);

    // --- the fields ---
    short resizedcol = 0;
    std::vector<float> widths;              // each column's share of w - 16
    std::vector<std::string> titles;        // at most kTitleSize - 1 bytes each
    signed char dragmode = 0;               // 0 none, 1 column border, 2 selection drag
    std::unique_ptr<BHHScrollBar> scrollbar;
    char sizebox = 0;
    char headershown = 1;
    int x, y, w, h;
    short columns;
    short sortcolumn = 0;
    int lines = 0;
    int selected = -1;                      // the single selection, the anchor of a range
    int lastdragline = -1;
    int clickedline = -1;                   // data line of the last plain press, else -1
    char inverted = 0;
    std::vector<signed char> lineflags;     // the lines of a range selection
    char range = 0;
    int selcount = 0;
    char cansort = 0;
    char selectionmode = 1;                 // 1 allows ranges; 0 (and 2) single selection
    char transparent = 0;
    char resort = 0;

protected:
    // Marks exactly the lines from a to b (either order).
    void MarkRange(int a, int b);
    // Clears the line flags and the range flag.
    void ClearFlags();
};
