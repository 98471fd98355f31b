// The base of every modal dialog of the program. A subclass draws its
// widgets with the drawing primitives into the dialog's 16-bit image and gets
// the window's events as calls of the fifteen virtual operations below. The
// window, the image and the modal loop belong to the application object's
// dialog host (graphics/dialoghost.h): this class knows no window system, so
// the same dialog runs from the main task or from a worker task.
//
// Life of a dialog: construct it (the window is created hidden, on top of the
// dialog stack), add widgets and settings, ShowDialog() (blocks until
// CloseDialog, the close box or Escape), read the result and the fields,
// delete it. Dialogs nest strictly: one opened from another is constructed,
// shown and deleted before its opener goes on.
//
// A handler that changes the picture draws between BeginDraw() and EndDraw()
// and then calls Repaint().
#pragma once

#include <string>

class BHButton;

class GADialogWindow {
public:
    // A title longer than 255 bytes is cut. helpname may be null.
    GADialogWindow(const char* title, int width, int height, const char* helpname = nullptr);
    virtual ~GADialogWindow();
    GADialogWindow(const GADialogWindow&) = delete;
    GADialogWindow& operator=(const GADialogWindow&) = delete;

    // --- the virtual operations, in this order ---
    // The content size changed (width and height hold it already); live is 1
    // while the user is still dragging the size, 0 at the end and after a zoom.
    virtual void Resize(int w, int h, char live);
    // Non-zero lets the close box and Escape close the dialog.
    virtual char CanAutoClose();
    // Shows the dialog modally; the result of the last CloseDialog, or 0.
    virtual int ShowDialog();
    // Once, after the window is sized, centred and shown, before the first repaint.
    virtual void FormCreate();
    // Ends the modal loop with the result ok once the handler returns.
    virtual void CloseDialog(char ok);
    // Idle: no event for a tenth of a second and more than 30 ticks since the last call.
    virtual void SpendTime();
    // The close box or Escape is closing the dialog.
    virtual void CloseBoxHit();
    // Every key press and repeat; modifiers: MOD bits (engine/keys.h); the
    // mouse where it was last seen moving in the dialog.
    virtual void KeyDown(char key, int modifiers, int mousex, int mousey);
    // The tool tip at (x, y), or null for none.
    virtual const char* MouseHint(int x, int y);
    // A press: secondary 1 for the secondary button; modifiers: MOD bits,
    // never command. An auto-repeating press comes again with (0, 0).
    virtual void MouseDown(int x, int y, int secondary, int modifiers);
    // Never called: a release ends a drag through MouseDrop.
    virtual void MouseUp(int x, int y, int secondary, int modifiers);
    // The first movement with the button held after a press at (x, y);
    // modifiers as for KeyDown. Non-zero accepts a drag.
    virtual char MouseOk4Drag(int x, int y, int modifiers);
    // Each later movement of an accepted drag: from (x0, y0), now at (x, y).
    virtual void MouseDrag(int x0, int y0, int x, int y);
    // The release that ends an accepted drag.
    virtual void MouseDrop(int x0, int y0, int x, int y);
    // One wheel movement: delta notches, positive away from the user.
    virtual void MouseWheel(int x, int y, int delta);

    // --- drawing ---
    // Shows the image in the window; inside or outside a drawing block.
    void Repaint();
    // Opens a drawing block: the calling task draws on the dialog from now on.
    void BeginDraw();
    void EndDraw();
    // A press the button took (released over it), inside a drawing block:
    // the button painted, the block closed and the dialog repainted. False,
    // with the block still open, when the press was not the button's.
    bool ButtonPressed(BHButton& button, int x, int y);
    // The same for a Help button: a press it took opens the help page.
    bool HelpPressed(BHButton& button, int x, int y, const char* page);
    // Selects the dialog's device for the calling task.
    void SelectGrDevice();

    // --- size ---
    void SetCanResize(int on);
    void SetMinSize(int w, int h);
    // The host's call: stores the size, then Resize(w, h, live).
    void InternalResize(int w, int h, char live);

    // --- fields ---
    int device = -1;             // 10 + depth on the dialog stack; -1 when the window could not be made
    signed char saveddevice = 0; // the caller's device during ShowDialog
    char resizable = 0;
    int minwidth, minheight;     // the creation size at first
    int drawnesting = 0;         // open BeginDraw blocks
    int width, height;           // content size in pixels
    std::string title;
    std::string helpname;        // empty when none was given
};
