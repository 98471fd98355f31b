// BHTextEdit, the multi-line view of coloured log text: lines in 11-pixel
// rows of 7-pixel cells, a vertical scroll bar, a caret and a selection set
// with the mouse and grown by clicking on it, keyboard editing while no
// worker task is busy, and RTF export. Its one use is the log pane
// BHTextLog of a cluster window (graph window 6), whose view is attached to
// the main log: it then shows and edits the very lines the log appends to.
//
// The store's lines are in the log file's form (graphics/logview.h); columns
// count visible characters, a colour mark taking none and a UTF-8 sequence
// one. Every read and edit of the store holds its lock.
#pragma once

#include "graphics/logview.h"

#include <atomic>
#include <memory>
#include <string>

class BHHScrollBar;
class instance;

class BHTextEdit : public LogTextView {
public:
    static constexpr int kRow = 11;      // row height
    static constexpr int kCell = 7;      // character cell width
    static constexpr int kBar = 16;      // scroll bar width
    static constexpr int kHintSize = 256;

    BHTextEdit(int device, int x, int y, int w, int h);
    ~BHTextEdit() override;
    BHTextEdit(const BHTextEdit&) = delete;
    BHTextEdit& operator=(const BHTextEdit&) = delete;

    // --- the virtual operations, in this order ---
    virtual unsigned long GetSimpleSelection();
    // An index at or beyond the line count clears it.
    virtual void SetSimpleSelection(unsigned long line);
    // One line at row top y1 through the device-neutral text primitive.
    virtual void DrawOneLine(int line, int x1, int y1, int x2, int y2);
    // The same straight into the graph window's image (what painting uses).
    virtual void DrawOneLineFast(int line, int x1, int y1, int x2, int y2);

    // --- the log's side (any task, inside the log's lock) ---
    void AttachStore(LogTextStore* s) override;
    void SetNofLines(int n) override;
    void SelectLine(int line) override;
    void ScrollToEnd() override;
    // 1 everything, 2 the changed lines; a pending 1 is never lowered.
    void Paint(char level) override;
    void SetBusy(char on) override { busy = on; }

    // --- set-up and painting (main task) ---
    // Gives up the own store and shows the main log (attachvorstatxt).
    void Attach2Interface();
    void Resize(int x, int y, int w, int h);
    // Paints what is pending on the view's device, then shows it.
    void Repaint();
    void SetCanPaint(char on) { canpaint = on; }
    LogTextStore& Store() { return *store; }
    int LineCount();

    // --- events: 1 when the view used it ---
    char HasFocus(int px, int py) const;
    char CheckClickOnTable(int px, int py);
    char OkDrag(int px, int py);
    char ProcessDrag(int x0, int y0, int px, int py);
    char ProcessDrop(int x0, int y0, int px, int py);
    char HandWheelDelta(int delta, int px, int py);
    // Only with the mouse over the view and modifiers 0 or 2 (shift).
    char HandleKeyDown(char key, char modifiers, int px, int py);
    // hint holds kHintSize bytes; empty when there is none.
    char FillHint(int px, int py, char* hint);

    // --- whole text ---
    // Leaves the store one empty line.
    void ClearAll();
    // 1 when the file was written; else a message and 0, and the path untouched.
    char SaveAsRtf(const char* path);
    // The RTF text of the store.
    std::string RtfText();
    void CenterSelection();

    // --- store editing (pos: a byte offset within the line) ---
    void InsertRoom(int pos, int n, int line, const char* c);
    void DeleteRoom(int pos, int line);
    void InsertCarriage(int pos, int line);
    void DeleteCarriage(int line);
    void DeleteLine(int line);
    // Removes the visible columns c1 up to c2 (colour marks stay).
    void DeleteSegment(int line, int c1, int c2);

    // --- positions ---
    int CalcLineLength(int line);
    int CalcRealPos(int column, int line);
    // The character's first byte, or -1 at or beyond the line's end.
    int GetCharAt(int column, int line);
    void ValidatePosition(int& column, int& line);
    char ClickInSelection(int column, int line);
    void ExpandSelection();
    char ClearSelection();

    // --- the fields ---
    signed char device;
    int x, y, w, h;
    std::unique_ptr<BHHScrollBar> scrollbar;
    signed char offsets[256];
    int startcol = -1, startline = -1;  // the caret, and the selection's start
    int endcol = -1, endline = -1;      // -1: only the caret
    int firstchanged = 0, lastchanged = 0;
    std::atomic<char> pending{0};
    char painting = 0;                  // the level of the repaint in progress
    char dragging = 0;
    std::atomic<char> busy{1};
    char canpaint = 0;
    char attached = 0;
    int simpleselection = -1;
    char simpleflag = 0;

private:
    // What the log told the view from another task, taken on the main task.
    void takepending();
    bool intext(int px, int py) const;
    void pointtocell(int px, int py, int* column, int* line) const;
    int firstrow() const;
    void paintbody(char level);
    void drawline(int line, int y1, int textdy, bool fast);
    void stripes(int y1, int y2);
    unsigned fillcolour() const;
    // A partial repaint of lines a .. b.
    void changed(int a, int b);
    void afterkeymove(int a, int b);
    bool haveselection() const { return endline >= 0; }

    TextLineStore ownstore;
    LogTextStore* store = &ownstore;
    std::atomic<int> pendingextent{-1};
    std::atomic<int> pendingselect{-1};
    std::atomic<bool> pendingend{false};
};

// The log pane: a bar of three buttons (" Clear", " Save", "Params") over
// the text view, with a striped panel below it.
class BHTextLog {
public:
    BHTextLog(int device, int x, int y, int w, int h);
    ~BHTextLog() = default;
    BHTextLog(const BHTextLog&) = delete;
    BHTextLog& operator=(const BHTextLog&) = delete;

    void Resize(int x, int y, int w, int h);
    void Paint();
    void SetCanPaint(char on);
    char HasFocus(int px, int py) const;
    // run: the instance whose parameters "Params" writes (may be null).
    char ProcessClick(int px, int py, instance* run);
    char OkDrag(int px, int py);
    char ProcessDrag(int x0, int y0, int px, int py);
    char ProcessDrop(int x0, int y0, int px, int py);
    char HandWheelDelta(int delta, int px, int py);
    char HandleKeyDown(char key, char modifiers, int px, int py);
    char FillHint(int px, int py, char* hint);
    // Paints the pane when the busy look changed; 1.
    char IsUpToDate();
    // The view has a repaint pending (new log text).
    char UnpaintedText() const { return view->pending != 0; }

    int x, y, w, h;
    signed char device;
    char canpaint = 0;
    char lastbusy = 1;
    // The class-marker mode flag ("Params" is disabled while it is set); null: never.
    const unsigned char* markermode = nullptr;
    std::unique_ptr<BHTextEdit> view;

private:
    char paramsdisabled() const;
};
