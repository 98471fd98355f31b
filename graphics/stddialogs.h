// The standard dialogs every subsystem uses: a one-line text prompt
// (BHGetText), the same prompt with a colour swatch (BHGetTextAndColor), a
// read-only viewer of a text line by line with "#colour#" markup and a copy
// to the clipboard (BHStringViewer), and a modal progress window whose work
// runs from its first idle call (StdProgressWin). The caller constructs one,
// shows it, reads its fields and deletes it.
#pragma once

#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"

#include <cstdint>
#include <string>
#include <vector>

class BHString;

class BHGetText : public GADialogWindow {
public:
    // The last argument is not used. Result 1: accepted, the text in field.text.
    BHGetText(const char* title, int w, int h, const char* prompt, const char* text, const char* unused);

    // 1 accepts (the base always does).
    virtual char ApplyChanges(int flag);
    virtual void PaintAll();

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseWheel(int, int, int) override {}
    void SpendTime() override;

    BHButton okbutton;
    BHButton cancelbutton;
    std::string prompt;        // empty: none
    std::string initial;
    int promptwidth = -1;      // measured at the first paint
    BHEditFieldJust field;
};

class BHGetTextAndColor : public BHGetText {
public:
    BHGetTextAndColor(const char* title, int w, int h, const char* prompt, const char* text, const char* unused,
                      unsigned colour);
    void PaintAll() override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;

    unsigned colour;  // 0x00BBGGRR, the one chosen after acceptance
};

class BHStringViewer;

// The viewer's lines: the line number and the line's text.
class BHStringViewerTable : public BHTable {
public:
    BHStringViewerTable(BHStringViewer* viewer, int x, int y, int w, int h);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    BHStringViewer* viewer;
};

class BHStringViewer : public GADialogWindow {
public:
    // The text must outlive the dialog; null shows nothing.
    BHStringViewer(const char* title, int w, int h, BHString* text);

    virtual void PaintAll();
    void ApplyChanges() {}
    void SetCanCopy(char on);
    // The whole text to the clipboard, then "Clipboard filled".
    void CopyText();
    // Splits the text into lines again.
    void PrepareTable();
    // The text of a line, up to its line end.
    std::string LineText(int line) const;

    void FormCreate() override;
    void Resize(int w, int h, char live) override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    BHButton closebutton;
    BHButton copybutton;
    BHStringViewerTable table;
    std::vector<const char*> linestarts;
    BHString* text;
    int linecount = 0;
    int linefeeds = 0;
    int carriagereturns = 0;  // CRs not followed by LF
    char cancopy = 0;
};

class StdProgressWin : public GADialogWindow {
public:
    StdProgressWin(const char* title, const char* message, int w, int h, void* owner);

    // The work; nothing in the base.
    virtual void LaunchFunction() {}

    char CanAutoClose() override { return finished; }
    void FormCreate() override;
    void SpendTime() override;

    // barOnly: only the progress bar.
    void PaintGraph(char barOnly);
    // From the work: repaints and pumps events at most every 10 ticks.
    void UpdateProgress();
    void UpdateProgress(int done, int total, char force);

    char started = 0;
    std::string message;
    void* owner;
    uint32_t lastupdate = 0;
    char finished = 0;
    int done = -1;
    int total = -1;  // -1 or 0: no total yet

    // Moves the stripes of every progress bar one pixel per paint.
    static inline int animation = 0;
};
