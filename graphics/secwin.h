// One of the ten graph windows (graphic devices 0 to 9): a 16-bit offscreen
// image, a buffer of queued drawing commands replayed into it in call order,
// the pen, fill, font and clip state, and the window that shows the image.
//
// Every access to the image, the buffer and the drawing state holds the
// window's image lock, so a worker task may draw while the main task paints
// the view or replaces the image. Window work (show, title, size) goes to the
// frame, which does it on the main task.
#pragma once

#include "engine/shellhost.h"
#include "graphics/grlink.h"
#include "graphics/grpixels.h"
#include "graphics/image16.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// One queued drawing command.
struct primitivestr {
    int32_t kind;  // 0 line, 1 rectangle, 2 oval, 3 anti-aliased line, 4 picture
    int32_t x1, y1, x2, y2;
    GrColor fill;
    GrColor pen;  // a picture keeps its number in the red channel
    int8_t style; // fill style of a rectangle or oval, width of an anti-aliased line
};

constexpr int kCommandBufferSize = 512;

class SecWin : public SecWinBase {
public:
    explicit SecWin(int index);
    ~SecWin() override;
    SecWin(const SecWin&) = delete;
    SecWin& operator=(const SecWin&) = delete;

    int Number() const { return number; }
    void SetFrame(GrFrame* f);
    GrFrame* Frame() const { return frame.get(); }

    // --- image ---
    // Replaces the image by a white w x h one (sizes below 1 become 1). A
    // worker hands this to the main task (request 11).
    void AllocateWH(int w, int h) override;
    void AllocateWHwinsize(int, int) override {}
    void WTempAllocateOffScreen(unsigned w, unsigned h) override;
    void ResetAllocateOffScreen() override;
    // Width and height of the current image.
    int ImageWidth() const;
    int ImageHeight() const;

    // The image drawn into, held while the lock lives (export, tests).
    class ImageLock {
    public:
        ImageLock(const SecWin& w, bool own) : lock(w.imagecrit), win(w), own(own) {}
        const Image16& image() const { return own ? *win.ownimage : *win.current; }

    private:
        std::unique_lock<std::mutex> lock;
        const SecWin& win;
        bool own;
    };
    ImageLock LockImage() const { return ImageLock(*this, false); }
    // The window's own image, which the screen shows also while the drawing
    // goes to a temporary image (a picture being made).
    ImageLock LockShownImage() const { return ImageLock(*this, true); }

    // --- pen and fill ---
    void SetPenColor(GrColor c);
    void SetFillStyle(uint32_t style, GrColor c);
    GrColor PenColor() const;
    GrColor FillColor() const;
    uint32_t FillStyle() const;

    // --- queued drawing ---
    void WDrawLine(int x1, int y1, int x2, int y2);
    void WAntiDrawLine(int x1, int y1, int x2, int y2, char width);
    void WPaintRect(int x1, int y1, int x2, int y2);
    void WPaintOval(int x1, int y1, int x2, int y2);
    void WDrawPicture(int picture, int x1, int y1, int x2, int y2) override;
    // Composes stock picture 0..32 from the application's sheet into the image now.
    void WRealDrawPicture(int picture, int x1, int y1, int x2, int y2);
    // Copies the `from` rectangle of src to the same place of the image now,
    // pixel for pixel, ignoring the clipping (as much as the image holds).
    void WCopyImage(const Image16& src, const GrRect& from);
    void WClearWindow() override;
    int CommandCount() const;

    // --- immediate drawing (each replays the buffer first) ---
    void WDrawString(const char* text, int x, int y) override;
    void WDrawStringVert(const char* text, int x, int y) override;
    void WDrawPoly(const short* xs, const short* ys, int n);
    void WDrawPolyTrans(const short* xs, const short* ys, int n, char level);
    void WSetClipping(int x1, int y1, int x2, int y2) override;

    // --- other ---
    int WGetStringWidth(const char* text) override;
    void WGetClipping(int* x1, int* y1, int* x2, int* y2) override;
    void WSetFontStyle(char style) override;
    void WRepaint() override;
    void WRepaintRect(int x1, int y1, int x2, int y2);
    void FlushBuffer();
    int FlushCount() const;
    int RepaintCount() const;
    // Raised while the image is open for drawing (the window's lock value in diagnostics).
    int DrawingDepth() const { return drawingdepth; }

    // --- the window (sizing, Windows menu, visibility, title, press) ---
    void GetWinWidHei(int* w, int* h) override;
    void SetMinMaxWH(int minw, int minh, int maxw, int maxh, char flag, int menumode, const char* help) override;
    void UpdateWindowMenu(int mode);
    void WSetVisible(char show);
    void WShowInPlace() override;
    void SetWinState(char show, char other) override;
    void SetWinTitle(const char* title) override;
    void ReceiveClick(int x, int y);
    void SetMouseCanRepeat() override { mouserepeat = 1; }
    bool MouseCanRepeat() const override { return mouserepeat != 0; }
    void ClearMouseCanRepeat() override { mouserepeat = 0; }
    bool GetLocalMouse(int* x, int* y) override;
    void Refresh() override;
    bool IsWinVisible() const override;
    bool GetGlobalBounds(int* left, int* top, int* right, int* bottom) override;
    void SetGlobalBounds(int left, int top, int right, int bottom) override;

    // The window's content now shows w x h pixels: keeps the image a little
    // larger than the content (grown by 100, shrunk to 40 over) and tells the
    // engine. buttondown: the user is still dragging the size box.
    void DoSetBounds(int w, int h, bool buttondown);
    // A click in the zoom box on a screen whose bottom-right corner is
    // (screenright, screenbottom), with the content's top-left at (left, top).
    void ClickInZoom(int left, int top, int screenright, int screenbottom);
    bool ZoomFlag() const { return zoomflag; }

    int MinWidth() const { return minw; }
    int MinHeight() const { return minh; }
    int MaxWidth() const { return maxw; }
    int MaxHeight() const { return maxh; }
    int MenuMode() const { return menumode; }
    std::string Title() const;
    std::string HelpName() const;
    // Draws of the view while the alternating-invert flag is on.
    std::atomic<int> alternation{0};

private:
    void allocateNow(int w, int h);
    void flushLocked();
    void realDrawPictureLocked(int picture, int x1, int y1, int x2, int y2);
    void queue(int kind, int x1, int y1, int x2, int y2, int8_t style, bool withfill);
    GrRect clipLocked() const;
    void polyTransLocked(const int (&vx)[3], const int (&vy)[3], int level);
    void applySize(int w, int h);
    void setvisible(char show, bool inplace);
    void invalidate(const GrRect& r);

    const int number;
    std::unique_ptr<GrFrame> frame;

    mutable std::mutex imagecrit;
    int nbrcmd = 0;
    std::array<primitivestr, kCommandBufferSize> cmds{};
    std::atomic<int> drawingdepth{0};
    bool clipping = false;
    GrRect cliprect{};
    char appliedstyle = 0;
    std::atomic<char> wantedstyle{0};
    std::unique_ptr<Image16> ownimage, tempimage;
    Image16* current = nullptr;
    GrColor pen{}, fillcolor{};
    uint32_t fillstyle = 0;
    int flushcount = 0, repaintcount = 0;

    // Window state, kept by the main task (engine callbacks may set it from a worker).
    mutable std::mutex winmutex;
    char visible = 0;
    int minw = 50, minh = 50, maxw = 1600, maxh = 1200;
    int menumode = -1;
    std::string helpname;
    std::string title;
    int contentw = 50, contenth = 50;
    int globalleft = 0, globaltop = 0;  // without a frame
    bool zoomflag = false;
    std::atomic<char> mouserepeat{0};
};

// qsort comparators over vertices held as (x, y) pairs of 16-bit values: by x
// ascending, x descending, y ascending, y descending; -1, 0 or 1.
int vertexascend(const void* a, const void* b);
int vertexdescend(const void* a, const void* b);
int vertexyascend(const void* a, const void* b);
int vertexydescend(const void* a, const void* b);
