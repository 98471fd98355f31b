// BHTextEditComponent, the multi-line plain-text editor of the project
// notes: a scrollable view showing the text in a grid of character cells,
// long lines wrapped at a fixed number of characters, a caret, a selection
// that grows from an anchor, word moves, clipboard copy, cut and paste,
// selection by dragging and row labels every ten rows. TextEditWindow is a
// resizable dialog holding one editor.
//
// Display coordinates: a line of n characters takes max(1, ceil(n / wrap))
// rows, numbered from 0 across the text; a column runs from 0 to its row's
// length. Positions are byte indices into the text.
#pragma once

#include "graphics/gadialog.h"
#include "graphics/view.h"

#include <string>
#include <vector>

struct LineStruct {
    int rows = 1;
    int length = 0;
    size_t start = 0;  // the line's first character in the text
};

class BHTextEditComponent : public BHView {
public:
    BHTextEditComponent(int x, int y, int w, int h);

    // Appends the text (null: nothing), CR LF and CR becoming LF, and makes
    // sure it ends with LF.
    void SetText(const char* text);
    // Empties the text first (when a text is given).
    void ReplaceText(const char* text);
    const std::string& Text() const { return text; }
    void PrepareLinesStruct();

    // 1 when the key was used (the owner repaints), 0 when a paste failed.
    // Modifiers: MOD bits (engine/keys.h).
    char KeyDown(char key, int modifiers, int x, int y);
    // 2 when the press fell in the text, else the scroll bars' answer.
    int ProcessClickWithMod(int x, int y, int modifiers);
    char MouseOkDrag(int x, int y) override;
    char ProcessDrag(int x0, int y0, int x, int y) override;
    char ProcessDrop(int x0, int y0, int x, int y) override;
    void PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char full) override;

    void SelectAll();
    void KillSelection();
    void InsertString(const char* s);
    // 0 removed; 1 a negative position; 2 it would reach the final LF.
    int RemoveStringAtPos(int pos, int n);
    void ValidateSelection();
    void ValidatePosition(int& column, int& row);
    void CenterSelection();
    void CenterSelectionOn(int row);
    int AdvanceCursorNextWord(int pos);
    int AdvanceCursorPreviousWord(int pos);
    void CalcWidth();
    void DrawOneLine(int line, int row, int left, int top);
    // Length of display row `row` (0 beyond the text).
    int RealSizeXOfLine(int row) const;
    int CursorPos2StringPos(int column, int row) const;
    // Leaves the outputs unchanged when no row holds the position.
    void StringPos2CursorPos(int pos, int& column, int& row) const;

    // --- the fields ---
    int glyphoffsets[255];
    char measured = 0;
    std::string text;
    int linecount = 0;
    std::vector<LineStruct> lines;
    int cellwidth = 8;
    int rowheight = 12;
    int wrap = 60;
    char selactive = 0;
    int caretcol = 0, caretrow = 0;  // also the selection's start
    int endcol = 0, endrow = 0;
    int selstart = 0, selend = 0;    // [start, end) while a selection is active
    char stale = 0;
    int displayrows = 0;
    char dragselecting = 0;
    // Shown greyed while the text is empty; never part of the text.
    std::string placeholder;

private:
    struct RowInfo {
        int line = -1;
        int sub = 0;        // row within its line
        size_t start = 0;   // position of its first character
        int length = 0;
        bool last = true;   // the line's last row
    };
    bool row(int r, RowInfo& info) const;
    // An editor that was never given a text works on one empty line.
    void ensuretext();
    int caretpos() const { return CursorPos2StringPos(caretcol, caretrow); }
    int endpos() const { return CursorPos2StringPos(endcol, endrow); }
    void setcaret(int pos);
    void setend(int pos);
    void settext(std::string t);
    char paste();
    // The parts of KeyDown: the command keys, and the keys that move the caret.
    bool CommandKey(unsigned char k, char& done);
    void MoveCaret(unsigned char k, bool shift, bool alt);
};

// A resizable dialog with one editor holding "Notes".
class TextEditWindow : public GADialogWindow {
public:
    TextEditWindow(const char* title, int w, int h);
    void FormCreate() override;
    void Resize(int w, int h, char live) override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int, int) override { return nullptr; }
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    BHTextEditComponent editor;

private:
    void paintall();
};
