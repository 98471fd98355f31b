// How the graph windows reach the rest of the program beyond the application
// object's ShellHost operations: a few more hooks of the application object
// (GrAppLink), the engine's graph-window entry points (GrEngineEntries) and
// the on-screen window of each device (GrFrame). Each has a neutral default,
// so the windows work headless and in tests.
#pragma once

#include "engine/cinterface.h"
#include "graphics/image16.h"

#include <cstdint>
#include <string>

class SecWin;

// Hooks of the application object that only the graph windows use.
class GrAppLink {
public:
    virtual ~GrAppLink() = default;
    virtual bool IsRunning() { return false; }
    // The idle handler once (it follows a press while the optimisation runs).
    virtual void IdleOnce() {}
    // A press arrived while a context menu had been open.
    virtual void CleanPopUp() {}
    // A menu command (1500 + i for the i-th engine item of a context menu).
    virtual void ObeyCommand(int command) { (void)command; }
    // The graph windows' entries of the Windows menu changed.
    virtual void WindowsMenuChanged() {}
    // Ticks of 1/60 s.
    virtual uint32_t TickCount();
    // Keys and the wheel over a graph window's view (positions in image pixels):
    // to the engine inside the graphics region once the graphs are live.
    virtual void KeyDown(int window, char key, char modifiers, int x, int y);
    virtual void MouseWheel(int window, int x, int y, int delta);
    // How the views copy their images: inverted, or alternating normal and inverted.
    virtual bool InvertView() { return false; }
    virtual bool AlternateInvert() { return false; }
    // Cursor over a graph window: 0 arrow, 8 moving, 9 holding.
    virtual int CursorKind() { return 0; }

    // What the dialog windows (graphics/dialoghost.h) ask of the application:
    // the graph windows' hover hint goes away as a dialog opens or closes;
    virtual void ClearGraphHint() {}
    // a resizable dialog hides the main window until the last dialog closes;
    virtual void ShowMainWindow(bool show) { (void)show; }
    // the main window and every graph window are redrawn when a dialog closes;
    virtual void RefreshAllWindows();
    // keys wait while the main task's event pump hands one event to a dialog.
    virtual bool PumpingForDialog() { return false; }
};

// Never null; null puts the neutral link back.
GrAppLink& grapplink();
void setgrapplink(GrAppLink* link);

// The engine's graph-window entry points, as the windows call them: the
// engine's own; tests install recorders.
class GrEngineCalls {
public:
    virtual ~GrEngineCalls() = default;
    // The hint text to show for the press, or null.
    virtual const char* mousedn(int x, int y, int window) { return grmousedn(x, y, window); }
    // Fills items with up to 32 texts ended by null.
    virtual int popup(int x, int y, int window, char** items) { return grpopup(x, y, window, items); }
    virtual void setwinsize(int w, int h, int window, char buttondown) { grsetwinsize(w, h, window, buttondown); }
    // The help page of a window, or null.
    virtual const char* winhelp(int window, int a, int b) { return grwinhelp(window, a, b); }
    virtual void keydn(char key, char modifiers, int x, int y, int window) { grkeydn(key, modifiers, x, y, window); }
    virtual void mousewheel(int x, int y, int window, int delta) { grmousewheel(x, y, window, delta); }
};
GrEngineCalls& grenginecalls();
void setgrenginecalls(GrEngineCalls* calls);

// The window on screen that shows one graph window's image. Called from any
// task; an implementation does window work on the main task only.
class GrFrame {
public:
    virtual ~GrFrame() = default;
    // Redraw this part of the view (image pixels).
    virtual void Invalidate(const GrRect& r) = 0;
    virtual void ShowFrame() = 0;  // show where it is and bring to the front
    // Opened by the user's asking: shown as ShowFrame does, a hidden window
    // first moved to a free place of the screen.
    virtual void OpenFrame() { ShowFrame(); }
    virtual void HideFrame() = 0;
    virtual void SetFrameTitle(const std::string& title) = 0;
    // Limits of the user's resizing; a fixed-size window is not resizable.
    virtual void SetSizeLimits(int minw, int minh, int maxw, int maxh, bool resizable) = 0;
    // Resize the content; the frame then reports the size to SecWin::DoSetBounds.
    virtual void ResizeContent(int w, int h) = 0;
    virtual void ImageSizeChanged(int w, int h) { (void)w, (void)h; }
    // The mouse in image pixels; false when unknown.
    virtual bool LocalMouse(int* x, int* y) { (void)x, (void)y; return false; }
    // The content's global rectangle (right and bottom excluded).
    virtual bool GetGlobalBounds(int* left, int* top, int* right, int* bottom)
    {
        (void)left, (void)top, (void)right, (void)bottom;
        return false;
    }
    virtual void SetGlobalBounds(int left, int top, int right, int bottom) = 0;
};

// Makes the frame of a new graph window: the desktop application's window;
// by default none, and the window draws without one.
class GrFrameMaker {
public:
    virtual ~GrFrameMaker() = default;
    virtual GrFrame* make(SecWin& window) { (void)window; return nullptr; }
};
// Never null; null puts the default back.
GrFrameMaker& grframemaker();
void setgrframemaker(GrFrameMaker* maker);
