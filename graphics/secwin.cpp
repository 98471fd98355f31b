/*
 * Keeps the drawing side of a graph window: lines, rectangles, ovals and pictures are queued as
 * commands with the colours of the moment, and flushLocked replays them into the current image.
 * Text, polygons, image copies and clip changes act at once, so they replay the queue first to
 * keep the call order. current points to the window's own image or, for a while, to a temporary
 * one. Image, queue, colours and clip share imagecrit, which is not recursive: queue and the
 * methods ending in Locked expect the caller to hold it.
 */
#include "graphics/secwin.h"

#include "engine/shellhost.h"
#include "graphics/grservices.h"
#include "graphics/picsheet.h"
#include "graphics/transclip.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Coordinates far outside any image are pulled in before arithmetic on them.
inline int sat(long long v) { return int(std::clamp<long long>(v, INT_MIN / 4, INT_MAX / 4)); }

} // namespace

void registergraphwindow(int n, SecWin* w);
void unregistergraphwindow(int n, SecWin* w);

SecWin::SecWin(int index) : number(index)
{
    // Created on the main task: the first image is made here, not requested.
    current = nullptr;
    allocateNow(50, 50);
    // Registered last, when the image exists and its clearing rectangle is queued.
    registergraphwindow(number, this);
}

SecWin::~SecWin() { unregistergraphwindow(number, this); }

// Takes ownership of f and destroys the frame held before; null leaves the window without one. The
// new frame is told size and title at once, as earlier changes could not reach it.
void SecWin::SetFrame(GrFrame* f)
{
    frame.reset(f);
    if (frame) {
        frame->ImageSizeChanged(ImageWidth(), ImageHeight());
        frame->SetFrameTitle(Title());
    }
}

// ---------------------------------------------------------------- image

void SecWin::AllocateWH(int w, int h)
{
    // The font style is reset at the time of the call, even when the image itself is replaced
    // later by the main task. A worker therefore returns while ImageWidth may still give the old
    // size.
    wantedstyle = 0;
    if (!macApp->IsMainTask()) {
        macApp->RequestAllocateWH(number, w, h);
        return;
    }
    allocateNow(w, h);
}

void SecWin::allocateNow(int w, int h)
{
    // The final size is carried out of the locked block, because the frame is told only after
    // imagecrit is released.
    int iw, ih;
    {
        std::lock_guard<std::mutex> lock(imagecrit);
        // The new image is complete before any member changes, so when memory runs out the old
        // image, queue and colours stay as they were.
        std::unique_ptr<Image16> image;
        try {
            image = std::make_unique<Image16>(w, h);
        } catch (const std::bad_alloc&) {
            macApp->AppendTextF(loglevel::error, "*** Error : no memory for a %d x %d image in graph window %d\n", w, h,
                                number);
            return;
        }
        // Read back from the image, which may differ from the request: a size below 1 becomes 1.
        iw = image->width(), ih = image->height();
        ownimage = std::move(image);
        appliedstyle = 0;
        // With a temporary image in use only ownimage is exchanged. The queue and colours belong
        // to the drawing in progress and must survive.
        if (tempimage) {
            // A temporary image stays current until it is given back.
        } else {
            // The old image is gone by now, so current must move before the lock is released.
            // Commands still queued were meant for the old image and are dropped, not replayed.
            current = ownimage.get();
            // Clearing: empty buffer, white pen and fill, style 0, one white rectangle.
            nbrcmd = 0;
            pen = fillcolor = GrColor{0xFF00, 0xFF00, 0xFF00};
            fillstyle = 0;
            queue(1, 0, 0, iw, ih, 0, true);
        }
    }
    // Called without imagecrit: a frame that asks for ImageWidth in reply would otherwise wait for
    // a lock its own thread holds.
    if (frame)
        frame->ImageSizeChanged(iw, ih);
}

void SecWin::WTempAllocateOffScreen(unsigned w, unsigned h)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // What was drawn before belongs to the image it was drawn for.
    flushLocked();
    // The limit is applied while the values are still unsigned. A width of 4000000000 is cut to
    // kMaxImageSide instead of turning negative as an int.
    const int iw = int(std::min<unsigned>(w, kMaxImageSide)), ih = int(std::min<unsigned>(h, kMaxImageSide));
    try {
        // A temporary image already in use is replaced, not stacked, so one ResetAllocateOffScreen
        // returns to the window's own image. If the allocation fails, current stays what it was.
        tempimage = std::make_unique<Image16>(iw, ih);
    } catch (const std::bad_alloc&) {
        macApp->AppendTextF(loglevel::error, "*** Error : no memory for a %d x %d image in graph window %d\n", iw, ih,
                            number);
        return;
    }
    // The temporary image starts white, not cleared by a queued rectangle.
    current = tempimage.get();
    appliedstyle = 0;
    wantedstyle = 0;
}

void SecWin::ResetAllocateOffScreen()
{
    std::lock_guard<std::mutex> lock(imagecrit);
    if (!tempimage)
        return;
    // Replayed into the temporary image although it is about to go: left in the queue, these
    // commands would land in the window's own image.
    flushLocked();
    tempimage.reset();
    current = ownimage.get();
    appliedstyle = 0;
    wantedstyle = 0;
}

int SecWin::ImageWidth() const
{
    // Goes through current, so during temporary drawing this is the temporary image's width. Code
    // that already holds imagecrit must use current->width() instead.
    std::lock_guard<std::mutex> lock(imagecrit);
    return current->width();
}

int SecWin::ImageHeight() const
{
    std::lock_guard<std::mutex> lock(imagecrit);
    return current->height();
}

// ---------------------------------------------------------------- pen and fill

void SecWin::SetPenColor(GrColor c)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Commands already queued keep their colour, as queue copies the pen into each one.
    pen = c;
}

void SecWin::SetFillStyle(uint32_t style, GrColor c)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Only the low byte reaches rectangles and ovals. For a rectangle 0 fills and frames, 15 to 17
    // blend, and other values below 15 draw the outline alone.
    fillstyle = style;
    fillcolor = c;
}

GrColor SecWin::PenColor() const
{
    std::lock_guard<std::mutex> lock(imagecrit);
    return pen;
}

GrColor SecWin::FillColor() const
{
    std::lock_guard<std::mutex> lock(imagecrit);
    return fillcolor;
}

uint32_t SecWin::FillStyle() const
{
    std::lock_guard<std::mutex> lock(imagecrit);
    return fillstyle;
}

// ---------------------------------------------------------------- queued drawing

void SecWin::queue(int kind, int x1, int y1, int x2, int y2, int8_t style, bool withfill)
{
    // A full buffer is replayed to make room: command 513 finds 512 entries, flushes them and
    // takes slot 0, so the order holds.
    if (nbrcmd >= kCommandBufferSize)
        flushLocked();
    primitivestr& c = cmds[size_t(nbrcmd++)];
    c.kind = kind;
    c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2;
    // Colours are copied now because pen and fillcolor may change before the replay.
    c.pen = pen;
    c.fill = withfill ? fillcolor : GrColor{};
    c.style = style;
}

void SecWin::WDrawLine(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    queue(0, x1, y1, x2, y2, 0, false);
}

void SecWin::WAntiDrawLine(int x1, int y1, int x2, int y2, char width)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // The width survives the signed field: 200 is stored as -56 and the replay casts it back to
    // unsigned char, giving 200.
    queue(3, x1, y1, x2, y2, int8_t(width), false);
}

void SecWin::WPaintRect(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // A low byte of 128 or more turns negative here, for example 200 into -56, and then counts as
    // a style below 15: outline only.
    queue(1, x1, y1, x2, y2, int8_t(fillstyle & 0xFF), true);
}

void SecWin::WPaintOval(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    queue(2, x1, y1, x2, y2, int8_t(fillstyle & 0xFF), true);
}

void SecWin::WDrawPicture(int picture, int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    if (nbrcmd >= kCommandBufferSize)
        flushLocked();
    primitivestr& c = cmds[size_t(nbrcmd++)];
    // The slot may hold an older command, so it is reset before the picture's fields are set.
    // queue is not used because the pen field must carry the picture number, not a colour.
    c = primitivestr{};
    c.kind = 4;
    c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2;
    // The channel has 16 bits, so numbers 0 to 65535 come back unchanged at replay.
    c.pen.red = uint16_t(picture);
}

void SecWin::WRealDrawPicture(int picture, int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    flushLocked();
    realDrawPictureLocked(picture, x1, y1, x2, y2);
}

void SecWin::WCopyImage(const Image16& src, const GrRect& from)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    flushLocked();
    // The same rectangle serves as source and target, which keeps the copy unscaled, so it has to
    // fit both images. What lies outside either one is left out.
    const GrRect r = intersect(intersect(from, src.bounds()), current->bounds());
    if (!r.empty())
        copyscaled(src, r, *current, r, r);
}

void SecWin::realDrawPictureLocked(int picture, int x1, int y1, int x2, int y2)
{
    // Without a picture sheet nothing is drawn. This also runs from inside the replay, so it must
    // not flush: nbrcmd is still above zero there and the replay would start over without end.
    if (const PictureSheet* sheet = stockpictures())
        sheet->Draw(*current, clipLocked(), picture, x1, y1, x2, y2);
}

void SecWin::WClearWindow()
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Pending commands are discarded, since the white rectangle would cover them. Pen and fill
    // turn white as well, so a colour must be set before new drawing shows. Clipping and font
    // style stay.
    nbrcmd = 0;
    pen = fillcolor = GrColor{0xFF00, 0xFF00, 0xFF00};
    fillstyle = 0;
    queue(1, 0, 0, current->width(), current->height(), 0, true);
}

int SecWin::CommandCount() const
{
    std::lock_guard<std::mutex> lock(imagecrit);
    return nbrcmd;
}

// ---------------------------------------------------------------- replay

GrRect SecWin::clipLocked() const
{
    // cliprect is kept as the caller gave it and may reach past the image, so it is cut to the
    // current bounds on each use.
    const GrRect all = current->bounds();
    return clipping ? intersect(cliprect, all) : all;
}

void SecWin::FlushBuffer()
{
    std::lock_guard<std::mutex> lock(imagecrit);
    flushLocked();
}

void SecWin::flushLocked()
{
    // An empty queue returns before the counter, so flushcount counts only replays that had
    // commands.
    if (nbrcmd == 0)
        return;
    ++flushcount;
    ++drawingdepth;
    Image16& img = *current;
    // One clip serves the whole batch, because WSetClipping flushes before it changes the clip.
    const GrRect clip = clipLocked();
    GrServices& services = grservices();
    for (int i = 0; i < nbrcmd; ++i) {
        const primitivestr& c = cmds[size_t(i)];
        switch (c.kind) {
        case 0:
            img.drawLine(c.x1, c.y1, c.x2, c.y2, clip, grpixel(c.pen));
            break;
        case 1: {
            if (c.y2 <= c.y1)
                break;
            const int style = c.style;
            if (style < 15) {
                const GrRect r{c.x1, c.y1, c.x2, c.y2};
                if (style != 0) {
                    // Outline only, for styles 1 to 14 and negative ones.
                    img.frameRect(r, clip, grpixel(c.pen));
                } else if (c.fill == c.pen) {
                    img.fillRect(r, clip, grpixel(c.fill));
                } else {
                    // The fill is inset by one pixel to leave room for the frame: (10, 10, 20, 20)
                    // fills (11, 11, 19, 19) and then draws the outline in the pen colour. With
                    // equal colours one fill does both.
                    img.fillRect(GrRect{sat(c.x1 + 1LL), sat(c.y1 + 1LL), sat(c.x2 - 1LL), sat(c.y2 - 1LL)}, clip,
                                 grpixel(c.fill));
                    img.frameRect(r, clip, grpixel(c.pen));
                }
            } else if (style <= 17) {
                // Translucent: cut to the clip rectangle and to the image, then blend.
                int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
                if (clipping) {
                    x1 = std::max(x1, cliprect.x1), x2 = std::min(x2, cliprect.x2);
                    y1 = std::max(y1, cliprect.y1), y2 = std::min(y2, cliprect.y2);
                }
                // The blend writes straight into pixel memory and is given no clip or image
                // height, so the corners must be inside the image before the call.
                x1 = std::clamp(x1, 0, img.width()), x2 = std::clamp(x2, 0, img.width());
                y1 = std::clamp(y1, 0, img.height()), y2 = std::clamp(y2, 0, img.height());
                // Styles 15, 16 and 17 become blend levels 1, 2 and 3. An area cut to nothing is
                // skipped.
                if (x1 < x2 && y1 < y2)
                    PaintTranspRect16(x1, y1, x2, y2, grpixel(c.fill), reinterpret_cast<char*>(img.data()),
                                      img.rowBytes(), char(style - 14));
            }
            break;
        }
        case 2: {
            // Ovals are drawn two pixels larger on each side: (10, 10, 20, 20) becomes (8, 8, 22,
            // 22). The sum is made in long long so that extreme coordinates cannot overflow.
            const GrRect r{sat(c.x1 - 2LL), sat(c.y1 - 2LL), sat(c.x2 + 2LL), sat(c.y2 + 2LL)};
            if (c.style == 0)
                img.fillOval(r, clip, grpixel(c.fill));
            // The outline follows the fill, so the pen colour stays on top; styles other than 0
            // get the outline alone.
            img.frameOval(r, clip, grpixel(c.pen));
            break;
        }
        case 3:
            services.AntiLine(img, clip, c.x1, c.y1, c.x2, c.y2, static_cast<unsigned char>(c.style), c.pen);
            break;
        case 4:
            realDrawPictureLocked(c.pen.red, c.x1, c.y1, c.x2, c.y2);
            break;
        default:
            break;
        }
    }
    --drawingdepth;
    // Emptied only after the loop, so nothing called during the replay may queue commands.
    nbrcmd = 0;
}

int SecWin::FlushCount() const
{
    std::lock_guard<std::mutex> lock(imagecrit);
    return flushcount;
}

int SecWin::RepaintCount() const
{
    std::lock_guard<std::mutex> lock(imagecrit);
    return repaintcount;
}

// ---------------------------------------------------------------- immediate drawing

void SecWin::WDrawString(const char* text, int x, int y)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Comes before the null test, so even a null text replays the queue; WDrawStringVert leaves it
    // alone in that case.
    flushLocked();
    if (!text)
        return;
    // Read once, because WSetFontStyle can change it from another thread without the image lock.
    const char style = wantedstyle;
    appliedstyle = style;
    const std::string s(text, grtextlength(text));
    grservices().DrawString(*current, clipLocked(), s.c_str(), x, y, pen, style);
}

void SecWin::WDrawStringVert(const char* text, int x, int y)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(imagecrit);
    flushLocked();
    grservices().DrawStringVert(*current, clipLocked(), text, x, y, pen);
}

void SecWin::WDrawPoly(const short* xs, const short* ys, int n)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    flushLocked();
    if (n < 3 || !xs || !ys)
        return;
    // Opaque polygons take the pen colour, while the translucent triangles use the fill colour.
    current->fillPolygon(xs, ys, n, clipLocked(), grpixel(pen));
}

void SecWin::WDrawPolyTrans(const short* xs, const short* ys, int n, char level)
{
    // Only triangles are accepted; other counts return without touching the queue.
    if (n != 3 || !xs || !ys)
        return;
    std::lock_guard<std::mutex> lock(imagecrit);
    const int vx[3] = {xs[0], xs[1], xs[2]}, vy[3] = {ys[0], ys[1], ys[2]};
    polyTransLocked(vx, vy, level);
}

void SecWin::polyTransLocked(const int (&vx)[3], const int (&vy)[3], int level)
{
    // With clipping off the area starts at row 48, not 0, so translucent triangles leave the top
    // 48 rows untouched.
    const GrRect bounds = clipping ? cliprect : GrRect{0, 48, current->width(), current->height()};
    auto fill = [&](const int (&x)[3], const int (&y)[3]) {
        // The queue is replayed only when a piece is really filled. A further call finds it empty
        // and returns at once.
        flushLocked();
        Polygon3D poly{};
        poly.count = 3;
        poly.colour = grpixel(fillcolor);
        for (int i = 0; i < 3; ++i)
            poly.xy[2 * i] = int16_t(x[i]), poly.xy[2 * i + 1] = int16_t(y[i]);
        // The limits let a vertex sit on the right or bottom edge itself: the
        // bounded fill keeps such pixels out of the next row's memory.
        PolygonFillDrawPolygon16Bounded(&poly, reinterpret_cast<char*>(current->data()), current->rowBytes(),
                                        char(level), current->width(), current->height());
    };
    cliptranstriangle(vx, vy, bounds, fill);
}

void SecWin::WSetClipping(int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Queued commands carry no clip of their own, so they must be replayed under the old one
    // before it changes.
    flushLocked();
    // Clipping goes off when both x values or both y values are 0: (0, 0, 100, 0) turns it off,
    // (0, 0, 100, 50) turns it on.
    if ((x1 != 0 || x2 != 0) && (y1 != 0 || y2 != 0)) {
        clipping = true;
        cliprect = GrRect{x1, y1, x2, y2};
    } else {
        clipping = false;
        cliprect = current->bounds();
    }
}

// ---------------------------------------------------------------- other

int SecWin::WGetStringWidth(const char* text)
{
    if (!text)
        return 0;
    const std::string s(text, grtextlength(text));
    // Needs no image lock, as wantedstyle is atomic and no image is touched.
    return grservices().StringWidth(s.c_str(), wantedstyle);
}

void SecWin::WGetClipping(int* x1, int* y1, int* x2, int* y2)
{
    std::lock_guard<std::mutex> lock(imagecrit);
    // Four zeros stand for no clipping. Passed back to WSetClipping they turn it off again, so a
    // caller can save and restore the state.
    if (clipping)
        *x1 = cliprect.x1, *y1 = cliprect.y1, *x2 = cliprect.x2, *y2 = cliprect.y2;
    else
        *x1 = *y1 = *x2 = *y2 = 0;
}

void SecWin::WSetFontStyle(char style) { wantedstyle = style; }

void SecWin::WRepaint()
{
    GrRect all;
    {
        std::lock_guard<std::mutex> lock(imagecrit);
        ++repaintcount;
        flushLocked();
        all = current->bounds();
    }
    // Called after the lock is released, so the frame is free to read the image.
    invalidate(all);
}

void SecWin::WRepaintRect(int x1, int y1, int x2, int y2)
{
    {
        std::lock_guard<std::mutex> lock(imagecrit);
        // Counts requests, also those made with an empty queue or without a frame.
        ++repaintcount;
        flushLocked();
    }
    invalidate(GrRect{x1, y1, x2, y2});
}

void SecWin::invalidate(const GrRect& r)
{
    if (frame)
        frame->Invalidate(r);
}

namespace {
// Compares one 16-bit value of two vertices, field 0 being x and field 1 y. Comparing instead of
// subtracting keeps the result to -1, 0 or 1.
int compare16(const void* a, const void* b, int field)
{
    const int16_t u = static_cast<const int16_t*>(a)[field], v = static_cast<const int16_t*>(b)[field];
    return u < v ? -1 : (u > v ? 1 : 0);
}
} // namespace

int vertexascend(const void* a, const void* b) { return compare16(a, b, 0); }
// Descending order swaps the arguments: for x values 3 and 5 vertexascend gives -1 and this gives
// 1.
int vertexdescend(const void* a, const void* b) { return compare16(b, a, 0); }
int vertexyascend(const void* a, const void* b) { return compare16(a, b, 1); }
int vertexydescend(const void* a, const void* b) { return compare16(b, a, 1); }
