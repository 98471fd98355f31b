// The dialog host: the stack of up to 32 modal dialog windows, each with a
// 16-bit offscreen image of the dialog's size, the modal loop that runs the
// topmost dialog, the rules that turn window events into the dialog's
// virtual operations, and the drawing of the primitives into the topmost
// dialog's image (devices 10 and above).
//
// No window system here: the platform (DialogPlatform) makes one window
// (DialogFrame) per stack entry, waits for events, reads the clock and the
// mouse button, and hands each window event to HandleEvent() as a plain
// DialogEvent record. Tests drive the host with scripted records.
#pragma once

#include "engine/shellhost.h"
#include "graphics/grpixels.h"
#include "graphics/image16.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class DialogHost;
class GADialogWindow;

constexpr int kDialogStackSize = 32;
constexpr int kFirstDialogDevice = 10;

// One window event of a dialog, in the dialog's own pixels.
struct DialogEvent {
    enum Kind {
        MouseMoved,       // moved without a button
        MouseDown,        // button 0 primary, 1 secondary, 2 any other
        MouseDragged,     // moved with a button held
        MouseUp,
        MouseWheel,       // delta notches, positive away from the user
        KeyDown,          // key: the program's key code (27 Escape); also for repeats
        Close,            // the close box
        BoundsChanged,    // x, y: the new content size, while the user may still be resizing
        ResizeCompleted,  // x, y: the final content size
        Zoom,             // the user asks to zoom; consumed means it must not happen
        Zoomed,
        MinimumSize,      // answered in x, y
    };
    Kind kind = MouseMoved;
    int x = 0, y = 0;
    int button = 0;
    int delta = 0;
    int key = 0;
    // Modifier keys held: control carries the shortcuts of the platform
    // (command on a Mac), meta the other one.
    bool shift = false, alt = false, control = false, meta = false;
};

// The window that shows one dialog. Made on the main task; the host calls it
// there only, except LocalMouse and Invalidate, which any task may call.
class DialogFrame {
public:
    virtual ~DialogFrame() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // Sizes the content, centres the window on the main screen and shows it.
    virtual void ShowCentred(int w, int h) = 0;
    virtual void HideFrame() = 0;
    // The whole window is to be drawn again from the image.
    virtual void Invalidate() = 0;
    // A resizable window has a size box and a zoom button and holds the
    // minimum size; another one keeps its size.
    virtual void SetResizable(bool on, int minw, int minh) = 0;
    // 0 arrow, 8 closed hand.
    virtual void SetCursorShape(int shape) = 0;
    // The mouse in the window's content pixels; false when unknown.
    virtual bool LocalMouse(int* x, int* y) = 0;
};

class DialogPlatform {
public:
    virtual ~DialogPlatform() = default;
    // The window of stack entry `index` (hidden), or null when it cannot be made.
    virtual DialogFrame* CreateFrame(DialogHost& host, int index) = 0;
    // Waits up to ms milliseconds, handling the events that come; true as
    // soon as a dialog window has received one, false when the time ran out.
    virtual bool WaitEvent(int ms) = 0;
    // Ticks of 1/60 second and the mouse button, read when asked.
    virtual uint32_t Ticks() = 0;
    virtual bool ButtonDown() = 0;
};

// One entry of the dialog stack.
struct dialogstr {
    GADialogWindow* dialog = nullptr;
    std::unique_ptr<DialogFrame> window;
    std::unique_ptr<Image16> offscreen;
    int device = 0;      // 10 + index
    char stop = 0;       // ends the modal loop running on this entry
    char shown = 0;      // ShowDialogWindow has run it
    int returnok = 0;    // the result of this dialog
};

class DialogHost : public DialogHostBase {
public:
    explicit DialogHost(DialogPlatform& platform);
    ~DialogHost() override;
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    // --- the stack (main task) ---
    int CreateDialogWindow(GADialogWindow* dialog) override;
    int ShowDialogWindow(GADialogWindow* dialog) override;
    void FreeDialogWindow(GADialogWindow* dialog) override;
    void CloseDialogWindow(char ok) override;
    void RepaintDialogWindow() override;
    void BeginDrawDialogWindow() override;
    void EndDrawDialogWindow() override;
    void DialogSetResizable(char on) override;
    // The minimum size lives in the dialog object.
    void DialogSetMinXY(int, int) {}
    void DialogSetMouseCanRepeat() override { dialogmousecanrepeat = 1; }
    // Keeps the topmost image a little larger than w x h (grown by 100, shrunk to 40 over).
    void DialogReallocateOffScreen(int w, int h);
    int MyRunDialogLoop(dialogstr& entry);
    int MyStopDialogLoop(dialogstr& entry);
    int Depth() const { return depth; }
    // The program is ending: every open dialog ends as cancelled and any
    // later one is not shown (answers 0), so that nothing holds the exit.
    void QuitAll();
    // The project the open dialogs belong to is going: each one shown ends as
    // cancelled once its loop wakes; dialogs made later show as usual.
    void CancelAll();

    // --- the platform's side (main task) ---
    // The event handler of entry `index`'s window: true when the event is
    // consumed, false when the platform's standard handling is to follow.
    bool HandleEvent(int index, DialogEvent& event);
    // The tool tip of the topmost dialog at (x, y) of entry `index`'s window; empty for none.
    std::string HelpTag(int index, int x, int y);
    // The image of entry `index`, held while the lock lives (the window's painting).
    class ImageLock {
    public:
        ImageLock(DialogHost& host, int index);
        // Null when the entry has no image.
        const Image16* image() const { return img; }
        // The part of the image the dialog shows: (0, 0, dialog width, dialog height).
        int width() const { return w; }
        int height() const { return h; }

    private:
        std::unique_lock<std::mutex> lock;
        const Image16* img = nullptr;
        int w = 0, h = 0;
    };

    // --- drawing into the topmost dialog's image (any task) ---
    void DialogSetColor(uint32_t colour) override;
    void DialogSetFillStyle(uint32_t colour, uint32_t style) override;
    void DialogDrawLine(int x1, int y1, int x2, int y2) override;
    void DialogDrawAntiLine(int x1, int y1, int x2, int y2, char width) override;
    void DialogPaintRect(int x1, int y1, int x2, int y2) override;
    void DialogPaintOval(int x1, int y1, int x2, int y2) override;
    void DialogPaintPolygon(const short* xs, const short* ys, int n) override;
    void DialogPaintPolygonTrans(const short* xs, const short* ys, int n, char level) override;
    void DialogDrawString(const char* text, int x, int y) override;
    void DialogDrawStringVert(const char* text, int x, int y) override;
    void DialogDrawPicture(int picture, int x1, int y1, int x2, int y2) override;
    void DialogSetClipping(int x1, int y1, int x2, int y2) override;
    void DialogGetClipping(int* x1, int* y1, int* x2, int* y2) override;
    int DialogStringWidth(const char* text) override;
    void DialogGetMousePos(int* x, int* y) override;

    // --- state shared by all dialogs (only the topmost gets mouse events) ---
    char dialogmousecanrepeat = 0;
    int dlgstartx = 0, dlgstarty = 0;
    int lastmousemovex = 0, lastmousemovey = 0;
    char iamdragging = 0, okdragging = 0;

private:
    bool quitting = false;
    dialogstr* topmost();
    // The topmost image and its clip, or null (the caller holds imagecrit).
    Image16* topimage();
    GrRect clipLocked(const Image16& image) const;
    void dispose(dialogstr& entry);
    void popDead();

    DialogPlatform& platform;
    std::array<dialogstr, kDialogStackSize> stack;
    int depth = 0;
    int drawblocks = 0;

    // Drawing state; imagecrit guards it and the images.
    std::mutex imagecrit;
    GrColor pen{}, fillcolor{};
    int fillstyle = 0;
    char appliedstyle = 0;
    char dlghascliprect = 0;
    GrRect dlgcliprect{};
};
